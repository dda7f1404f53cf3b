#!/usr/bin/env bash
# The reference server's suite on PostgreSQL, then two instances on one PostgreSQL database behind
# nginx (e2e/server-scale.test.mjs). Starts a throw-away cluster for the run (scripts/with-postgres.sh)
# and removes it afterwards. Build dovrik-server and dovrik_server_tests first.
# Usage: scripts/test-server-postgres.sh [BUILD_DIR]   (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
if [ -z "${DOVRIK_TEST_POSTGRES_URL:-}" ]; then
    exec scripts/with-postgres.sh "$0" "$@"
fi
if command -v systemd-analyze >/dev/null; then
    echo "== the deployment's systemd unit"
    unit_dir=$(mktemp -d)
    sed "s#/usr/local/bin/dovrik-server#$PWD/$build_dir/server/dovrik-server#" \
        server/deploy/dovrik-server.service >"$unit_dir/dovrik-server.service"
    systemd-analyze verify --man=no "$unit_dir/dovrik-server.service"
    rm -rf "$unit_dir"
fi
echo "== server tests on PostgreSQL"
"$build_dir/server/dovrik_server_tests" --gtest_brief=1
echo "== two server instances on PostgreSQL behind nginx"
DOVRIK_SERVER="$PWD/$build_dir/server/dovrik-server" node --test e2e/server-scale.test.mjs
