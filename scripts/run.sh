#!/usr/bin/env bash
# Installs what is missing, builds what running needs (the interface bundle when its sources
# changed, the host and the reference server; not the tests and benchmarks) and runs Dovrik:
# the reference API server on loopback, then the application window or, without a display,
# browser mode with the address to open. On a built tree it installs and builds nothing.
# Usage: scripts/run.sh [HOST ARGUMENTS...]     e.g. scripts/run.sh --serve (browser mode)
#   DOVRIK_SERVER_PORT  port of the local server (default 8790, the address the interface is
#                       built to call); the end-to-end check of this script sets another one
# Build, server and host output go to build/run/; Ctrl+C stops the application and the server.
set -euo pipefail
cd "$(dirname "$0")/.."
logs=build/run
mkdir -p "$logs"

scripts/setup.sh
echo "Building Dovrik (log: $logs/build.log)…"
if ! DOVRIK_BUILD_TARGETS="dovrik dovrik-server" scripts/build.sh build >"$logs/build.log" 2>&1; then
    cat "$logs/build.log"
    echo "The build failed: the lines above say why (also in $logs/build.log)." >&2
    exit 1
fi

children=()
stop_children() {
    for pid in "${children[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap stop_children EXIT
trap 'exit 130' INT TERM

# Waits until `pattern` appears in `log`, or the process `pid` ends (then fails).
wait_for_line() {
    local log=$1 pattern=$2 pid=$3 seconds=$4
    for _ in $(seq $((seconds * 10))); do
        grep -qE "$pattern" "$log" 2>/dev/null && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# The server makes its data folder itself, readable by its owner only.
build/server/dovrik-server --config server/dovrik-server.json --port "${DOVRIK_SERVER_PORT:-8790}" \
    >"$logs/server.log" 2>&1 &
children+=($!)
if ! wait_for_line "$logs/server.log" "listening on" "${children[0]}" 20; then
    cat "$logs/server.log"
    echo "The local server did not start: the lines above say why (is another one running?)." >&2
    exit 1
fi

browser_mode=""
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    browser_mode=yes
    set -- --serve "$@"
elif [[ " $* " == *" --serve "* ]]; then
    browser_mode=yes
fi

build/host/dovrik "$@" >"$logs/host.log" 2>&1 &
host_pid=$!
children+=("$host_pid")

rule="────────────────────────────────────────────────────────────────────────"
sign_in="Sign in: \"Sign in with Telegram\" opens the local server's confirmation page, which
  stands in for the Telegram bot: type a name there and confirm."
if [ -n "$browser_mode" ]; then
    if ! wait_for_line "$logs/host.log" "https?://[^ ]*token=" "$host_pid" 30; then
        cat "$logs/host.log"
        echo "Dovrik did not start: the lines above say why." >&2
        exit 1
    fi
    address=$(grep -oE "https?://[^ ]*token=[^ ]*" "$logs/host.log" | head -n 1)
    cat <<EOF

$rule
  Dovrik is running in browser mode. Open this address in your browser:

      $address

  It holds this run's access key: it stays valid until Dovrik stops, in any tab and
  after a reload. The next run prints a new one.
  $sign_in
  Stop: Ctrl+C stops the application and the local server.   Logs: $logs/
$rule
EOF
else
    cat <<EOF

$rule
  Dovrik's window is opening.
  $sign_in
  Stop: close the window, or Ctrl+C: either stops the application and the local server.
  Logs: $logs/
$rule
EOF
fi

status=0
wait "$host_pid" || status=$?
if [ "$status" -ne 0 ] && [ "$status" -lt 128 ]; then
    tail -n 20 "$logs/host.log"
    echo "Dovrik stopped with status $status (log: $logs/host.log)." >&2
fi
exit "$status"
