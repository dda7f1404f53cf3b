#!/usr/bin/env bash
# Builds the interface bundle and the native programs.
# Usage: scripts/build.sh [BUILD_DIR] [extra cmake arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
shift || true
if [ -f client/package.json ] && [ -z "${DOVRIK_SKIP_CLIENT:-}" ]; then
    (cd client && npm run --silent build)
fi
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"
