#!/usr/bin/env bash
# GET /me through nginx balancing two instances on one PostgreSQL database, beside one instance
# reached directly, same database, same run: saturated (throughput) and paced (latency).
# Run inside scripts/with-postgres.sh (it needs DOVRIK_TEST_POSTGRES_URL).
# Usage: bench/server/balanced.sh [SERVER_BINARY]
#   DURATION, CONNECTIONS, THREADS, PACE_MS as in run.sh (defaults 10, 64, 2, 64)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
binary=${1:-$root/build/server/dovrik-server}
duration=${DURATION:-10}
connections=${CONNECTIONS:-64}
threads=${THREADS:-2}
pace_ms=${PACE_MS:-64}
nginx=${NGINX:-/usr/sbin/nginx}
: "${DOVRIK_TEST_POSTGRES_URL:?run inside scripts/with-postgres.sh}"

work=$(mktemp -d)
chmod 755 "$work"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}
front=$(free_port)
ports=()
for n in 1 2; do
    port=$(free_port)
    ports+=("$port")
    cat >"$work/config-$n.json" <<JSON
{
    "listen": { "host": "127.0.0.1", "port": $port },
    "public_base_url": "http://127.0.0.1:$front",
    "allowed_hosts": ["127.0.0.1"],
    "trusted_proxies": ["127.0.0.1"],
    "data_dir": "$work/data",
    "database": { "url": "$DOVRIK_TEST_POSTGRES_URL", "pool_size": 32 },
    "access_log": false,
    "rate_limits": {
        "sign_in_start": { "per_minute": 1000000, "burst": 1000000 },
        "poll": { "per_minute": 1000000, "burst": 1000000 },
        "confirm_page": { "per_minute": 1000000, "burst": 1000000 }
    }
}
JSON
    "$binary" --config "$work/config-$n.json" 2>"$work/server-$n.log" &
    pids+=($!)
done
mkdir -p "$work/nginx/logs"
cat >"$work/nginx/nginx.conf" <<CONF
daemon off;
worker_processes 1;
pid $work/nginx/nginx.pid;
error_log $work/nginx/logs/error.log warn;
events { worker_connections 1024; }
http {
    access_log off;
    client_body_temp_path $work/nginx/body;
    proxy_temp_path $work/nginx/proxy;
    fastcgi_temp_path $work/nginx/fastcgi;
    uwsgi_temp_path $work/nginx/uwsgi;
    scgi_temp_path $work/nginx/scgi;
    upstream dovrik_api {
        server 127.0.0.1:${ports[0]};
        server 127.0.0.1:${ports[1]};
        keepalive 64;
    }
    server {
        listen 127.0.0.1:$front;
        location / {
            proxy_pass http://dovrik_api;
            proxy_http_version 1.1;
            proxy_set_header Connection "";
            proxy_set_header Host \$http_host;
            proxy_set_header X-Forwarded-For \$proxy_add_x_forwarded_for;
        }
    }
}
CONF
"$nginx" -p "$work/nginx" -c "$work/nginx/nginx.conf" 2>"$work/nginx.log" &
pids+=($!)
for _ in $(seq 100); do
    curl -sf "http://127.0.0.1:$front/geo" >/dev/null 2>&1 && break
    sleep 0.1
done

access=$(node "$here/sign-in.mjs" "http://127.0.0.1:$front" 1 | cut -d' ' -f1)
measure() {
    local label=$1 url=$2
    shift 2
    wrk --threads "$threads" --connections "$connections" --duration "${duration}s" --timeout 5s \
        --latency -H "Authorization: Bearer $access" "$@" "$url/me" >"$work/out.txt"
    awk -v label="$label" '
        function ms(v) {
            if (v ~ /us$/) return substr(v, 1, length(v) - 2) / 1000
            if (v ~ /ms$/) return substr(v, 1, length(v) - 2) + 0
            if (v ~ /s$/) return substr(v, 1, length(v) - 1) * 1000
            return v
        }
        /^Requests\/sec:/ { rps = $2 }
        $1 == "50%" { p50 = ms($2) }
        $1 == "99%" { p99 = ms($2) }
        /Non-2xx or 3xx responses:/ { bad += $5 }
        END { printf "  %-44s %9.0f req/s   p50 %8.2f ms   p99 %8.2f ms   failed %d\n", label, rps, p50, p99, bad }
    ' "$work/out.txt"
}
echo "GET /me on PostgreSQL, $connections connections, ${duration}s each, $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
measure "one instance, direct, saturated" "http://127.0.0.1:${ports[0]}"
measure "two instances behind nginx, saturated" "http://127.0.0.1:$front"
DOVRIK_WRK_DELAY_MS="$pace_ms" measure "one instance, direct, paced" "http://127.0.0.1:${ports[0]}" --script "$here/paced.lua"
DOVRIK_WRK_DELAY_MS="$pace_ms" measure "two instances behind nginx, paced" "http://127.0.0.1:$front" --script "$here/paced.lua"
