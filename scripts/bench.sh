#!/usr/bin/env bash
# Runs the benchmarks and prints their figures. They measure; they never fail a build.
# Usage: scripts/bench.sh [native|backups|server|sync|ai|redaction|fx|browser|client|start|growth|goals|tasks|habits|health|finance|journals|calendar|business|companion|today|export|all]
#   (default all; build first)
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-all}
headless() { xvfb-run -a -s "-screen 0 1280x1024x24" scripts/with-keyring.sh "$@"; }
export NO_AT_BRIDGE=1

if [[ $what == all || $what == native ]]; then
    echo "== database service"
    scripts/with-keyring.sh build/bench/db/dovrik_db_bench
    echo "== command bridge and window start"
    headless build/bench/bridge/bridge_bench build/host/dovrik-selftest
fi
if [[ $what == all || $what == backups ]]; then
    echo "== backups killed with SIGKILL on a 200 MB database"
    build/bench/backups/dovrik_backup_crash_bench 30 200
fi
if [[ $what == all || $what == server ]]; then
    echo "== reference server under load, on SQLite"
    bench/server/run.sh build/server/dovrik-server
    echo "== reference server under load, on PostgreSQL (a throw-away cluster on loopback)"
    scripts/with-postgres.sh bash -c 'DATABASE_URL=$DOVRIK_TEST_POSTGRES_URL bench/server/run.sh build/server/dovrik-server'
    echo "== two instances on PostgreSQL behind nginx, beside one reached directly"
    scripts/with-postgres.sh bench/server/balanced.sh build/server/dovrik-server
fi
if [[ $what == all || $what == sync ]]; then
    echo "== device sync: push and pull throughput of one server instance, on SQLite"
    bench/server/sync.sh build/server/dovrik-server
    echo "== device sync: push and pull throughput of one server instance, on PostgreSQL"
    scripts/with-postgres.sh bash -c 'DATABASE_URL=$DOVRIK_TEST_POSTGRES_URL bench/server/sync.sh build/server/dovrik-server'
fi
if [[ $what == all || $what == ai ]]; then
    echo "== reference server: overhead of an AI helper request (stand-in model answering at once)"
    build/bench/ai/ai_overhead_bench build/server/dovrik-server
fi
if [[ $what == all || $what == fx ]]; then
    echo "== reference server: memory under 400 parallel GET /fx for 20 years of rates"
    node bench/server/fx-memory.mjs build/server/dovrik-server 400 3
fi
if [[ $what == all || $what == redaction ]]; then
    echo "== reference server: masking contacts in a 32 KB chat message"
    build/bench/redaction/redaction_bench
fi
if [[ $what == all || $what == browser ]]; then
    echo "== browser mode under connections without the key"
    scripts/with-keyring.sh node bench/browser/hostile-load.mjs
fi
if [[ $what == all || $what == client ]]; then
    echo "== interface"
    node bench/client/bundle-size.mjs
    scripts/with-keyring.sh node bench/client/first-screen-browser.mjs 20
    headless node bench/client/first-screen-window.mjs 10
fi
if [[ $what == all || $what == start ]]; then
    echo "== start: the window beside an empty WebKitGTK window, ABAB rounds"
    node bench/client/bundle-size.mjs | sed -n '/total/p' || true
    headless node bench/client/start.mjs 5
fi
if [[ $what == all || $what == growth ]]; then
    echo "== growth: first screens over 1, 3 and 10 years of life"
    scripts/with-keyring.sh node bench/client/growth.mjs 10 today goals tasks habits
fi
if [[ $what == all || $what == goals ]]; then
    echo "== goals"
    scripts/with-keyring.sh node bench/goals/progress-map.mjs 20
    scripts/with-keyring.sh node bench/goals/page-render.mjs 20
fi
if [[ $what == all || $what == habits ]]; then
    echo "== habits"
    scripts/with-keyring.sh node bench/habits/habit-list.mjs 30
    scripts/with-keyring.sh node bench/habits/page-render.mjs 20
fi
if [[ $what == all || $what == calendar ]]; then
    echo "== calendar"
    scripts/with-keyring.sh node bench/calendar/page-render.mjs 20
    scripts/with-keyring.sh node bench/calendar/drag.mjs 10
    scripts/with-keyring.sh node bench/calendar/reminder-scan.mjs 30
    node bench/calendar/dense-rules.mjs 200
fi
if [[ $what == all || $what == tasks ]]; then
    echo "== tasks"
    scripts/with-keyring.sh node bench/tasks/page-render.mjs 20
    scripts/with-keyring.sh node bench/tasks/quick-entry.mjs 20
    scripts/with-keyring.sh node bench/tasks/drag.mjs 10
fi
if [[ $what == all || $what == finance ]]; then
    echo "== finance"
    scripts/with-keyring.sh node bench/finance/report.mjs 20
    scripts/with-keyring.sh node bench/finance/page-render.mjs 20
    scripts/with-keyring.sh node bench/finance/statement.mjs 10
    node bench/finance/hostile-statements.mjs 3
fi
if [[ $what == all || $what == health ]]; then
    echo "== health"
    scripts/with-keyring.sh node bench/health/health.mjs 20
    scripts/with-keyring.sh node bench/health/medical.mjs 10
fi
if [[ $what == all || $what == journals ]]; then
    echo "== journals"
    scripts/with-keyring.sh node bench/journals/diary.mjs 20
    scripts/with-keyring.sh node bench/journals/search.mjs 20
fi
if [[ $what == all || $what == business ]]; then
    echo "== business"
    scripts/with-keyring.sh node bench/business/combined.mjs 20
    scripts/with-keyring.sh node bench/business/page-render.mjs 20
fi
if [[ $what == all || $what == today ]]; then
    echo "== today"
    scripts/with-keyring.sh node bench/today/page-render.mjs 20
    headless node bench/today/first-screen-window.mjs 10
fi
if [[ $what == all || $what == account ]]; then
    echo "== account statistics"
    scripts/with-keyring.sh node bench/account/statistics-render.mjs 20
fi
if [[ $what == all || $what == companion ]]; then
    echo "== companion"
    scripts/with-keyring.sh node bench/companion/page.mjs 20
fi
if [[ $what == all || $what == export ]]; then
    echo "== export and import of the ten-year life"
    build/bench/export/dovrik_kdf_bench
    scripts/with-keyring.sh node bench/export/export.mjs 5
fi
