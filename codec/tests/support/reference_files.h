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

    std::string file(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

// True when the program is on PATH.
bool haveTool(const std::string& name);
// Runs a shell command with its error output discarded; true on exit status 0.
bool runQuietly(const std::string& command);
std::vector<uint8_t> readFile(const std::string& path);
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes);

// ImageMagick's decode of a file as raw samples: map "rgb", "rgba" or "gray" at depth 8 or 16
// (16-bit samples in the machine's byte order, as ImageMagick writes them here). Absent when the
// tool is missing or fails.
std::optional<std::vector<uint16_t>> magickSamples(const std::string& path, const std::string& map,
                                                   int depth);

}  // namespace codec::test
