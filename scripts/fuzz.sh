#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (fuzz/CMakeLists.txt) and runs each for a while.
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]
#   The test command runs a short pass (about a minute each); longer runs give a larger number,
#   e.g. scripts/fuzz.sh 3600 export_file. The corpora grow in build-fuzz/corpus/<target>
#   (seeded from fuzz/corpus/<target>); a crash leaves its input in build-fuzz/crashes/ and
#   fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-55}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(export_file bridge_arguments json_sql)
build=build-fuzz

if [ ! -f "$build/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
fuzzers=()
for target in "${targets[@]}"; do fuzzers+=("${target}_fuzz"); done
cmake --build "$build" --parallel 2 --target "${fuzzers[@]}"

mkdir -p "$build/crashes"
status=0
for target in "${targets[@]}"; do
    corpus="$build/corpus/$target"
    mkdir -p "$corpus"
    log="$build/$target.log"
    echo "== fuzzing $target for ${seconds}s"
    # 2 GiB of RSS at most; an input may not take more than 10 s.
    if ! ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$build/${target}_fuzz" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
        -max_len=65536 -print_final_stats=1 -artifact_prefix="$build/crashes/${target}-" \
        "$corpus" "fuzz/corpus/$target" >"$log" 2>&1; then
        echo "fuzz target $target failed; its log ends:" >&2
        tail -40 "$log" >&2
        status=1
        continue
    fi
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
    speed=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
    echo "   $target: ${runs:-?} runs, ${speed:-?} per second, no crash"
done
exit $status
