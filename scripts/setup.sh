#!/usr/bin/env bash
# Installs everything Dovrik needs to build, run and test on Debian 12: the Debian packages
# (only those missing) and the npm packages from the committed lock files.
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

PACKAGES=(
    build-essential cmake ninja-build pkg-config git ca-certificates
    libwebkit2gtk-4.1-dev libsecret-1-dev libsecret-tools gnome-keyring dbus dbus-x11
    libsodium-dev libargon2-dev zlib1g-dev libbrotli-dev libssl-dev nlohmann-json3-dev libcurl4-openssl-dev
    libcpp-httplib-dev libxml2-dev libgtest-dev libgmock-dev libbenchmark-dev clang-format clang libclang-rt-14-dev
    xvfb xauth imagemagick chromium nodejs npm wrk python3-gi
    minisign dpkg-dev fakeroot lintian desktop-file-utils appstream librsvg2-bin curl
    postgresql-15 libpq-dev nginx-light
    fonts-noto-color-emoji
    # An expansion of .ics files written apart from ours, for the calendar's tests.
    python3-icalendar python3-recurring-ical-events
)

missing=()
for pkg in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$pkg")
    fi
done
# Node may come from elsewhere (nodesource, nvm): only insist on Debian's when there is none.
if command -v node >/dev/null && command -v npm >/dev/null; then
    filtered=()
    for pkg in "${missing[@]}"; do
        [[ "$pkg" == nodejs || "$pkg" == npm ]] || filtered+=("$pkg")
    done
    missing=("${filtered[@]+"${filtered[@]}"}")
fi
if [ "${#missing[@]}" -gt 0 ]; then
    echo "Installing Debian packages: ${missing[*]}"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# node_modules is current while it holds the hash of the lock file that its last successful
# `npm ci` installed. (npm's own node_modules/.package-lock.json leaves out the root entry, so
# comparing it with package-lock.json never matches.)
npm_install() {
    local dir=$1
    [ -f "$dir/package-lock.json" ] || return 0
    local stamp="$dir/node_modules/.dovrik-lock-sha256" wanted
    wanted=$(sha256sum "$dir/package-lock.json" | cut -d' ' -f1)
    if [ "$(cat "$stamp" 2>/dev/null)" != "$wanted" ]; then
        echo "Installing the npm packages of $([ "$dir" = . ] && echo "the root folder" || echo "$dir/")"
        (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
        echo "$wanted" >"$stamp"
    fi
}
npm_install .
npm_install client
