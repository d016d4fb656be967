#include "platform/app_data_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace tavrin::platform {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

[[noreturn]] void fail(const std::string& what, const fs::path& path, int error) {
    throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

class Folder {
  public:
    explicit Folder(int fd) : fd_(fd) {}
    ~Folder() {
        if (fd_ >= 0) ::close(fd_);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    Folder(Folder&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Folder& operator=(Folder&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    int fd() const { return fd_; }

  private:
    int fd_;
};

}  // namespace

std::optional<fs::path> userAppDataFolder() {
    if (auto config = environment("XDG_CONFIG_HOME")) return fs::path(*config);
    if (auto home = environment("HOME")) return fs::path(*home) / ".config";
    return std::nullopt;
}

fs::path systemTempFolder() {
    return fs::temp_directory_path();
}

void ensurePrivateFolder(const fs::path& base, const std::vector<std::string>& levels) {
    Folder folder(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd() < 0) fail("cannot open the folder", base, errno);
    fs::path path = base;
    for (const auto& level : levels) {
        path /= level;
        if (::mkdirat(folder.fd(), level.c_str(), 0700) != 0 && errno != EEXIST) {
            fail("cannot create the folder", path, errno);
        }
        Folder next(
            ::openat(folder.fd(), level.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.fd() < 0) {
            // ELOOP or ENOTDIR: a link or a file stands where the folder should be.
            fail("not a private folder", path, errno == ELOOP ? ENOTDIR : errno);
        }
        struct stat info {};
        if (::fstat(next.fd(), &info) != 0) fail("cannot inspect the folder", path, errno);
        if (info.st_uid != ::geteuid()) fail("the folder belongs to another user", path, EACCES);
        if ((info.st_mode & 077) != 0 && ::fchmod(next.fd(), 0700) != 0) {
            fail("cannot make the folder private", path, errno);
        }
        folder = std::move(next);
    }
}

}  // namespace tavrin::platform
