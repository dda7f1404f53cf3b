#!/usr/bin/env bash
# Runs a command inside a private D-Bus session with an unlocked gnome-keyring Secret Service
# and throw-away XDG folders, so tests never touch the user's real keyring or data:
# XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME and XDG_RUNTIME_DIR are replaced by folders in
# one temporary directory, and that directory (the databases, backups, the server's data and
# the keyring with them) is deleted when the command ends.
# Usage: scripts/with-keyring.sh COMMAND [ARGS...]
set -euo pipefail
if [ -z "${DOVRIK_KEYRING_INNER:-}" ]; then
    export DOVRIK_KEYRING_INNER=1
    exec dbus-run-session -- "$0" "$@"
fi
scratch=$(mktemp -d /tmp/dovrik-keyring.XXXXXX)
keyring_pid=""
trap '[ -n "$keyring_pid" ] && kill "$keyring_pid" 2>/dev/null; rm -rf "$scratch"' EXIT
mkdir -p "$scratch/data" "$scratch/runtime" "$scratch/config" "$scratch/cache"
chmod 700 "$scratch/runtime"
export XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/runtime"
export XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache"
# A non-empty password keeps the daemon from asking for one through a graphical prompt.
printf 'dovrik-test' | gnome-keyring-daemon --unlock --components=secrets --foreground \
    >"$scratch/keyring.log" 2>&1 &
keyring_pid=$!
for _ in $(seq 100); do
    if dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
        grep -q 'boolean true'; then
        break
    fi
    sleep 0.05
done
"$@"
