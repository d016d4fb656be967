/*
 * Makes, caches and reads the files that reference tools produce for the tests. ReferenceFiles
 * runs its shell commands once for each distinct command list and shares the folder between
 * processes, while ScratchDir holds files for one object's lifetime. The shell helpers report by
 * exit status, and readFile feeds both readPnm, through its callers, and magickSamples, which turn
 * tool output into samples.
 */
#include "support/reference_files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/magick_tool.h"

namespace codec::test {

ScratchDir::ScratchDir(const std::string& stem) {
    std::string pattern = (std::filesystem::temp_directory_path() / (stem + "_XXXXXX")).string();
    // mkdtemp creates the folder and overwrites the six X characters in place, so it needs the
    // string's own writable buffer.
    path_ = mkdtemp(pattern.data());
}

ScratchDir::~ScratchDir() {
    // A destructor must not throw, so a failed removal is dropped.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

namespace {

std::string fillFolder(std::string command, const std::string& dir) {
    // The search resumes after the inserted text, so a folder name that itself held {} would not
    // be expanded again. With dir "/t", "a {}/x {}/y" becomes "a /t/x {}/y" and the search goes on
    // at index 4.
    for (size_t at = 0; (at = command.find("{}", at)) != std::string::npos; at += dir.size()) {
        command.replace(at, 2, dir);
    }
    return command;
}

// Runs the commands in `dir`; the first that fails, else empty.
std::string makeAll(const std::vector<std::string>& commands, const std::string& dir) {
    for (const std::string& command : commands) {
        const std::string line = fillFolder(command, dir);
        // Stopping at the first failure lets a later command rely on the files of the earlier
        // ones.
        if (!runQuietly(line)) return line;
    }
    return {};
}

}  // namespace

ReferenceFiles::ReferenceFiles(const std::string& stem, const std::vector<std::string>& commands) {
    const char* fromRun = std::getenv("PM_REFERENCE_DIR");
    // A variable that is set but empty counts as unset.
    const char* shared = fromRun != nullptr && *fromRun != 0 ? fromRun : PM_REFERENCE_BUILD_DIR;
    const auto scratch = [&](const std::filesystem::path& parent) {
        std::string pattern = (parent / (stem + "_XXXXXX")).string();
        return mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
    };
    // FNV-1a of the commands names the folder: the same commands always make the same files.
    uint64_t hash = 14695981039346656037ull;
    for (const std::string& command : commands) {
        // The added newline marks where a command ends: {"ab", "c"} and {"a", "bc"} would
        // otherwise hash the same text. The unsigned product wraps modulo 2^64, as FNV expects.
        for (const char c : command + '\n')
            hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211ull;
    }
    // Sixteen hex digits and the terminating zero.
    char name[17];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
    std::error_code error;
    // An error here isn't checked, because mkdtemp below then fails too and sets failed_.
    std::filesystem::create_directories(shared, error);
    path_ = std::filesystem::path(shared) / (stem + "-" + name);
    // Tests run as parallel processes: the first to lock makes the files, the others wait for
    // them rather than make them too. The lock goes with the descriptor, also when a test dies.
    const int lock = open((path_.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // Without a lock file the work goes on unlocked; the rename at the end still settles who
    // provides the folder.
    if (lock >= 0) flock(lock, LOCK_EX);
    // Closes the descriptor on every return path below, which releases the lock.
    struct Unlock {
        int fd;
        ~Unlock() {
            if (fd >= 0) close(fd);
        }
    } unlock{lock};
    // Checked only after the lock is held, so a process that waited finds the finished folder.
    // Only the rename below creates this path, so its existence means that all commands succeeded.
    if (std::filesystem::is_directory(path_)) return;
    // Made aside and renamed into place whole, so that no test reads a folder half made.
    const std::filesystem::path work = scratch(shared);
    if (work.empty()) {
        failed_ = "mkdtemp in " + std::string(shared);
        return;
    }
    // The commands see the temporary folder as {}, so the text kept in failed_ names a folder that
    // is removed just below. Nothing is left at path_ then, and the next run tries again.
    failed_ = makeAll(commands, work.string());
    if (!failed_.empty()) {
        std::filesystem::remove_all(work, error);
        return;
    }
    std::filesystem::rename(work, path_, error);
    if (error) std::filesystem::remove_all(work, error);  // made meanwhile by another test
}

bool haveTool(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

bool runQuietly(const std::string& command) {
    // The parentheses make the redirection cover a compound command: in "a; b >/dev/null" only b
    // would be silenced.
    return std::system(("(" + command + ") >/dev/null 2>&1").c_str()) == 0;
}

int runCapture(const std::string& command, std::string& output) {
    output.clear();
    FILE* pipe = popen(("(" + command + ") 2>&1").c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    // pclose gives a wait status, not the bare exit code: on Linux, exit code 1 arrives as 256.
    // Zero still means success.
    return pclose(pipe);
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

namespace {

// Reads the header's next whitespace-separated number, skipping comments; -1 when there is none.
long long headerNumber(const std::vector<uint8_t>& file, size_t& pos) {
    // A comment runs up to its newline, which the next pass skips as whitespace.
    while (pos < file.size() && (std::isspace(file[pos]) || file[pos] == '#')) {
        if (file[pos] == '#') {
            while (pos < file.size() && file[pos] != '\n') ++pos;
        } else {
            ++pos;
        }
    }
    long long value = -1;
    // The first digit replaces the -1, so "12" goes from -1 to 1 to 12. The cap stops the loop
    // long before the product could overflow, and a value that reaches it is still above
    // INT32_MAX, so readPnm rejects it.
    while (pos < file.size() && std::isdigit(file[pos]) && value < (1LL << 40)) {
        value = (value < 0 ? 0 : value * 10) + (file[pos++] - '0');
    }
    return value;
}

// The PAM header's lines up to ENDHDR; false when it ends first.
bool readPamHeader(const std::vector<uint8_t>& file, size_t& pos, PnmImage& image) {
    while (pos < file.size()) {
        const size_t end = std::find(file.begin() + pos, file.end(), '\n') - file.begin();
        const std::string line(file.begin() + pos, file.begin() + end);
        pos = end + 1;
        // ENDHDR counts only with its newline, since the samples start right after that byte.
        if (line == "ENDHDR") return end < file.size();
        const size_t space = line.find(' ');
        const std::string key = line.substr(0, space);
        // A key without a value reads as 0, which readPnm rejects for these four fields. Unknown
        // keys and comment lines match none of them, and a repeated key keeps its last value.
        const int value = space == std::string::npos ? 0 : std::atoi(line.c_str() + space + 1);
        if (key == "WIDTH") image.width = value;
        if (key == "HEIGHT") image.height = value;
        if (key == "DEPTH") image.depth = value;
        if (key == "MAXVAL") image.maxval = value;
    }
    return false;
}

}  // namespace

std::optional<PnmImage> readPnm(const std::vector<uint8_t>& file) {
    if (file.size() < 3 || file[0] != 'P') return std::nullopt;
    PnmImage image;
    // Just past the two magic bytes. For a PAM the first line read is therefore the empty rest of
    // the "P7" line, which matches no key.
    size_t pos = 2;
    if (file[1] == '7') {
        if (!readPamHeader(file, pos, image)) return std::nullopt;
    } else if (file[1] == '5' || file[1] == '6') {
        image.depth = file[1] == '5' ? 1 : 3;
        const long long width = headerNumber(file, pos);
        const long long height = headerNumber(file, pos);
        const long long maxval = headerNumber(file, pos);
        if (width < 0 || height < 0 || maxval < 0 || width > INT32_MAX || height > INT32_MAX ||
            maxval > 65535) {
            return std::nullopt;
        }
        image.width = static_cast<int>(width);
        image.height = static_cast<int>(height);
        image.maxval = static_cast<int>(maxval);
        // Only one byte is skipped, because a first sample of 10 or 32 would look like whitespace
        // too.
        ++pos;  // the one whitespace byte before the samples
    } else {
        return std::nullopt;
    }
    // Also catches PAM fields that the header never gave, which are still 0.
    if (image.width <= 0 || image.height <= 0 || image.depth <= 0 || image.maxval <= 0 ||
        image.maxval > 65535) {
        return std::nullopt;
    }
    // A 4 by 2 PPM with maxval 65535 needs 4 * 2 * 3 * 2 = 48 bytes.
    const uint64_t size = static_cast<uint64_t>(image.width) * static_cast<uint64_t>(image.height) *
                          static_cast<uint64_t>(image.depth) * (image.maxval > 255 ? 2 : 1);
    // pos can be one past the end when the header fills the file, so it is compared first; the
    // unsigned subtraction would wrap. Bytes after the samples are ignored.
    if (pos > file.size() || file.size() - pos < size) return std::nullopt;
    image.pixels.assign(file.begin() + static_cast<std::ptrdiff_t>(pos),
                        file.begin() + static_cast<std::ptrdiff_t>(pos + size));
    return image;
}

std::vector<uint8_t> pnmFile(int width, int height, int depth, const std::vector<uint8_t>& pixels) {
    const std::string size = std::to_string(width) + " " + std::to_string(height);
    // A 2 by 1 image of depth 3 gets "P6\n2 1\n255\n" before its 6 sample bytes. PGM and PPM have
    // no alpha, so depth 4 needs the PAM form.
    const std::string header =
        depth == 4 ? "P7\nWIDTH " + std::to_string(width) + "\nHEIGHT " + std::to_string(height) +
                         "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n"
                   : (depth == 1 ? "P5\n" : "P6\n") + size + "\n255\n";
    std::vector<uint8_t> bytes(header.begin(), header.end());
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    return bytes;
}

std::optional<std::vector<uint16_t>> magickSamples(const std::string& path, const std::string& map,
                                                   int depth) {
    const auto tool = magickConvertPath();
    if (!tool) return std::nullopt;
    // The output lies beside the input, as in a.png.rgb8, so the input's folder must be writable.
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
        // The bytes are copied without swapping, as they are already in the machine's order; an
        // odd last byte is dropped.
        samples.resize(raw.size() / 2);
        std::memcpy(samples.data(), raw.data(), samples.size() * 2);
    }
    return samples;
}

}  // namespace codec::test
