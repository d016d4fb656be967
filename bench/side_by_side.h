#pragma once

#include <time.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// Wall and CPU times of one side's runs, in milliseconds, in the order they ran.
struct Timings {
    std::vector<double> wall;
    std::vector<double> cpu;
};

inline double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Runs once and adds its wall and CPU time (the process's: a peer that starts threads pays for
// them too).
inline void timeRun(Timings& timings, const std::function<void()>& run) {
    const double cpu = processCpuMs();
    const auto start = std::chrono::steady_clock::now();
    run();
    const auto end = std::chrono::steady_clock::now();
    timings.cpu.push_back(processCpuMs() - cpu);
    timings.wall.push_back(std::chrono::duration<double, std::milli>(end - start).count());
}

// Counts instructions of `run` alone under valgrind --tool=callgrind --instr-atstart=no (the
// set-up, such as making the files, runs uncounted); outside valgrind it only runs it.
inline void counted(const std::function<void()>& run) {
#ifdef CALLGRIND_START_INSTRUMENTATION
    CALLGRIND_START_INSTRUMENTATION;
    run();
    CALLGRIND_STOP_INSTRUMENTATION;
#else
    run();
#endif
}

// Each side's runs go through a function of its own, entered while instructions are counted,
// so that callgrind_annotate --inclusive=yes shows the two apart.
[[gnu::noinline]] inline void oursSide(const std::function<void()>& run) {
    run();
}
[[gnu::noinline]] inline void peerSide(const std::function<void()>& run) {
    run();
}

// Runs the two sides in turn, `runs` times, after one untimed run of each, so that a change of
// the machine's load falls on both.
inline void alternate(int runs, const std::function<void()>& ours,
                      const std::function<void()>& peer, Timings& oursTimes, Timings& peerTimes) {
    counted([&] { oursSide(ours); });
    counted([&] { peerSide(peer); });
    for (int i = 0; i < runs; ++i) {
        timeRun(oursTimes, [&] { counted([&] { oursSide(ours); }); });
        timeRun(peerTimes, [&] { counted([&] { peerSide(peer); }); });
    }
}

// The number of timed runs: BENCH_RUNS when set (1 under an instruction counter), else
// `fallback`.
inline int runCount(int fallback) {
    const char* text = std::getenv("BENCH_RUNS");
    const int runs = text ? std::atoi(text) : 0;
    return runs > 0 ? runs : fallback;
}

// Whether a row is run: all of them, or those whose label holds BENCH_ROWS.
inline bool rowSelected(const std::string& label) {
    const char* only = std::getenv("BENCH_ROWS");
    return !only || label.find(only) != std::string::npos;
}

struct Spread {
    double min = 0;
    double median = 0;
    double max = 0;
};

// The median is the upper middle of an even count.
inline Spread spreadOf(std::vector<double> values) {
    if (values.empty()) return {};
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
}

// The ratios of the runs that ran side by side (ours / peer), run i against run i.
inline Spread ratioSpread(const std::vector<double>& ours, const std::vector<double>& peer) {
    std::vector<double> ratios;
    for (size_t i = 0; i < std::min(ours.size(), peer.size()); ++i) {
        if (peer[i] > 0) ratios.push_back(ours[i] / peer[i]);
    }
    return spreadOf(ratios);
}

// No goal is set for a row.
inline constexpr double kNoGoal = 0;

// One row: min / median / max wall time of each side, the median CPU time, the run-by-run
// ratios and the row's goal (the most the median ratio may be). `agree` says whether the two
// sides' outputs were found equal.
inline void printComparison(const std::string& label, const char* peerName, const Timings& ours,
                            const Timings& peer, double goal, bool agree) {
    const Spread o = spreadOf(ours.wall);
    const Spread p = spreadOf(peer.wall);
    const Spread ratio = ratioSpread(ours.wall, peer.wall);
    const Spread cpuRatio = ratioSpread(ours.cpu, peer.cpu);
    std::string verdict = "no goal set";
    if (goal > kNoGoal) {
        char text[64];
        std::snprintf(text, sizeof text, "goal <= %.2f %s", goal,
                      ratio.median <= goal ? "met" : "NOT MET");
        verdict = text;
    }
    std::printf(
        "%s\n  ours %8.2f / %8.2f / %8.2f ms (cpu %8.2f) | %s %8.2f / %8.2f / %8.2f ms (cpu "
        "%8.2f)\n  ratio %.2f / %.2f / %.2f (cpu %.2f) | %s%s\n",
        label.c_str(), o.min, o.median, o.max, spreadOf(ours.cpu).median, peerName, p.min, p.median,
        p.max, spreadOf(peer.cpu).median, ratio.min, ratio.median, ratio.max, cpuRatio.median,
        verdict.c_str(), agree ? "" : " | OUTPUTS DIFFER");
}

// What each row's figures are.
inline void printLegend(int runs) {
    std::printf(
        "min / median / max of %d alternating runs, wall time; cpu: median process CPU time; "
        "ratio: ours / peer, run against run (below 1: ours is faster)\n",
        runs);
}

}  // namespace bench
