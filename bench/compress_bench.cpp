// Whole-file compression to a target size, ours (compress_once) against ImageMagick's
// jpeg:extent search and jpegoptim, each side a fresh process per run, in one run of this program.
// Usage: compress_bench [photo.jpg] [runs]
//
// Every round runs each side of a case once, in turn, after one untimed round; a row gives each
// side's median wall time, CPU time (user + system of the child) and peak resident memory (the
// child's ru_maxrss through wait4). This runner stays small and decodes nothing itself, because a
// child's peak includes what it was forked from; the floor row shows how much that is.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "kernel_level.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kThreads = 4;  // our search's pool: three workers and the caller

struct ProcessRun {
    double wallMs = 0;
    double cpuMs = 0;
    long peakKb = 0;
    bool ok = false;
};

// Runs argv[0] (a full path) with its standard output in `stdoutPath`, waits for it and returns
// its wall time, CPU time and peak memory.
ProcessRun spawnAndWait(const std::vector<std::string>& args, const std::string& stdoutPath,
                        const std::vector<std::string>& extraEnv = {}) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envStore(extraEnv);
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    for (char** e = environ; *e != nullptr; ++e) envp.push_back(*e);
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stdoutPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ProcessRun run;
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return run;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return run;
    const auto end = std::chrono::steady_clock::now();
    run.wallMs = std::chrono::duration<double, std::milli>(end - start).count();
    auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    run.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    run.peakKb = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The first line a tool prints for these arguments, or "" when it fails.
std::string toolLine(const std::vector<std::string>& args, const std::string& scratch) {
    if (!spawnAndWait(args, scratch).ok) return "";
    std::string text = readText(scratch);
    return text.substr(0, text.find('\n'));
}

std::string loadAverage() {
    std::string text = readText("/proc/loadavg");
    std::istringstream in(text);
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

struct Output {
    int64_t bytes = -1;
    double inProcessMs = -1;
};

// One side of a case: how to run it once, and what it wrote.
struct Side {
    std::string name;
    std::vector<std::string> args;
    std::vector<std::string> env;
    // Reads the side's output after a run (its path from the side's standard output, or a fixed
    // path) and returns its size.
    std::function<Output(const std::string& stdoutText, std::string& outputPath)> collect;
    std::vector<ProcessRun> runs;
    std::vector<double> inProcessMs;  // the compression's own time inside the process, if known
    int64_t outputBytes = 0;
    std::string quality;
    bool failed = false;
};

Side makeSide(std::string name, std::vector<std::string> args, std::vector<std::string> env,
              std::function<Output(const std::string&, std::string&)> collect) {
    Side side;
    side.name = std::move(name);
    side.args = std::move(args);
    side.env = std::move(env);
    side.collect = std::move(collect);
    return side;
}

struct Case {
    std::string title;
    int64_t targetBytes;
    int maxDimension;
};

void runCase(const Case& c, std::vector<Side>& sides, int runs, const fs::path& scratch,
             double decodedMb) {
    const std::string stdoutPath = (scratch / "stdout.txt").string();
    std::printf("\n%s (target %lld bytes), load average %s\n", c.title.c_str(),
                static_cast<long long>(c.targetBytes), loadAverage().c_str());
    for (int round = -1; round < runs; ++round) {  // round -1 is untimed
        for (Side& side : sides) {
            if (side.failed) continue;
            const ProcessRun run = spawnAndWait(side.args, stdoutPath, side.env);
            std::string outputPath;
            if (!run.ok) {
                std::fprintf(stderr, "%s failed\n", side.name.c_str());
                side.failed = true;
                continue;
            }
            const Output output = side.collect(readText(stdoutPath), outputPath);
            side.outputBytes = output.bytes;
            if (round == runs - 1) {
                // The quality its quantisation tables show, read once from the last output.
                side.quality =
                    toolLine({"/usr/bin/identify", "-format", "%Q", outputPath}, stdoutPath);
            }
            fs::remove(outputPath);
            if (round >= 0) {
                side.runs.push_back(run);
                if (output.inProcessMs >= 0) side.inProcessMs.push_back(output.inProcessMs);
            }
        }
    }
    std::printf("  %-36s %9s %9s %8s %8s %9s %4s %s\n", "side", "wall ms", "cpu ms", "peak MiB",
                "/decoded", "bytes", "q", "target");
    std::vector<double> wall(sides.size()), cpu(sides.size());
    for (size_t i = 0; i < sides.size(); ++i) {
        const Side& side = sides[i];
        if (side.failed) {
            std::printf("  %-36s failed\n", side.name.c_str());
            continue;
        }
        std::vector<double> w, u, p;
        for (const auto& r : side.runs) {
            w.push_back(r.wallMs);
            u.push_back(r.cpuMs);
            p.push_back(static_cast<double>(r.peakKb));
        }
        wall[i] = bench::median(w);
        cpu[i] = bench::median(u);
        const double peakMb = bench::median(p) / 1024.0;
        std::printf("  %-36s %9.0f %9.0f %8.1f %7.2fx %9lld %4s %s\n", side.name.c_str(), wall[i],
                    cpu[i], peakMb, peakMb / decodedMb, static_cast<long long>(side.outputBytes),
                    side.quality.c_str(), side.outputBytes <= c.targetBytes ? "met" : "MISSED");
        if (!side.inProcessMs.empty()) {
            const double inside = bench::median(side.inProcessMs);
            std::printf(
                "  %-36s %9.0f of it in the compression, %.0f in starting and ending the "
                "process\n",
                "", inside, wall[i] - inside);
        }
    }
    if (sides[0].failed) return;
    for (size_t i = 1; i < sides.size(); ++i) {
        if (sides[i].failed) continue;
        std::printf("  ours / %-29s wall %.2fx, cpu %.2fx\n", sides[i].name.c_str(),
                    wall[0] / wall[i], cpu[0] / cpu[i]);
    }
}

}  // namespace

int main(int argc, char** argv) {
    bench::printKernelLevel();
    const std::string photo =
        argc > 1 ? argv[1] : "/usr/share/wallpapers/SafeLanding/contents/images/5120x2880.jpg";
    const int runs = argc > 2 ? std::atoi(argv[2]) : 9;
    if (!fs::exists(photo)) {
        std::fprintf(stderr, "no photo at %s (Debian plasma-workspace-wallpapers)\n",
                     photo.c_str());
        return 1;
    }
    if (runs < 7) std::fprintf(stderr, "note: fewer than 7 runs make a weak median\n");
    const fs::path self = fs::canonical("/proc/self/exe");
    const std::string once = (self.parent_path() / "compress_once").string();
    // The real tools by full path: a wrapper earlier on PATH would be timed with them.
    const std::string convert = "/usr/bin/convert";
    const std::string jpegoptim = "/usr/bin/jpegoptim";
    if (!fs::exists(once) || !fs::exists(convert)) {
        std::fprintf(stderr, "needs %s and %s\n", once.c_str(), convert.c_str());
        return 1;
    }
    const fs::path scratch =
        fs::temp_directory_path() / ("compress-bench-" + std::to_string(getpid()));
    fs::create_directories(scratch);
    const std::string scratchTxt = (scratch / "tool.txt").string();

    const std::string size = toolLine({"/usr/bin/identify", "-format", "%w %h", photo}, scratchTxt);
    int width = 0, height = 0;
    std::istringstream(size) >> width >> height;
    const double decodedMb = static_cast<double>(width) * height * 3 / (1024.0 * 1024.0);
    const ProcessRun floor = spawnAndWait({"/bin/true"}, scratchTxt);
    std::printf("photo %s: %d x %d, decoded RGB %.1f MiB; %d rounds after one untimed round\n",
                photo.c_str(), width, height, decodedMb, runs);
    std::printf(
        "each side is a fresh process per run (fresh memory); ImageMagick is held to our "
        "%d threads (MAGICK_THREAD_LIMIT); floor: /bin/true spawned from here peaks at "
        "%.1f MiB\n",
        kThreads, floor.peakKb / 1024.0);

    const std::vector<Case> cases = {{"1000 KB, no resize", 1000 * 1024, 0},
                                     {"300 KB at 2048 px longest side", 300 * 1024, 2048}};
    const std::vector<std::string> magickEnv = {"MAGICK_THREAD_LIMIT=" + std::to_string(kThreads)};
    for (const Case& c : cases) {
        const std::string target = std::to_string(c.targetBytes);
        std::vector<Side> sides;
        sides.push_back(
            makeSide("ours (area average)",
                     {once, photo, target, std::to_string(c.maxDimension), scratch.string()}, {},
                     [](const std::string& text, std::string& outputPath) {
                         std::istringstream in(text);
                         long long bytes = 0;
                         int quality = 0;
                         double ms = -1;
                         in >> outputPath >> bytes >> quality >> ms;
                         return Output{static_cast<int64_t>(bytes), ms};
                     }));
        const std::string magickOut = (scratch / "magick.jpg").string();
        auto fixedOutput = [](std::string path) {
            return [path](const std::string&, std::string& outputPath) {
                outputPath = path;
                std::error_code ec;
                const auto bytes = fs::file_size(path, ec);
                return Output{ec ? int64_t{-1} : static_cast<int64_t>(bytes), -1};
            };
        };
        const std::string extent = "jpeg:extent=" + target;
        if (c.maxDimension == 0) {
            sides.push_back(makeSide("ImageMagick jpeg:extent",
                                     {convert, photo, "-define", extent, magickOut}, magickEnv,
                                     fixedOutput(magickOut)));
            if (fs::exists(jpegoptim)) {
                // jpegoptim writes <dir>/<photo's name>; its --size is in kilobytes.
                const fs::path dir = scratch / "jpegoptim";
                fs::create_directories(dir);
                sides.push_back(makeSide(
                    "jpegoptim --size",
                    {jpegoptim, "-q", "-o", "--size=" + std::to_string(c.targetBytes / 1024), "-d",
                     dir.string(), photo},
                    {}, fixedOutput((dir / fs::path(photo).filename()).string())));
            }
        } else {
            const std::string geometry =
                std::to_string(c.maxDimension) + "x" + std::to_string(c.maxDimension) + ">";
            // -scale averages the source pixels under each output pixel as ours does; -resize
            // is ImageMagick's default (windowed sinc) filter.
            sides.push_back(
                makeSide("ImageMagick -scale, jpeg:extent",
                         {convert, photo, "-scale", geometry, "-define", extent, magickOut},
                         magickEnv, fixedOutput(magickOut)));
            sides.push_back(
                makeSide("ImageMagick -resize, jpeg:extent",
                         {convert, photo, "-resize", geometry, "-define", extent, magickOut},
                         magickEnv, fixedOutput(magickOut)));
        }
        runCase(c, sides, runs, scratch, decodedMb);
    }
    std::printf("\nload average at the end %s\n", loadAverage().c_str());
    fs::remove_all(scratch);
    return 0;
}
