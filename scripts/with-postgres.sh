#!/usr/bin/env bash
# Runs a command beside a throw-away PostgreSQL 15 cluster: initdb in a temporary folder, a free
# port on 127.0.0.1, trust authentication for loopback only. The command gets the server's
# address as DOVRIK_TEST_POSTGRES_URL (database "dovrik_test"); the cluster and its folder are
# gone when the command ends, however it ends. As root (CI) the cluster runs as the
# unprivileged "postgres" user, since initdb refuses root.
# Usage: scripts/with-postgres.sh COMMAND [ARGS...]
set -euo pipefail

bin=/usr/lib/postgresql/15/bin
if [ ! -x "$bin/initdb" ]; then
    echo "with-postgres: PostgreSQL 15 is not installed (scripts/setup.sh installs it)" >&2
    exit 1
fi

folder=$(mktemp -d /tmp/dovrik-pg-XXXXXX)
chmod 755 "$folder"
as_owner=()
if [ "$(id -u)" -eq 0 ]; then
    chown postgres: "$folder"
    as_owner=(runuser -u postgres --)
fi

stop() {
    "${as_owner[@]}" "$bin/pg_ctl" -D "$folder/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$folder"
}
trap stop EXIT

free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

"${as_owner[@]}" "$bin/initdb" -D "$folder/data" -A trust -U postgres --no-sync -E UTF8 >"$folder/initdb.log" 2>&1 ||
    { cat "$folder/initdb.log" >&2; exit 1; }
# A port can be taken between the probe and the start: try a few.
started=
for _ in 1 2 3 4 5; do
    port=$(free_port)
    # fsync off: the cluster lives for one run; nothing in it needs to survive a crash.
    if "${as_owner[@]}" "$bin/pg_ctl" -D "$folder/data" -l "$folder/log" -w -t 60 \
        -o "-p $port -k $folder -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=300" \
        start >/dev/null; then
        started=1
        break
    fi
done
if [ -z "$started" ]; then
    cat "$folder/log" >&2
    exit 1
fi
"${as_owner[@]}" "$bin/createdb" -h 127.0.0.1 -p "$port" -U postgres dovrik_test

export DOVRIK_TEST_POSTGRES_URL="postgresql://postgres@127.0.0.1:$port/dovrik_test"
export DOVRIK_TEST_POSTGRES_BIN=$bin
"$@"
