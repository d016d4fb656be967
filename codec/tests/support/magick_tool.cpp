/*
 * Runs ImageMagick's convert through the shell on temporary files and hands back the bytes it
 * wrote. Each entry point finds the tool, picks a fresh temporary name, writes the input if there
 * is one and builds the command; runAndRead then runs it, reads the output and removes the files.
 * A missing tool and a failed command both give nullopt, so a caller that must tell them apart
 * asks magickConvertPath as well.
 */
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

namespace {

// The process id keeps parallel test processes apart and the atomic counter keeps calls within one
// process apart: process 4711 gets magick_4711_0, then magick_4711_1.
std::filesystem::path tempStem() {
    static std::atomic<int> counter{0};
    return std::filesystem::path(testing::TempDir()) /
           ("magick_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
}

void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    // The stream closes when the function returns, which flushes the bytes before the command
    // opens the file.
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Runs the command; the file's bytes when it succeeded. Both files are removed.
std::optional<std::vector<uint8_t>> runAndRead(const std::string& command,
                                               const std::filesystem::path& in,
                                               const std::filesystem::path& out) {
    const int rc = std::system((command + " 2>/dev/null").c_str());
    std::optional<std::vector<uint8_t>> result;
    // From here an empty output file gives an engaged, empty vector; nullopt is kept for a nonzero
    // status.
    if (rc == 0) {
        std::ifstream f(out, std::ios::binary);
        result.emplace(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    // The error_code overloads don't throw when there is nothing to remove, as when the command
    // failed before writing or magickWrite passed no input.
    std::error_code ignored;
    std::filesystem::remove(in, ignored);
    std::filesystem::remove(out, ignored);
    return result;
}

}  // namespace

std::optional<std::vector<uint8_t>> magickWrite(const std::string& arguments,
                                                const std::string& extension) {
    const auto tool = magickConvertPath();
    if (!tool) return std::nullopt;
    // ImageMagick picks the format to write from this extension.
    const auto out = tempStem().string() + "." + extension;
    return runAndRead(*tool + " " + arguments + " " + out, {}, out);
}

std::optional<std::vector<uint8_t>> magickRead(const std::vector<uint8_t>& file,
                                               const std::string& extension,
                                               const std::string& selector,
                                               const std::string& operations,
                                               const std::string& outMap) {
    const auto tool = magickConvertPath();
    if (!tool) return std::nullopt;
    const auto stem = tempStem().string();
    const std::filesystem::path in = stem + "." + extension;
    const std::filesystem::path out = stem + ".out";
    writeFile(in, file);
    // The selector goes inside the quotes, so the shell leaves brackets such as [0] alone and
    // ImageMagick reads them as part of the file argument. The removal gets the plain path without
    // it.
    return runAndRead(*tool + " '" + in.string() + selector + "' " + operations + " -depth 8 " +
                          outMap + ":" + out.string(),
                      in, out);
}

std::optional<std::vector<uint8_t>> magickRaw(const std::vector<uint8_t>& pixels, int width,
                                              int height, const std::string& inMap,
                                              const std::string& operations,
                                              const std::string& outMap) {
    const auto tool = magickConvertPath();
    if (!tool) return std::nullopt;
    const auto stem = tempStem().string();
    const std::filesystem::path in = stem + ".in";
    const std::filesystem::path out = stem + ".out";
    writeFile(in, pixels);
    // Raw samples have no header, so the size and depth must come before the input they describe;
    // the second -depth applies to the output.
    const std::string command = *tool + " -size " + std::to_string(width) + "x" +
                                std::to_string(height) + " -depth 8 " + inMap + ":" + in.string() +
                                " " + operations + " -depth 8 " + outMap + ":" + out.string();
    return runAndRead(command, in, out);
}

}  // namespace codec::test
