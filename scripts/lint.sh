#!/usr/bin/env bash
# Style and layering checks: ESLint (with the interface's import boundaries) and Prettier on the
# interface, clang-format on our own C++ sources (host, common, server, bench; third-party code
# lives in third_party/ and generated sources only in build directories, so neither is read).
# Prints what differs and fails on the first group that does not pass.
set -euo pipefail
cd "$(dirname "$0")/.."

echo "-- eslint and prettier (client)"
(cd client && npm run --silent lint)

echo "-- clang-format (host, common, server, bench, fuzz)"
mapfile -d '' sources < <(find host common server bench fuzz -type f \
    \( -name '*.cpp' -o -name '*.cc' -o -name '*.hpp' -o -name '*.h' \) -print0 | sort -z)
clang-format --dry-run --Werror "${sources[@]}"
