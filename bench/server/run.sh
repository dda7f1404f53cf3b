#!/usr/bin/env bash
# Load test of the reference server from a second process on loopback (wrk), side by side with a
# bare cpp-httplib server that has the same thread, keep-alive, Nagle and backlog settings and
# answers GET /me with the same body. Each server is warmed first; every figure is measured
# RUNS times, the two servers taking turns, and the median run is reported beside all runs.
# Saturated runs (every connection sends its next request as soon as the answer arrives) give
# throughput; paced runs (PACE_MS between a connection's requests, about 1,000 requests/s with
# 64 connections) give latency at a load the machine is not saturated by.
#
# Usage: bench/server/run.sh [SERVER_BINARY [BARE_SERVER_BINARY]]
#   RUNS            measured runs per figure (default 3)
#   DURATION        seconds per measured run (default 10)
#   WARMUP          seconds of load on each server before its measured runs (default 3)
#   CONNECTIONS     concurrent connections (default 64)
#   THREADS         wrk threads (default 2)
#   WORKER_THREADS  both servers' request threads kept ready (default 96)
#   PACE_MS         pause before each request of a connection in the paced runs (default 64)
#   HOSTILE         "SLOW IDLE": connections held open by hostile.mjs during one more GET /me
#                   run (default "100 100"; "0 0" skips it)
#   DATABASE_URL    a postgresql:// address: the server stores its data there instead of in a
#                   SQLite file (scripts/bench.sh server runs both, on a throw-away cluster)
# The servers run on free loopback ports with a temporary data folder, removed afterwards.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
binary=${1:-$root/build/server/dovrik-server}
bare_binary=${2:-$root/build/bench/server/bench_bare_server}
runs=${RUNS:-3}
duration=${DURATION:-10}
warmup=${WARMUP:-3}
connections=${CONNECTIONS:-64}
threads=${THREADS:-2}
worker_threads=${WORKER_THREADS:-96}
pace_ms=${PACE_MS:-64}
read -r hostile_slow hostile_idle <<<"${HOSTILE:-100 100}"

for tool in wrk node; do
    command -v "$tool" >/dev/null || { echo "bench: $tool is missing (scripts/setup.sh installs it)"; exit 1; }
done
for file in "$binary" "$bare_binary"; do
    [ -x "$file" ] || { echo "bench: no executable at $file (build it first)"; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# Prints the base address a server announces on standard error (in $1) once it listens.
wait_for_address() {
    local log=$1
    for _ in $(seq 100); do
        grep -q 'listening on' "$log" 2>/dev/null && break
        sleep 0.1
    done
    grep -o 'http://127\.0\.0\.1:[0-9]*' "$log" | head -1
}

database=""
if [ -n "${DATABASE_URL:-}" ]; then
    database="\"database\": { \"url\": \"$DATABASE_URL\", \"pool_size\": 64 },"
fi
# The benchmark signs in hundreds of times from one address: lift the sign-in limits for it.
cat > "$work/config.json" <<JSON
{
    "listen": { "host": "127.0.0.1", "port": 0 },
    "data_dir": "$work/data",
    $database
    "access_log": false,
    "worker_threads": $worker_threads,
    "rate_limits": {
        "sign_in_start": { "per_minute": 1000000, "burst": 1000000 },
        "poll": { "per_minute": 1000000, "burst": 1000000 },
        "confirm_page": { "per_minute": 1000000, "burst": 1000000 }
    }
}
JSON
"$binary" --config "$work/config.json" 2>"$work/server.log" &
pids+=($!)
base=$(wait_for_address "$work/server.log")
[ -n "$base" ] || { echo "bench: the server did not start:"; cat "$work/server.log"; exit 1; }

access=$(node "$here/sign-in.mjs" "$base" 1 | cut -d' ' -f1)
curl -sf -H "Authorization: Bearer $access" "$base/me" >"$work/me.json"
"$bare_binary" "$worker_threads" "$work/me.json" 2>"$work/bare.log" &
pids+=($!)
bare=$(wait_for_address "$work/bare.log")
[ -n "$bare" ] || { echo "bench: the bare server did not start:"; cat "$work/bare.log"; exit 1; }

run_wrk() {
    local out=$1 seconds=$2
    shift 2
    wrk --threads "$threads" --connections "$connections" --duration "${seconds}s" --timeout 5s \
        --latency "$@" >"$out"
}

# Every concurrent refresh needs a token family of its own: a token must never be sent twice, or
# the server's reuse detection ends its sign-in. wrk drops a request now and then when it
# reconnects, taking that family's live token with it, so there are spare families.
refresh_tokens() {
    node "$here/sign-in.mjs" "$base" $((connections * 4)) | cut -d' ' -f2 >"$work/refresh-tokens.txt"
}
run_refresh() {
    refresh_tokens
    DOVRIK_REFRESH_TOKENS="$work/refresh-tokens.txt" DOVRIK_WRK_THREADS="$threads" \
        run_wrk "$1" "$2" --script "$here/refresh.lua" "$base/auth/refresh"
}
run_paced() {
    DOVRIK_WRK_DELAY_MS="$pace_ms" run_wrk "$@"
}

me=(-H "Authorization: Bearer $access" "$base/me")
run_wrk "$work/warm-bare.txt" "$warmup" "$bare/me"
run_wrk "$work/warm-me.txt" "$warmup" "${me[@]}"
run_refresh "$work/warm-refresh.txt" "$warmup"
for run in $(seq "$runs"); do
    run_wrk "$work/bare-$run.txt" "$duration" "$bare/me"
    run_wrk "$work/me-$run.txt" "$duration" "${me[@]}"
    run_refresh "$work/refresh-$run.txt" "$duration"
    DOVRIK_WRK_DELAY_MS="$pace_ms" run_refresh "$work/paced-refresh-$run.txt" "$duration"
    run_paced "$work/paced-me-$run.txt" "$duration" --script "$here/paced.lua" "${me[@]}"
done
if [ "$hostile_slow" -gt 0 ] || [ "$hostile_idle" -gt 0 ]; then
    node "$here/hostile.mjs" 127.0.0.1 "${base##*:}" "$hostile_slow" "$hostile_idle" \
        2>"$work/hostile.log" &
    hostile_pid=$!
    pids+=("$hostile_pid")
    sleep 3
    run_wrk "$work/hostile-me.txt" "$duration" "${me[@]}"
    run_paced "$work/hostile-paced-me.txt" "$duration" --script "$here/paced.lua" "${me[@]}"
    kill "$hostile_pid"
    wait "$hostile_pid" 2>/dev/null || true
fi

# One line per wrk output: requests/s, p50, p90, p99 (ms), and failed requests.
figures() {
    awk '
        function ms(v) {
            if (v ~ /us$/) return substr(v, 1, length(v) - 2) / 1000
            if (v ~ /ms$/) return substr(v, 1, length(v) - 2) + 0
            if (v ~ /s$/) return substr(v, 1, length(v) - 1) * 1000
            if (v ~ /m$/) return substr(v, 1, length(v) - 1) * 60000
            return v
        }
        /^Requests\/sec:/ { rps = $2 }
        $1 == "50%" { p50 = ms($2) }
        $1 == "90%" { p90 = ms($2) }
        $1 == "99%" { p99 = ms($2) }
        /Non-2xx or 3xx responses:/ { bad += $5 }
        /Socket errors:/ { gsub(",", ""); bad += $4 + $6 + $8 + $10 }
        END { printf "%.0f %.2f %.2f %.2f %d\n", rps, p50, p90, p99, bad }
    ' "$1"
}
row() {
    printf '  %-24s %9s req/s   p50 %8s ms   p90 %8s ms   p99 %8s ms   failed %s\n' "$1" $2
}
# The median of each column over the runs of one figure.
median_row() {
    local name=$1
    for column in 1 2 3 4 5; do
        for run in $(seq "$runs"); do figures "$work/$name-$run.txt" | cut -d' ' -f"$column"; done |
            sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
    done | paste -sd' '
}

echo "dovrik-server $base and bare cpp-httplib $bare: $connections connections, $threads wrk threads," \
    "$worker_threads server threads, ${warmup}s warm-up, $runs runs of ${duration}s, $(nproc) cores," \
    "load average $(cut -d' ' -f1-3 /proc/loadavg)"
for name in bare me refresh paced-me paced-refresh; do
    case $name in
        bare) label="GET /me bare cpp-httplib, saturated" ;;
        me) label="GET /me dovrik-server, saturated" ;;
        refresh) label="POST /auth/refresh, saturated" ;;
        paced-me) label="GET /me dovrik-server, paced ($pace_ms ms between a connection's requests)" ;;
        paced-refresh) label="POST /auth/refresh, paced ($pace_ms ms between a connection's requests)" ;;
    esac
    echo "$label"
    for run in $(seq "$runs"); do row "run $run" "$(figures "$work/$name-$run.txt")"; done
    row "median" "$(median_row "$name")"
done
bare_rps=$(median_row bare | cut -d' ' -f1)
me_rps=$(median_row me | cut -d' ' -f1)
awk -v me="$me_rps" -v bare="$bare_rps" 'BEGIN { printf "GET /me ratio dovrik-server / bare: %.2f (median req/s)\n", me / bare }'
if [ -f "$work/hostile-me.txt" ]; then
    echo "GET /me while $hostile_slow slow and $hostile_idle idle connections are held open"
    row "saturated" "$(figures "$work/hostile-me.txt")"
    row "paced" "$(figures "$work/hostile-paced-me.txt")"
    cat "$work/hostile.log"
fi
if [ -n "${VERBOSE:-}" ]; then cat "$work"/*.txt "$work/server.log"; fi
