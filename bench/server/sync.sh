#!/usr/bin/env bash
# Device sync's push and pull throughput of one server instance (sync-throughput.mjs), on SQLite,
# or on PostgreSQL when DATABASE_URL is set.
# Usage: bench/server/sync.sh [build/server/dovrik-server [CLIENTS [PUSHES_EACH [BLOB_BYTES]]]]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
binary=${1:-$root/build/server/dovrik-server}
shift || true
work=$(mktemp -d)
server=""
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

database=""
if [ -n "${DATABASE_URL:-}" ]; then
    database="\"database\": { \"url\": \"$DATABASE_URL\" },"
fi
cat > "$work/config.json" <<JSON
{
    "listen": { "host": "127.0.0.1", "port": 0 },
    "data_dir": "$work/data",
    $database
    "access_log": false,
    "rate_limits": {
        "sign_in_start": { "per_minute": 1000000, "burst": 1000000 },
        "poll": { "per_minute": 1000000, "burst": 1000000 },
        "confirm_page": { "per_minute": 1000000, "burst": 1000000 }
    }
}
JSON
"$binary" --config "$work/config.json" 2>"$work/server.log" &
server=$!
for _ in $(seq 100); do
    grep -q 'listening on' "$work/server.log" 2>/dev/null && break
    sleep 0.1
done
base=$(grep -o 'http://127\.0\.0\.1:[0-9]*' "$work/server.log" | head -1)
[ -n "$base" ] || { echo "bench: the server did not start:"; cat "$work/server.log"; exit 1; }
echo "load: $(uptime)"
node "$here/sync-throughput.mjs" "$base" "$@"
