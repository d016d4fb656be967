#!/usr/bin/env bash
# Checks that every C++ source is as clang-format writes it, then builds and runs every test: the
# normal build, the codec, the compressor's logic and the frame's settings services again under
# ASan+UBSan, the fuzz targets from that build (seed replay plus a short run each), and the
# Windows host cross-built with mingw-w64 and tested under Wine. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)
source scripts/setup.sh

# Each step's wall time and the CPU time (user + system) of the processes it waited for, printed
# as a table at the end, also when a step fails.
STEP_NAMES=()
STEP_WALL=()
STEP_CPU=()
CLOCK_TICKS=$(getconf CLK_TCK)
# CPU seconds of this shell's finished children: cutime + cstime of /proc/<pid>/stat.
children_cpu() {
    local stat
    stat=$(<"/proc/$$/stat")
    stat=${stat##*) }
    local fields
    read -r -a fields <<<"$stat"
    # After "pid (comm) " the state is field 3, so cutime (16) and cstime (17) are at 13 and 14.
    echo $(((fields[13] + fields[14]) * 1000 / CLOCK_TICKS))
}
now_ms() {
    local t
    t=$(date +%s%N)
    echo $((t / 1000000))
}
step_begin() {
    STEP_NAME=$1
    STEP_WALL0=$(now_ms)
    STEP_CPU0=$(children_cpu)
}
# A step begun again (one per fuzz target) adds to its first entry.
step_end() {
    local wall=$(($(now_ms) - STEP_WALL0)) cpu=$(($(children_cpu) - STEP_CPU0)) i
    for i in "${!STEP_NAMES[@]}"; do
        if [ "${STEP_NAMES[$i]}" = "$STEP_NAME" ]; then
            STEP_WALL[i]=$((STEP_WALL[i] + wall))
            STEP_CPU[i]=$((STEP_CPU[i] + cpu))
            STEP_NAME=""
            return
        fi
    done
    STEP_NAMES+=("$STEP_NAME")
    STEP_WALL+=("$wall")
    STEP_CPU+=("$cpu")
    STEP_NAME=""
}
seconds() {
    printf '%d.%d' $(($1 / 1000)) $((($1 % 1000) / 100))
}
print_steps() {
    if [ -n "${STEP_NAME:-}" ]; then step_end; fi
    local i wall=0 cpu=0
    echo
    echo "== step times (wall s, CPU s = user + system)"
    printf '%-44s %9s %9s\n' step wall CPU
    for i in "${!STEP_NAMES[@]}"; do
        printf '%-44s %9s %9s\n' "${STEP_NAMES[$i]}" "$(seconds "${STEP_WALL[$i]}")" \
            "$(seconds "${STEP_CPU[$i]}")"
        wall=$((wall + STEP_WALL[i]))
        cpu=$((cpu + STEP_CPU[i]))
    done
    printf '%-44s %9s %9s\n' total "$(seconds "$wall")" "$(seconds "$cpu")"
}
trap print_steps EXIT

step_begin "packages (build and test)"
pm_install_packages "${PM_BUILD_PACKAGES[@]}" "${PM_TEST_PACKAGES[@]}"
step_end

JOBS=$(pm_jobs)
FUZZ_SECONDS=${PM_FUZZ_SECONDS:-5}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/pelmora-ccache}
# Paths relative to the checkout, so that clones in other folders share the cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(pwd)}
export CCACHE_NOHASHDIR=true
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
# Keys from the compiler's own dependency list (-MD, which Ninja asks for): a miss then costs no
# extra preprocessor run, and on a fresh machine every compile is a miss.
export CCACHE_DEPEND=${CCACHE_DEPEND:-true}

# Reference files that tests make with the reference tools: made once per run, shared by the
# normal and the sanitizer build's tests.
export PM_REFERENCE_DIR="$ROOT/build-reference"
rm -rf "$PM_REFERENCE_DIR"

declare -A TOTALS=()
FAILED=0

echo "== formatting (clang-format, dry run)"
# Every C++ source git knows must already be as clang-format writes it with the repo's
# .clang-format; a difference fails the run but does not stop the builds below.
step_begin "format: clang-format check"
format_rc=0
cpp_sources() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -z '*.cpp' '*.h'
    else
        find bench codec engine host pelmora tavrin_core \( -name '*.cpp' -o -name '*.h' \) -print0
    fi
}
cpp_sources | xargs -0 -r clang-format --dry-run -Werror || format_rc=$?
step_end
if [ "$format_rc" -eq 0 ]; then
    TOTALS[format]="all sources formatted"
else
    TOTALS[format]="sources differ from clang-format (see above)"
    FAILED=1
fi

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
step_begin "normal: configure and build"
# Optimised as ./run.sh builds the program (-O2), without its debug information: that costs a
# third of the compile time, and no check needs it.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" \
    "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG"
cmake --build build -j "$JOBS"
step_end
step_begin "normal: tests"
run_ctest normal build
step_end

echo "== sanitizer and fuzz build (codec, compressor logic, settings services; clang, ASan+UBSan)"
# Qt itself is not sanitized; the logic and services use only Qt Core and Concurrent, no UI. The
# tests and the libFuzzer targets share one sanitized build of the codec; -O1 as usual for ASan.
step_begin "sanitizers and fuzz: configure and build"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only" \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DPM_CODEC_ONLY=ON -DPM_BENCH=OFF \
    -DPM_SANITIZE=ON -DPM_FUZZ=ON -DPM_WITH_LOGIC=ON
cmake --build build-asan -j "$JOBS"
step_end
step_begin "sanitizers: tests"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_ctest sanitizers build-asan
step_end

echo "== fuzz targets (libFuzzer): seed replay, then ${FUZZ_SECONDS}s each, $JOBS at a time"
FUZZ_BUILD=build-asan
FUZZ_DIR=build-asan/fuzz
mkdir -p "$FUZZ_DIR"
rm -f "$FUZZ_DIR"/*.failed "$FUZZ_DIR"/*.replay.log "$FUZZ_DIR"/*.run.log
FUZZ_TARGETS=()
for fuzzer in "$FUZZ_BUILD"/codec/*_fuzz; do
    [ -x "$fuzzer" ] && FUZZ_TARGETS+=("$(basename "$fuzzer" _fuzz)")
done
fuzz_replay() {
    local name=$1
    "$FUZZ_BUILD/codec/${name}_fuzz" -runs=0 "$ROOT/codec/fuzz/corpus/$name" \
        >"$FUZZ_DIR/$name.replay.log" 2>&1
}
fuzz_run() {
    local name=$1
    local dict=()
    if [ -f "$ROOT/codec/fuzz/$name.dict" ]; then dict=("-dict=$ROOT/codec/fuzz/$name.dict"); fi
    mkdir -p "$FUZZ_DIR/corpus/$name"
    "$FUZZ_BUILD/codec/${name}_fuzz" -max_total_time="$FUZZ_SECONDS" -max_len=65536 -timeout=10 \
        -rss_limit_mb=2048 "${dict[@]}" -artifact_prefix="$FUZZ_DIR/$name-" \
        "$FUZZ_DIR/corpus/$name" "$ROOT/codec/fuzz/corpus/$name" >"$FUZZ_DIR/$name.run.log" 2>&1
}
# Runs fuzz_<phase> on each target not yet failed, JOBS at a time; a failure leaves <name>.failed.
fuzz_phase() {
    local phase=$1 name running=0
    for name in "${FUZZ_TARGETS[@]}"; do
        [ ! -e "$FUZZ_DIR/$name.failed" ] || continue
        ("fuzz_$phase" "$name" || : >"$FUZZ_DIR/$name.failed") &
        running=$((running + 1))
        if [ "$running" -ge "$JOBS" ]; then
            wait -n
            running=$((running - 1))
        fi
    done
    wait
}
step_begin "fuzz: seed replays"
fuzz_phase replay
step_end
step_begin "fuzz: short runs"
fuzz_phase run
step_end
fuzz_ok=0
fuzz_bad=0
for name in "${FUZZ_TARGETS[@]}"; do
    if [ ! -e "$FUZZ_DIR/$name.failed" ]; then
        fuzz_ok=$((fuzz_ok + 1))
    else
        echo "FUZZ FAILURE in $name; log tail:"
        tail -n 40 "$FUZZ_DIR/$name.run.log" 2>/dev/null || tail -n 40 "$FUZZ_DIR/$name.replay.log"
        fuzz_bad=$((fuzz_bad + 1))
        FAILED=1
    fi
done
TOTALS[fuzz]="$fuzz_ok fuzz targets passed, $fuzz_bad failed"

echo "== Windows host (mingw-w64, tests under Wine)"
step_begin "host: packages"
pm_install_packages "${PM_HOST_PACKAGES[@]}"
step_end
step_begin "host: configure and build"
cmake -S host -B build-host -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/host/cmake/mingw-w64-x86_64.cmake"
cmake --build build-host -j "$JOBS"
step_end
step_begin "host: tests under Wine"
run_ctest host build-host
step_end

echo
echo "== totals"
for key in format normal sanitizers fuzz host; do
    echo "$key: ${TOTALS[$key]:-not run}"
done
if [ "$FAILED" -ne 0 ]; then
    echo "== FAILED"
    exit 1
fi
echo "== all passed"
