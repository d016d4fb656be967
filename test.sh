#!/usr/bin/env bash
# Checks that every C++ source is as clang-format writes it, then builds and runs every test: the
# normal build, the codec, the compressor's logic and the frame's settings services again under
# ASan+UBSan, the fuzz targets from that build (seed replay plus a short run each), and the
# Windows host cross-built with mingw-w64 and tested under Wine. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)
source scripts/setup.sh

# Steps run in lanes: a lane is a background shell that runs its steps one after another, and the
# lanes run side by side, so that one build's configure runs, links and waiting tests leave the
# cores to another's compiles. A step's output goes to its lane's log, printed when every lane is
# done; its wall time, the CPU time (user + system) of the processes it waited for and its exit
# status go to the lane's record, printed as a table at the end, also when a step fails.
STEPS_DIR="$ROOT/build-steps"
rm -rf "$STEPS_DIR"
mkdir -p "$STEPS_DIR"
CLOCK_TICKS=$(getconf CLK_TCK)
RUN_START_MS=$(($(date +%s%N) / 1000000))
# CPU milliseconds of the finished children of shell <pid>: cutime + cstime of /proc/<pid>/stat.
children_cpu() {
    local stat
    stat=$(<"/proc/$1/stat")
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
# step <lane> <name> <command...>: runs the command in this shell with its output in the lane's
# log and records "name<TAB>wall<TAB>cpu<TAB>status" in the lane's record; returns its status.
step() {
    local lane=$1 name=$2
    shift 2
    # This shell, not the subshell that a command substitution runs in.
    local self=$BASHPID wall0 cpu0 rc=0
    wall0=$(now_ms)
    cpu0=$(children_cpu "$self")
    echo "== $name" >>"$STEPS_DIR/$lane.log"
    "$@" >>"$STEPS_DIR/$lane.log" 2>&1 || rc=$?
    local wall=$(($(now_ms) - wall0)) cpu=$(($(children_cpu "$self") - cpu0))
    printf '%s\t%d\t%d\t%d\n' "$name" "$wall" "$cpu" "$rc" >>"$STEPS_DIR/$lane.steps"
    echo "-- $name: $([ "$rc" -eq 0 ] && echo done || echo FAILED) in $(seconds "$wall") s" \
        "(CPU $(seconds "$cpu") s)"
    return "$rc"
}
LANES=()
# lane <name> <function>: runs the function in the background; wait_lanes waits for every lane.
lane() {
    LANES+=("$1")
    echo "$1" >>"$STEPS_DIR/lanes"
    : >"$STEPS_DIR/$1.log"
    ("$2" "$1") &
}
wait_lanes() {
    wait
    local name
    for name in "${LANES[@]}"; do
        cat "$STEPS_DIR/$name.log"
    done
    LANES=()
}
seconds() {
    printf '%d.%d' $(($1 / 1000)) $((($1 % 1000) / 100))
}
print_steps() {
    local record name wall cpu rc total_cpu=0
    echo
    echo "== step times (wall s, CPU s = user + system; the lanes ran side by side)"
    printf '%-44s %9s %9s\n' step wall CPU
    for name in main $(cat "$STEPS_DIR/lanes" 2>/dev/null); do
        record="$STEPS_DIR/$name.steps"
        [ -e "$record" ] || continue
        while IFS=$'\t' read -r name wall cpu rc; do
            printf '%-44s %9s %9s%s\n' "$name" "$(seconds "$wall")" "$(seconds "$cpu")" \
                "$([ "$rc" -eq 0 ] || echo "  (failed)")"
            total_cpu=$((total_cpu + cpu))
        done <"$record"
    done
    printf '%-44s %9s %9s\n' "whole run" "$(seconds $(($(now_ms) - RUN_START_MS)))" \
        "$(seconds "$total_cpu")"
}
trap print_steps EXIT

# Every package at once: one apt-get update on a fresh machine, not one a step.
step main "packages" pm_install_packages "${PM_BUILD_PACKAGES[@]}" "${PM_TEST_PACKAGES[@]}" \
    "${PM_HOST_PACKAGES[@]}" || {
    cat "$STEPS_DIR/main.log"
    exit 1
}
cat "$STEPS_DIR/main.log"
: >"$STEPS_DIR/main.log"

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

# Each test run's ctest summary line ("N% tests passed, F tests failed out of T"), by name.
TOTALS_DIR="$STEPS_DIR/totals"
mkdir -p "$TOTALS_DIR"

echo "== formatting (clang-format, dry run)"
# Every C++ source git knows must already be as clang-format writes it with the repo's
# .clang-format; a difference fails the run but does not stop the builds below.
cpp_sources() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -z '*.cpp' '*.h'
    else
        find bench codec engine host pelmora tavrin_core \( -name '*.cpp' -o -name '*.h' \) -print0
    fi
}
format_check() {
    cpp_sources | xargs -0 -r clang-format --dry-run -Werror
}
if step main "format: clang-format check" format_check; then
    echo "all sources formatted" >"$TOTALS_DIR/format"
else
    echo "sources differ from clang-format (see above)" >"$TOTALS_DIR/format"
fi
cat "$STEPS_DIR/main.log"

# ctest with its summary line kept under the run's name; fails when a test fails.
run_ctest() {
    local name=$1 dir=$2
    local rc=0
    (cd "$dir" && ctest --output-on-failure -j "$JOBS" --timeout 600) 2>&1 | tee "$dir/ctest.log" ||
        rc=$?
    local line
    line=$(grep -E 'tests passed, [0-9]+ tests? failed out of' "$dir/ctest.log" | tail -n 1 || true)
    echo "${line:-no tests run}" >"$TOTALS_DIR/$name"
    return "$rc"
}

normal_build() {
    # Optimised as ./run.sh builds the program (-O2), without its debug information: that costs
    # a third of the compile time, and no check needs it.
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" \
        "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DPM_WARNINGS_AS_ERRORS=ON &&
        cmake --build build -j "$JOBS"
}
# The codec, the compressor's logic and the frame's settings services under ASan+UBSan. Qt
# itself is not sanitized; the logic and services use only Qt Core and Concurrent, no UI. The
# tests and the libFuzzer targets share one sanitized build of the codec; -O1 as usual for ASan.
sanitizer_build() {
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only" \
        "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only" \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DPM_CODEC_ONLY=ON -DPM_BENCH=OFF \
        -DPM_SANITIZE=ON -DPM_FUZZ=ON -DPM_WITH_LOGIC=ON -DPM_WARNINGS_AS_ERRORS=ON &&
        cmake --build build-asan -j "$JOBS"
}
# The Windows host, cross-built with mingw-w64 and tested under Wine in Xvfb.
host_build() {
    cmake -S host -B build-host -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_TOOLCHAIN_FILE="$ROOT/host/cmake/mingw-w64-x86_64.cmake" \
        -DPM_WARNINGS_AS_ERRORS=ON &&
        cmake --build build-host -j "$JOBS"
}

FUZZ_BUILD=build-asan
FUZZ_DIR=build-asan/fuzz
FUZZ_TARGETS=()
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
fuzz_targets() {
    echo "== fuzz targets (libFuzzer): seed replay, then ${FUZZ_SECONDS}s each, $JOBS at a time"
    mkdir -p "$FUZZ_DIR"
    rm -f "$FUZZ_DIR"/*.failed "$FUZZ_DIR"/*.replay.log "$FUZZ_DIR"/*.run.log
    local fuzzer
    for fuzzer in "$FUZZ_BUILD"/codec/*_fuzz; do
        [ -x "$fuzzer" ] && FUZZ_TARGETS+=("$(basename "$fuzzer" _fuzz)")
    done
    step "$1" "fuzz: seed replays" fuzz_phase replay
    step "$1" "fuzz: short runs" fuzz_phase run
    local name ok=0 bad=0
    for name in "${FUZZ_TARGETS[@]}"; do
        if [ ! -e "$FUZZ_DIR/$name.failed" ]; then
            ok=$((ok + 1))
        else
            echo "FUZZ FAILURE in $name; log tail:"
            tail -n 40 "$FUZZ_DIR/$name.run.log" 2>/dev/null || tail -n 40 "$FUZZ_DIR/$name.replay.log"
            bad=$((bad + 1))
        fi
    done
    echo "$ok fuzz targets passed, $bad failed" >"$TOTALS_DIR/fuzz"
    [ "$bad" -eq 0 ]
}

# The three lanes, side by side: each build's tests start as soon as that build is done.
normal_lane() {
    step "$1" "normal: configure and build" normal_build &&
        step "$1" "normal: tests" run_ctest normal build
}
sanitizer_lane() {
    step "$1" "sanitizers and fuzz: configure and build" sanitizer_build || return 1
    local rc=0
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        step "$1" "sanitizers: tests" run_ctest sanitizers build-asan || rc=1
    fuzz_targets "$1" >>"$STEPS_DIR/$1.log" 2>&1 || rc=1
    return "$rc"
}
host_lane() {
    step "$1" "host: configure and build" host_build &&
        step "$1" "host: tests under Wine" run_ctest host build-host
}

echo "== side by side: the normal build and its tests; the sanitizer and fuzz build (clang,"
echo "   ASan+UBSan), its tests and the fuzz targets; the Windows host (mingw-w64) and its tests"
echo "   under Wine. Each lane's output follows when all are done."
lane normal normal_lane
lane sanitizers sanitizer_lane
lane host host_lane
wait_lanes

echo
echo "== totals"
FAILED=0
for key in format normal sanitizers fuzz host; do
    echo "$key: $(cat "$TOTALS_DIR/$key" 2>/dev/null || echo "not run")"
done
# Any failed step fails the run, and so does a build or test run that never ran.
if grep -qv $'\t0$' "$STEPS_DIR"/*.steps; then FAILED=1; fi
for key in normal sanitizers fuzz host; do
    [ -e "$TOTALS_DIR/$key" ] || FAILED=1
done
if [ "$FAILED" -ne 0 ]; then
    echo "== FAILED"
    exit 1
fi
echo "== all passed"
