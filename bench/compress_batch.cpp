// Peak memory over a long batch: files compressed to a target size one after another in one
// process, as the job controller runs them (each on a worker of Qt's pool, the next after the
// last has ended), against each file compressed alone in a process of its own. Every run is a
// child forked from this small process, which decodes nothing itself; its peak is the child's
// ru_maxrss through wait4.
//
// Usage: compress_batch [--mixed] [target bytes] [photo...]
//   Without photos: the 50 largest image files of Debian's plasma-workspace-wallpapers and
//   gnome-backgrounds. --mixed: six 5120 x 2880 wallpapers at 100, 75 and 55 % (scaled copies
//   made with ImageMagick's convert), 18 files, each wallpaper's three one after another.
//   The target is 1000 KB unless given.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "kernel_level.h"
#include "logic/compress/compressor_ops.h"

namespace fs = std::filesystem;

namespace {

constexpr double kGoal = 1.3;  // a batch's peak over its largest file's alone

struct ChildRun {
    long peakKb = 0;
    double wallMs = 0;
    double cpuMs = 0;
    long faults = 0;  // minor page faults
    bool ok = false;
};

// Runs `work` in a forked child and returns the child's peak memory and times; the child's exit
// status is work's result.
ChildRun inChild(const std::function<bool()>& work) {
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) _exit(work() ? 0 : 1);
    ChildRun run;
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return run;
    run.wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    run.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    run.peakKb = usage.ru_maxrss;
    run.faults = usage.ru_minflt;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

long residentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long peakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

bool compressOne(const std::string& photo, const pelmora::CompressionSettings& s,
                 const std::string& outDir) {
    const auto o = pelmora::CompressorOps::compress(photo, s, outDir).result();
    if (!o.ok()) {
        std::fprintf(stderr, "%s: %s\n", photo.c_str(), o.error->c_str());
        return false;
    }
    fs::remove(*o.outputPath);
    return true;
}

bool isImageName(const fs::path& p) {
    const std::string e = p.extension().string();
    return e == ".jpg" || e == ".png" || e == ".webp";
}

std::vector<std::string> largestPhotos(size_t count) {
    std::vector<std::pair<uintmax_t, std::string>> found;
    for (const char* root : {"/usr/share/wallpapers", "/usr/share/backgrounds/gnome"}) {
        std::error_code ec;
        for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end;
             it.increment(ec)) {
            if (!it->is_regular_file() || !isImageName(it->path())) continue;
            if (it->path().filename() == "screenshot.png") continue;
            found.emplace_back(it->file_size(), it->path().string());
        }
    }
    std::sort(found.begin(), found.end(), std::greater<>());
    std::vector<std::string> photos;
    for (size_t i = 0; i < found.size() && i < count; ++i) photos.push_back(found[i].second);
    std::sort(photos.begin(), photos.end());
    return photos;
}

// Six 5120 x 2880 wallpapers, each at 100, 75 and 55 %, the scaled ones written to `scratch`.
std::vector<std::string> mixedPhotos(const fs::path& scratch) {
    std::vector<std::string> sources;
    for (const fs::path& p : fs::directory_iterator("/usr/share/wallpapers")) {
        for (const char* name : {"5120x2880.jpg", "5120x2880.png"}) {
            const fs::path photo = p / "contents/images" / name;
            if (fs::exists(photo)) sources.push_back(photo.string());
        }
    }
    std::sort(sources.begin(), sources.end());
    if (sources.size() > 6) sources.resize(6);
    std::vector<std::string> photos;
    for (size_t i = 0; i < sources.size(); ++i) {
        photos.push_back(sources[i]);
        for (const int percent : {75, 55}) {
            const std::string out =
                (scratch / (std::to_string(i) + "-" + std::to_string(percent) + ".jpg")).string();
            const std::string command = "/usr/bin/convert '" + sources[i] + "' -resize " +
                                        std::to_string(percent) + "% -quality 92 '" + out + "'";
            if (std::system(command.c_str()) != 0) {
                std::fprintf(stderr, "could not make %s\n", out.c_str());
                return {};
            }
            photos.push_back(out);
        }
    }
    return photos;
}

}  // namespace

int main(int argc, char** argv) {
    bench::printKernelLevel();
    int arg = 1;
    const bool mixed = argc > arg && std::strcmp(argv[arg], "--mixed") == 0;
    if (mixed) ++arg;
    long long targetBytes = 1000 * 1024;
    if (argc > arg && std::isdigit(static_cast<unsigned char>(argv[arg][0]))) {
        targetBytes = std::atoll(argv[arg++]);
    }
    const fs::path scratch =
        fs::temp_directory_path() / ("compress-batch-" + std::to_string(getpid()));
    fs::create_directories(scratch / "out");
    std::vector<std::string> photos(argv + arg, argv + argc);
    if (photos.empty()) photos = mixed ? mixedPhotos(scratch) : largestPhotos(50);
    if (photos.empty()) {
        std::fprintf(stderr, "no photos (Debian plasma-workspace-wallpapers, gnome-backgrounds)\n");
        return 1;
    }

    pelmora::CompressionSettings s;
    s.mode = pelmora::CompressionMode::targetSize;
    s.unit = pelmora::SizeUnit::kb;
    s.targetValue = static_cast<int>(targetBytes / pelmora::unitBytes(pelmora::SizeUnit::kb));
    s.maxDimension = 0;
    const std::string outDir = (scratch / "out").string();
    std::printf("%zu files, each to %lld bytes; load average ", photos.size(),
                static_cast<long long>(s.targetBytes()));
    std::fflush(stdout);
    std::system("cat /proc/loadavg");

    // Each file alone, in a process of its own.
    long largestAlone = 0;
    std::string largestPhoto;
    double aloneMs = 0;
    for (const std::string& photo : photos) {
        const ChildRun run = inChild([&] { return compressOne(photo, s, outDir); });
        if (!run.ok) {
            std::fprintf(stderr, "%s failed alone\n", photo.c_str());
            return 1;
        }
        aloneMs += run.wallMs;
        if (run.peakKb > largestAlone) {
            largestAlone = run.peakKb;
            largestPhoto = photo;
        }
    }

    // All of them in one process; the running peak and the resident memory after each file.
    const ChildRun batch = inChild([&] {
        for (size_t i = 0; i < photos.size(); ++i) {
            if (!compressOne(photos[i], s, outDir)) return false;
            std::printf("  %2zu %-64s peak %4ld MiB, resident after %4ld MiB\n", i + 1,
                        photos[i].c_str(), peakKb() / 1024, residentKb() / 1024);
        }
        std::fflush(stdout);
        return true;
    });
    fs::remove_all(scratch);
    if (!batch.ok) {
        std::fprintf(stderr, "the batch failed\n");
        return 1;
    }
    const double ratio = static_cast<double>(batch.peakKb) / static_cast<double>(largestAlone);
    std::printf("largest alone: %.1f MiB (%s)\n", largestAlone / 1024.0, largestPhoto.c_str());
    std::printf(
        "batch: peak %.1f MiB, %.0f ms wall, %.0f ms cpu, %ld page faults (the files alone: %.0f "
        "ms wall)\n",
        batch.peakKb / 1024.0, batch.wallMs, batch.cpuMs, batch.faults, aloneMs);
    std::printf("batch peak / largest alone: %.2f (goal <= %.1f %s)\n", ratio, kGoal,
                ratio <= kGoal ? "met" : "NOT MET");
    return 0;
}
