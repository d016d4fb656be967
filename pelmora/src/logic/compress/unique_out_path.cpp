#include "logic/compress/unique_out_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <vector>

#include "logic/compress/path_names.h"

namespace pelmora {

namespace {

std::string osError(const std::string& what, const std::string& path, int err) {
    return what + ", path = '" + path + "' (OS Error: " + std::strerror(err) +
           ", errno = " + std::to_string(err) + ")";
}

// True when something exists at path (a dangling link counts as taken too).
bool exists(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) == 0) return true;
    if (errno == ENOENT || errno == ENOTDIR) return false;
    throw std::runtime_error(osError("Cannot check existence of file", path, errno));
}

// The process's file-creation mask, read without changing it (umask() would, for every thread).
mode_t currentUmask() {
    FILE* f = std::fopen("/proc/self/status", "r");
    mode_t mask = 022;
    if (f == nullptr) return mask;
    char line[256];
    while (std::fgets(line, sizeof line, f) != nullptr) {
        unsigned value = 0;
        if (std::sscanf(line, "Umask: %o", &value) == 1) {
            mask = static_cast<mode_t>(value);
            break;
        }
    }
    std::fclose(f);
    return mask;
}

// Closes the descriptor and removes the temporary file unless released.
class TempFile {
  public:
    explicit TempFile(const std::string& folder) {
        std::string pattern = joinPath(folder, ".pelmora-XXXXXX.tmp");
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        fd_ = mkstemps(buf.data(), 4);
        if (fd_ < 0) throw std::runtime_error(osError("Cannot create file", pattern, errno));
        path_ = buf.data();
        // mkstemps makes the file owner-only; the output gets the usual rights of a new file.
        fchmod(fd_, 0666 & ~currentUmask());
    }
    ~TempFile() {
        if (fd_ >= 0) close(fd_);
        if (!path_.empty()) unlink(path_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    int fd() const { return fd_; }
    const std::string& path() const { return path_; }

  private:
    int fd_ = -1;
    std::string path_;
};

// The step that failed and its errno.
struct WriteFailure {
    const char* what;
    int err;
};

// Writes all of data and flushes it to the disk; the first failure, or nothing.
std::optional<WriteFailure> writeAndFlush(int fd, std::span<const uint8_t> data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return WriteFailure{"Cannot write to file", errno};
        }
        done += static_cast<size_t>(n);
    }
    if (fsync(fd) != 0) return WriteFailure{"Cannot flush file", errno};
    return std::nullopt;
}

void writeAll(int fd, std::span<const uint8_t> data, const std::string& path) {
    if (const auto failure = writeAndFlush(fd, data)) {
        throw std::runtime_error(osError(failure->what, path, failure->err));
    }
}

// Fallback for file systems without hard links: create the name exclusively and write into it;
// a failure removes the partly written file, which is ours.
bool writeExclusive(const std::string& path, std::span<const uint8_t> data) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EEXIST) return false;
        throw std::runtime_error(osError("Cannot create file", path, errno));
    }
    try {
        writeAll(fd, data, path);
    } catch (...) {
        close(fd);
        unlink(path.c_str());
        throw;
    }
    if (close(fd) != 0) {
        const int err = errno;
        unlink(path.c_str());
        throw std::runtime_error(osError("Cannot close file", path, err));
    }
    return true;
}

[[noreturn]] void noFreeName(const std::string& folder, const std::string& fileName) {
    throw std::runtime_error("No free file name for " + fileName + " in " + folder +
                             ": every name up to -" + std::to_string(kMaxNameNumber) + " is taken");
}

}  // namespace

std::string candidatePath(const std::string& folder, const std::string& fileName, int n) {
    if (n == 0) return joinPath(folder, fileName);
    const std::string ext = extensionOf(fileName);
    const std::string base = fileName.substr(0, fileName.size() - ext.size());
    return joinPath(folder, base + "-" + std::to_string(n) + ext);
}

std::string uniqueOutPath(const std::string& folder, const std::string& fileName) {
    for (int n = 0; n <= kMaxNameNumber; ++n) {
        const std::string candidate = candidatePath(folder, fileName, n);
        if (!exists(candidate)) return candidate;
    }
    noFreeName(folder, fileName);
}

namespace {

// The name a file being written would get: the first free one now, else the plain name (for a
// message about a write that failed, which a second failure should not hide).
std::string intendedName(const std::string& folder, const std::string& fileName) {
    try {
        return uniqueOutPath(folder, fileName);
    } catch (const std::runtime_error&) {
        return candidatePath(folder, fileName, 0);
    }
}

// Links the unnamed file open at fd to the first free candidate name. Returns the name, or
// nothing when the folder's file system will not link it (the caller then writes the named way).
std::optional<std::string> linkUnnamed(int fd, const std::string& folder,
                                       const std::string& fileName) {
    // Linking the descriptor itself (AT_EMPTY_PATH) needs a privilege; its /proc name does not.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int n = 0; n <= kMaxNameNumber; ++n) {
        const std::string candidate = candidatePath(folder, fileName, n);
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            return candidate;
        }
        if (errno != EEXIST) return std::nullopt;
    }
    noFreeName(folder, fileName);
}

// Writes data into an unnamed file in the folder and then names it, so that a process stopped
// at any point leaves no file behind. Nothing when the folder cannot hold an unnamed file or
// the file cannot be named; the named way then repeats the work and reports any failure.
std::optional<std::string> writeUnnamed(const std::string& folder, const std::string& fileName,
                                        std::span<const uint8_t> data) {
    // The mode is applied with the process's umask, as for any new file. A folder of "" is the
    // current one, as it is for the names joined to it.
    const std::string openFolder = folder.empty() ? "." : folder;
    const int fd = open(openFolder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> written;
    try {
        // The file has no name yet: a failure names the one it would have got.
        if (const auto failure = writeAndFlush(fd, data)) {
            throw std::runtime_error(
                osError(failure->what, intendedName(folder, fileName), failure->err));
        }
        written = linkUnnamed(fd, folder, fileName);
    } catch (...) {
        close(fd);
        throw;
    }
    close(fd);
    return written;
}

// The named way: a hidden temporary file in the folder, linked to the first free name, or, on
// file systems without hard links, the name created exclusively and written.
std::string writeThroughNamedTemp(const std::string& folder, const std::string& fileName,
                                  std::span<const uint8_t> data) {
    TempFile temp(folder);
    writeAll(temp.fd(), data, temp.path());
    bool linksWork = true;
    for (int n = 0; n <= kMaxNameNumber; ++n) {
        const std::string candidate = candidatePath(folder, fileName, n);
        if (linksWork) {
            if (link(temp.path().c_str(), candidate.c_str()) == 0) return candidate;
            if (errno == EEXIST) continue;
            if (errno != EPERM && errno != EOPNOTSUPP && errno != EXDEV && errno != EMLINK) {
                throw std::runtime_error(osError("Cannot create file", candidate, errno));
            }
            linksWork = false;
        }
        if (exists(candidate)) continue;
        if (writeExclusive(candidate, data)) return candidate;
    }
    noFreeName(folder, fileName);
}

}  // namespace

std::string writeUniqueFile(const std::string& folder, const std::string& fileName,
                            std::span<const uint8_t> data) {
    if (auto written = writeUnnamed(folder, fileName, data)) return *written;
    return writeThroughNamedTemp(folder, fileName, data);
}

}  // namespace pelmora
