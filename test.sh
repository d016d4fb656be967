#!/usr/bin/env bash
# Builds and runs every test: the normal build, the codec, the compressor's logic and the frame's
# settings services again under ASan+UBSan, the fuzz targets (seed replay plus a short run each),
# and the Windows host cross-built with mingw-w64 and tested under Wine. Exits non-zero on any
# failure.
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)
source scripts/setup.sh

pm_install_packages "${PM_BUILD_PACKAGES[@]}" "${PM_TEST_PACKAGES[@]}"

JOBS=$(pm_jobs)
FUZZ_SECONDS=${PM_FUZZ_SECONDS:-5}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/pelmora-ccache}
# Paths relative to the checkout, so that clones in other folders share the cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(pwd)}
export CCACHE_NOHASHDIR=true
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}

declare -A TOTALS=()
FAILED=0

# ctest's summary line "N% tests passed, F tests failed out of T" goes into the totals.
run_ctest() {
    local name=$1 dir=$2
    local log="$dir/ctest.log"
    local rc=0
    (cd "$dir" && ctest --output-on-failure -j "$JOBS" --timeout 600) 2>&1 | tee "$log" || rc=$?
    local line
    line=$(grep -E 'tests passed, [0-9]+ tests? failed out of' "$log" | tail -n 1 || true)
    TOTALS[$name]=${line:-"no tests run"}
    if [ "$rc" -ne 0 ]; then FAILED=1; fi
}

echo "== normal build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$JOBS"
run_ctest normal build

echo "== sanitizer build (codec, compressor logic, settings services; ASan+UBSan)"
# Qt itself is not sanitized; the logic and services use only Qt Core and Concurrent, no UI.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPM_CODEC_ONLY=ON -DPM_BENCH=OFF \
    -DPM_SANITIZE=ON -DPM_WITH_LOGIC=ON
cmake --build build-asan -j "$JOBS"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_ctest sanitizers build-asan

echo "== fuzz build (clang, libFuzzer)"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPM_CODEC_ONLY=ON \
    -DPM_BENCH=OFF -DPM_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build build-fuzz -j "$JOBS"
fuzz_ok=0
fuzz_bad=0
for fuzzer in build-fuzz/codec/*_fuzz; do
    [ -x "$fuzzer" ] || continue
    name=$(basename "$fuzzer" _fuzz)
    seeds="$ROOT/codec/fuzz/corpus/$name"
    work="build-fuzz/corpus/$name"
    mkdir -p "$work"
    echo "-- $name: replay seeds, then ${FUZZ_SECONDS}s"
    if "$fuzzer" -runs=0 "$seeds" >"build-fuzz/$name.replay.log" 2>&1 &&
        "$fuzzer" -max_total_time="$FUZZ_SECONDS" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
            -artifact_prefix="build-fuzz/$name-" \
            "$work" "$seeds" >"build-fuzz/$name.run.log" 2>&1; then
        fuzz_ok=$((fuzz_ok + 1))
    else
        echo "FUZZ FAILURE in $name; log tail:"
        tail -n 40 "build-fuzz/$name.run.log" 2>/dev/null || tail -n 40 "build-fuzz/$name.replay.log"
        fuzz_bad=$((fuzz_bad + 1))
        FAILED=1
    fi
done
TOTALS[fuzz]="$fuzz_ok fuzz targets passed, $fuzz_bad failed"

echo "== Windows host (mingw-w64, tests under Wine)"
pm_install_packages "${PM_HOST_PACKAGES[@]}"
cmake -S host -B build-host -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/host/cmake/mingw-w64-x86_64.cmake"
cmake --build build-host -j "$JOBS"
run_ctest host build-host

echo
echo "== totals"
for key in normal sanitizers fuzz host; do
    echo "$key: ${TOTALS[$key]:-not run}"
done
if [ "$FAILED" -ne 0 ]; then
    echo "== FAILED"
    exit 1
fi
echo "== all passed"
