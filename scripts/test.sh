#!/usr/bin/env bash
# Builds and runs every test: the style and layering checks, native unit and integration tests
# (also under ASan/UBSan), about a minute of fuzzing per libFuzzer target, the interface's unit
# tests, and the end-to-end suites against the real host and server.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

scripts/setup.sh
echo "== style and layering checks"
scripts/lint.sh
scripts/build.sh build
DOVRIK_SKIP_CLIENT=1 scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DDOVRIK_SANITIZE=ON -DDOVRIK_BUILD_APP=OFF \
    -DDOVRIK_BUILD_BENCH=OFF

# Window tests need a display; the credential store needs a Secret Service. Both are private
# to this run.
headless() { xvfb-run -a -s "-screen 0 1280x1024x24" "$root/scripts/with-keyring.sh" "$@"; }

echo "== native tests"
headless ctest --test-dir build --output-on-failure --timeout 300
echo "== native tests under AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    headless ctest --test-dir build-asan --output-on-failure --timeout 600

echo "== reference server on PostgreSQL, and two instances behind nginx"
scripts/test-server-postgres.sh build

echo "== fuzzing the export file, the bridge's arguments and the JSON-to-SQL values"
scripts/fuzz.sh 55

echo "== Debian packages: build, install, run, remove"
scripts/package-check.sh build

if [ -f client/package.json ]; then
    echo "== interface unit tests"
    (cd client && npm test --silent)
fi
if [ -f e2e/run.sh ]; then
    echo "== end-to-end tests"
    headless e2e/run.sh
fi
