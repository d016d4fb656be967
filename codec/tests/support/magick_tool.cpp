#include "support/magick_tool.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace codec::test {

std::optional<std::string> magickConvertPath() {
    // The Debian binary itself: a `convert` earlier on PATH may be a wrapper that changes
    // arguments.
    for (const char* path : {"/usr/bin/convert-im6.q16", "/usr/bin/convert"}) {
        if (access(path, X_OK) == 0) return std::string(path);
    }
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> magickRaw(const std::vector<uint8_t>& pixels, int width,
                                              int height, const std::string& inMap,
                                              const std::string& operations,
                                              const std::string& outMap) {
    const auto tool = magickConvertPath();
    if (!tool) return std::nullopt;
    static std::atomic<int> counter{0};
    const std::filesystem::path dir = testing::TempDir();
    const std::string stem = "magick_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    const auto in = dir / (stem + ".in");
    const auto out = dir / (stem + ".out");
    {
        std::ofstream f(in, std::ios::binary);
        f.write(reinterpret_cast<const char*>(pixels.data()),
                static_cast<std::streamsize>(pixels.size()));
    }
    const std::string command = *tool + " -size " + std::to_string(width) + "x" +
                                std::to_string(height) + " -depth 8 " + inMap + ":" + in.string() +
                                " " + operations + " -depth 8 " + outMap + ":" + out.string() +
                                " 2>/dev/null";
    const int rc = std::system(command.c_str());
    std::optional<std::vector<uint8_t>> result;
    if (rc == 0) {
        std::ifstream f(out, std::ios::binary);
        result.emplace(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    std::filesystem::remove(in);
    std::filesystem::remove(out);
    return result;
}

}  // namespace codec::test
