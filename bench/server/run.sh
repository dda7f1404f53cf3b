#!/usr/bin/env bash
# Load test of the reference server from a second process on loopback: wrk against GET /me and
# POST /auth/refresh, reporting requests per second and the 99th-percentile latency.
#
# Usage: bench/server/run.sh [SERVER_BINARY]
#   DURATION          seconds per run (default 10)
#   CONNECTIONS       concurrent connections (default 64)
#   THREADS           wrk threads (default 2)
#   READ_CONNECTIONS  the server's read connections beside its writer (default 4)
# The server runs on a free loopback port with a temporary data folder, removed afterwards.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
binary=${1:-$root/build/server/dovrik-server}
duration=${DURATION:-10}
connections=${CONNECTIONS:-64}
threads=${THREADS:-2}
read_connections=${READ_CONNECTIONS:-4}

for tool in wrk node; do
    command -v "$tool" >/dev/null || { echo "bench: $tool is missing (scripts/setup.sh installs it)"; exit 1; }
done
[ -x "$binary" ] || { echo "bench: no server binary at $binary (build it first)"; exit 1; }

work=$(mktemp -d)
server_pid=""
cleanup() {
    if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

cat > "$work/config.json" <<JSON
{
    "listen": { "host": "127.0.0.1", "port": 0 },
    "data_dir": "$work/data",
    "access_log": false,
    "read_connections": $read_connections
}
JSON
"$binary" --config "$work/config.json" 2>"$work/server.log" &
server_pid=$!
for _ in $(seq 100); do
    grep -q 'listening on' "$work/server.log" 2>/dev/null && break
    sleep 0.1
done
base=$(grep -o 'http://127\.0\.0\.1:[0-9]*' "$work/server.log" | head -1)
[ -n "$base" ] || { echo "bench: the server did not start:"; cat "$work/server.log"; exit 1; }

# Every concurrent refresh needs a token family of its own: a token must never be sent twice, or
# the server's reuse detection ends its sign-in. wrk drops a request now and then when it
# reconnects, taking that family's live token with it, so there are spare families.
node "$here/sign-in.mjs" "$base" $((connections * 4)) >"$work/sessions.txt"
access=$(head -1 "$work/sessions.txt" | cut -d' ' -f1)
cut -d' ' -f2 "$work/sessions.txt" >"$work/refresh-tokens.txt"

run_wrk() {
    local name=$1
    shift
    wrk --threads "$threads" --connections "$connections" --duration "${duration}s" --timeout 5s \
        --latency "$@" >"$work/$name.txt"
}
run_wrk me -H "Authorization: Bearer $access" "$base/me"
DOVRIK_REFRESH_TOKENS="$work/refresh-tokens.txt" DOVRIK_WRK_THREADS="$threads" \
    run_wrk refresh --script "$here/refresh.lua" "$base/auth/refresh"

summary() {
    local name=$1 label=$2
    local file="$work/$name.txt"
    local rps p50 p99 errors
    rps=$(awk '/^Requests\/sec:/ {print $2}' "$file")
    p50=$(awk '$1 == "50%" {print $2}' "$file")
    p99=$(awk '$1 == "99%" {print $2}' "$file")
    errors=$(awk '/Non-2xx or 3xx responses:/ {print $5}' "$file")
    printf '%-22s %12s req/s   p50 %9s   p99 %9s   non-2xx %s\n' "$label" "$rps" "$p50" "$p99" \
        "${errors:-0}"
}
echo "dovrik-server on $base: $connections connections, $threads wrk threads, ${duration}s per run," \
    "$read_connections read connections, $(nproc) cores"
summary me "GET /me"
summary refresh "POST /auth/refresh"
if [ -n "${VERBOSE:-}" ]; then cat "$work/me.txt" "$work/refresh.txt" "$work/server.log"; fi
