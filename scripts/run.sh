#!/usr/bin/env bash
# Builds Dovrik and runs it: the reference API server on loopback, then the application
# window (or, without a display, browser mode with the address to open).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build

server_pid=""
if [ -x build/server/dovrik-server ]; then
    mkdir -p "${XDG_DATA_HOME:-$HOME/.local/share}/com.dovrik.server"
    build/server/dovrik-server --config server/dovrik-server.json &
    server_pid=$!
    trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true' EXIT
fi

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    build/host/dovrik "$@"
else
    echo "No display found: starting browser mode."
    build/host/dovrik --serve "$@"
fi
