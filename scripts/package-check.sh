#!/usr/bin/env bash
# Builds the Debian packages and tries them on this machine as a user would: apt-get install of
# both (so their dependencies resolve), `dovrik --version`, the server's configuration check,
# one start of the service's command answering a request, then removal (purge).
# Needs root (or sudo). Usage: scripts/package-check.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
version=$(head -n1 VERSION)

built=$(scripts/package.sh "$build_dir")
mapfile -t debs < <(tail -n 2 <<<"$built")
app_deb=${debs[0]}
srv_deb=${debs[1]}
echo "built: ${debs[*]}"

cleanup() {
    [ -n "${server_pid:-}" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get purge -y -qq dovrik dovrik-server >/dev/null 2>&1 || true
}
trap cleanup EXIT

DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends \
    "$(realpath "$app_deb")" "$(realpath "$srv_deb")" >/dev/null

[ "$(/usr/bin/dovrik --version)" = "Dovrik $version" ] || { echo "dovrik --version is wrong" >&2; exit 1; }
[ "$(/usr/bin/dovrik-server --version)" = "dovrik-server $version" ] || exit 1
/usr/bin/dovrik-server --config /etc/dovrik/dovrik-server.json --check-config
getent passwd dovrik-server >/dev/null
[ "$(stat -c %U:%a /var/lib/dovrik-server)" = "dovrik-server:700" ]

# The unit's own command, as its user, once; on another port in case 8790 is taken here.
exec_start=$(sed -n 's/^ExecStart=//p' /lib/systemd/system/dovrik-server.service)
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
$SUDO runuser -u dovrik-server -- $exec_start --port "$port" &
server_pid=$!
for _ in $(seq 1 50); do
    curl -fs "http://127.0.0.1:$port/geo" >/dev/null && break
    sleep 0.2
done
curl -fsS "http://127.0.0.1:$port/geo"
echo
kill "$server_pid"
wait "$server_pid" || true
server_pid=""

DEBIAN_FRONTEND=noninteractive $SUDO apt-get purge -y -qq dovrik dovrik-server >/dev/null
for gone in /usr/bin/dovrik /usr/bin/dovrik-server /etc/dovrik/dovrik-server.json /var/lib/dovrik-server; do
    [ ! -e "$gone" ] || { echo "$gone is left after removal" >&2; exit 1; }
done
echo "packages install, run and remove cleanly"
