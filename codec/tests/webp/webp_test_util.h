#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace codec::test {

// A scratch folder for one test, removed with the object.
class WebPScratch {
  public:
    WebPScratch() {
        char name[] = "/tmp/webp-test-XXXXXX";
        if (mkdtemp(name)) dir_ = name;
    }
    ~WebPScratch() {
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

  private:
    std::string dir_;
};

inline bool webpToolsPresent() {
    return std::system("command -v cwebp >/dev/null 2>&1 && command -v dwebp >/dev/null 2>&1") == 0;
}

inline bool runTool(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

inline std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// An RGBA PAM file of the pixels.
inline std::vector<uint8_t> makePam(int width, int height, const std::vector<uint8_t>& rgba) {
    const std::string header = "P7\nWIDTH " + std::to_string(width) + "\nHEIGHT " +
                               std::to_string(height) +
                               "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    std::vector<uint8_t> out(header.begin(), header.end());
    out.insert(out.end(), rgba.begin(), rgba.end());
    return out;
}

struct PamImage {
    int width = 0;
    int height = 0;
    int depth = 0;
    std::vector<uint8_t> pixels;
};

// Reads the PAM that dwebp -pam writes.
inline std::optional<PamImage> readPam(const std::vector<uint8_t>& file) {
    PamImage pam;
    size_t pos = 0;
    std::string line;
    while (pos < file.size()) {
        const size_t nl = std::find(file.begin() + pos, file.end(), '\n') - file.begin();
        line.assign(file.begin() + pos, file.begin() + nl);
        pos = nl + 1;
        if (line == "ENDHDR") break;
        if (line.rfind("WIDTH ", 0) == 0) pam.width = std::stoi(line.substr(6));
        if (line.rfind("HEIGHT ", 0) == 0) pam.height = std::stoi(line.substr(7));
        if (line.rfind("DEPTH ", 0) == 0) pam.depth = std::stoi(line.substr(6));
    }
    const size_t size = static_cast<size_t>(pam.width) * pam.height * pam.depth;
    if (pam.width <= 0 || file.size() < pos + size) return std::nullopt;
    pam.pixels.assign(file.begin() + pos, file.begin() + pos + size);
    return pam;
}

// dwebp's RGBA decode of a WebP file.
inline std::optional<PamImage> dwebpDecode(const std::string& webpPath) {
    const std::string out = webpPath + ".pam";
    if (!runTool("dwebp '" + webpPath + "' -pam -o '" + out + "'")) return std::nullopt;
    return readPam(readFile(out));
}

struct RiffChunk {
    std::string tag;
    size_t offset = 0;  // of the payload
    size_t size = 0;
};

// The chunks after the RIFF/WEBP header, as a test sees them (no nesting).
inline std::vector<RiffChunk> riffChunks(const std::vector<uint8_t>& file) {
    std::vector<RiffChunk> chunks;
    size_t pos = 12;
    while (pos + 8 <= file.size()) {
        RiffChunk c;
        c.tag.assign(file.begin() + pos, file.begin() + pos + 4);
        c.size = file[pos + 4] | file[pos + 5] << 8 | file[pos + 6] << 16 |
                 static_cast<size_t>(file[pos + 7]) << 24;
        c.offset = pos + 8;
        if (c.offset + c.size > file.size()) break;
        chunks.push_back(c);
        pos = c.offset + c.size + (c.size & 1);
    }
    return chunks;
}

inline std::optional<RiffChunk> findChunk(const std::vector<uint8_t>& file,
                                          const std::string& tag) {
    for (const RiffChunk& c : riffChunks(file)) {
        if (c.tag == tag) return c;
    }
    return std::nullopt;
}

}  // namespace codec::test
