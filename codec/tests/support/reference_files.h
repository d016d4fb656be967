#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace codec::test {

// A scratch folder for files made by the reference tools, removed with the object.
class ScratchDir {
  public:
    explicit ScratchDir(const std::string& stem);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    std::string path() const { return path_.string(); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

// Reference files made by shell commands into one folder ({} in a command stands for it), made
// once under PM_REFERENCE_DIR, named by the commands, so that every build's tests read the same
// files (./test.sh gives one folder per run). Without it the build's own folder holds them, kept
// from run to run: remove it when a reference tool changes.
class ReferenceFiles {
  public:
    ReferenceFiles(const std::string& stem, const std::vector<std::string>& commands);
    ReferenceFiles(const ReferenceFiles&) = delete;
    ReferenceFiles& operator=(const ReferenceFiles&) = delete;

    // Empty when all commands succeeded; else the one that failed, with {} filled in.
    const std::string& failed() const { return failed_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
    std::string failed_;
};

// True when the program is on PATH.
bool haveTool(const std::string& name);
// Runs a shell command with its output and error output discarded (redirections inside the
// command still apply); true on exit status 0.
bool runQuietly(const std::string& command);
// Runs a shell command; its exit status, with its output and error output in `output`.
int runCapture(const std::string& command, std::string& output);
// The file's bytes; empty when it cannot be read.
std::vector<uint8_t> readFile(const std::string& path);
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes);

// A binary PGM (P5), PPM (P6) or PAM (P7), as the reference tools write them.
struct PnmImage {
    int width = 0;
    int height = 0;
    int depth = 0;  // samples per pixel: 1 for PGM, 3 for PPM, DEPTH for PAM
    int maxval = 0;
    std::vector<uint8_t> pixels;  // samples as stored: two bytes each, big-endian, above 255
};
// Nothing when the header is none of those or the file holds fewer samples than it says.
std::optional<PnmImage> readPnm(const std::vector<uint8_t>& file);
// An 8-bit file of interleaved samples: PGM for depth 1, PPM for 3, an RGB_ALPHA PAM for 4.
std::vector<uint8_t> pnmFile(int width, int height, int depth, const std::vector<uint8_t>& pixels);

// ImageMagick's decode of a file as raw samples: map "rgb", "rgba" or "gray" at depth 8 or 16
// (16-bit samples in the machine's byte order, as ImageMagick writes them here). Absent when the
// tool is missing or fails.
std::optional<std::vector<uint16_t>> magickSamples(const std::string& path, const std::string& map,
                                                   int depth);

}  // namespace codec::test
