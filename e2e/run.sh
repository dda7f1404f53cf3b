#!/usr/bin/env bash
# Runs the end-to-end suites: the real host in browser mode driven by Chromium, and the real
# window under the X server of the caller (scripts/test.sh runs this inside xvfb-run and a
# private keyring session). DOVRIK_HOST overrides the host executable.
set -euo pipefail
cd "$(dirname "$0")/.."
export DOVRIK_HOST="${DOVRIK_HOST:-$PWD/build/host/dovrik}"
if [ ! -x "$DOVRIK_HOST" ]; then
    echo "e2e: host executable not found at $DOVRIK_HOST" >&2
    exit 1
fi
# One file at a time: the suites share the keyring's session entry.
exec node --test --test-concurrency=1 e2e/*.test.mjs
