#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (address and undefined
# behaviour sanitizers) in build-fuzz and runs each for SECONDS (default 600).
# Inputs that add coverage are merged into fuzz/corpus/NAME, so the normal
# test run replays them; crashes are kept in fuzz/findings/NAME and make
# this script fail. Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_PER_TARGET=${1:-600}
shift || true
bash scripts/setup.sh >/dev/null
BUILD=${FUZZ_BUILD_DIR:-build-fuzz}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DSIGN_FUZZ=ON -DSIGN_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD" --target fuzz_all
TARGETS=("$@")
if [ ${#TARGETS[@]} -eq 0 ]; then
    TARGETS=($(cd fuzz && ls fuzz_*.cpp | sed 's/^fuzz_//; s/\.cpp$//'))
fi
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1
failed=0
printf '%-14s %12s %8s %8s %s\n' target executions cov ft findings
for t in "${TARGETS[@]}"; do
    work="$BUILD/corpus/$t"
    findings="fuzz/findings/$t"
    mkdir -p "$work" "$findings" "fuzz/corpus/$t"
    log="$BUILD/fuzz_$t.log"
    # Forked workers go on after a crash, so one run reports every finding.
    "$BUILD/fuzz/fuzz_$t" "$work" "fuzz/corpus/$t" -max_total_time="$SECONDS_PER_TARGET" \
        -rss_limit_mb=2048 -timeout=10 -max_len=65536 -artifact_prefix="$findings/" \
        -print_final_stats=1 -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 >"$log" 2>&1 || true
    "$BUILD/fuzz/fuzz_$t" -merge=1 "fuzz/corpus/$t" "$work" >"$log.merge" 2>&1 || true
    # Fork mode reports "#EXECUTIONS: cov: N ft: N ..." lines; the last one counts.
    last=$(grep -E '^#[0-9]+: cov: [0-9]+' "$log" | tail -1 || true)
    execs=$(sed -n 's/^#\([0-9]*\):.*/\1/p' <<<"$last")
    cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
    ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
    found=$(find "$findings" -type f | wc -l)
    printf '%-14s %12s %8s %8s %s\n' "$t" "${execs:-?}" "${cov:-?}" "${ft:-?}" "$found"
    [ "$found" -eq 0 ] || failed=1
done
exit $failed
