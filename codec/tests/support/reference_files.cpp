#include "support/reference_files.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/magick_tool.h"

namespace codec::test {

ScratchDir::ScratchDir(const std::string& stem) {
    std::string pattern = (std::filesystem::temp_directory_path() / (stem + "_XXXXXX")).string();
    path_ = mkdtemp(pattern.data());
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

bool haveTool(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

bool runQuietly(const std::string& command) {
    return std::system(("(" + command + ") 2>/dev/null").c_str()) == 0;
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    std::fclose(f);
    return bytes;
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::optional<std::vector<uint16_t>> magickSamples(const std::string& path, const std::string& map,
                                                   int depth) {
    const auto tool = magickConvertPath();
    if (!tool) return std::nullopt;
    const std::string out = path + "." + map + std::to_string(depth);
    if (!runQuietly(*tool + " '" + path + "' -depth " + std::to_string(depth) + " " + map + ":'" +
                    out + "'")) {
        return std::nullopt;
    }
    const std::vector<uint8_t> raw = readFile(out);
    std::remove(out.c_str());
    std::vector<uint16_t> samples;
    if (depth == 8) {
        samples.assign(raw.begin(), raw.end());
    } else {
        samples.resize(raw.size() / 2);
        std::memcpy(samples.data(), raw.data(), samples.size() * 2);
    }
    return samples;
}

}  // namespace codec::test
