#!/usr/bin/env bash
# Builds the interface bundle, when its sources changed since the last one, and the native
# programs.
# Usage: scripts/build.sh [BUILD_DIR] [extra cmake arguments...]
#   DOVRIK_BUILD_TARGETS  CMake targets to build, separated by spaces (default: everything,
#                         tests and benchmarks included)
#   DOVRIK_SKIP_CLIENT    when set, the interface bundle is left as it is
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
shift || true

# The bundle is out of date when any file it is made from is newer than its index.html (tool
# caches, hidden files, are not sources).
client_bundle_stale() {
    local built=client/dist/index.html
    [ -f "$built" ] || return 0
    [ -n "$(find client config/build-config.json \
        \( -path client/node_modules -o -path client/dist -o -name '.*' \) -prune -o \
        -type f -newer "$built" -print -quit)" ] && return 0
    [ client/node_modules/.dovrik-lock-sha256 -nt "$built" ]
}
if [ -f client/package.json ] && [ -z "${DOVRIK_SKIP_CLIENT:-}" ] && client_bundle_stale; then
    (cd client && npm run --silent build)
fi

# Ninja re-runs CMake by itself when a CMakeLists.txt changes; configure only a new build
# folder or new arguments.
if [ ! -f "$build_dir/build.ninja" ] || [ $# -gt 0 ]; then
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
fi
targets=()
for target in ${DOVRIK_BUILD_TARGETS:-}; do targets+=(--target "$target"); done
cmake --build "$build_dir" --parallel "$(nproc)" "${targets[@]}"
