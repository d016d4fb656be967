/*
 * Finds the base folders for the program's data and creates private folders below a base. The
 * creation walks down one level at a time and holds an open descriptor of the current folder, so
 * each step works relative to a folder already checked rather than on a path looked up anew.
 */
#include "platform/app_data_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "platform/file_descriptor.h"

namespace tavrin::platform {

namespace fs = std::filesystem;

namespace {

// A variable set to an empty text counts as unset, so an empty XDG_CONFIG_HOME falls through to
// HOME.
std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

[[noreturn]] void fail(const std::string& what, const fs::path& path, int error) {
    throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

}  // namespace

std::optional<fs::path> userAppDataFolder() {
    if (auto config = environment("XDG_CONFIG_HOME")) return fs::path(*config);
    if (auto home = environment("HOME")) return fs::path(*home) / ".config";
    return std::nullopt;
}

fs::path systemTempFolder() {
    return fs::temp_directory_path();
}

// Each level must be one plain name, since O_NOFOLLOW covers just the last part of a path. Levels
// made before a failure stay in place.
void ensurePrivateFolder(const fs::path& base, const std::vector<std::string>& levels) {
    // The base must exist already and may itself be a link; the strict checks start with the first
    // level.
    FileDescriptor folder(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) fail("cannot open the folder", base, errno);
    fs::path path = base;
    for (const auto& level : levels) {
        path /= level;
        // An existing entry is no error here: the open and the checks below decide whether it will
        // do.
        if (::mkdirat(folder.get(), level.c_str(), 0700) != 0 && errno != EEXIST) {
            fail("cannot create the folder", path, errno);
        }
        FileDescriptor next(
            ::openat(folder.get(), level.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.get() < 0) {
            // ELOOP or ENOTDIR: a link or a file stands where the folder should be.
            fail("not a private folder", path, errno == ELOOP ? ENOTDIR : errno);
        }
        // Inspects the open descriptor, not the path, so the folder checked is the one used from
        // here on.
        struct stat info {};
        if (::fstat(next.get(), &info) != 0) fail("cannot inspect the folder", path, errno);
        if (info.st_uid != ::geteuid()) fail("the folder belongs to another user", path, EACCES);
        // Mode 0755 & 077 gives 055, so the rights are cut to 0700; mode 0700 gives 0 and is left
        // alone.
        if ((info.st_mode & 077) != 0 && ::fchmod(next.get(), 0700) != 0) {
            fail("cannot make the folder private", path, errno);
        }
        // The assignment swaps the two descriptors, so next closes the parent folder at the end of
        // this pass.
        folder = std::move(next);
    }
}

}  // namespace tavrin::platform
