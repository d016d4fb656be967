#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "logic/compress/path_names.h"
#include "logic/compress/unique_out_path.h"
#include "syscall_filter.h"

namespace fs = std::filesystem;

namespace pelmora {
namespace {

TEST(PathNames, OutputNames) {
    const struct {
        const char* input;
        const char* output;
    } cases[] = {
        {"/a/archive.tar.png", "archive.tar.jpg"},
        {"/a/.png", ".png.jpg"},
        {"/a/scan", "scan.jpg"},
        {"/a/Photo.JPG", "Photo.jpg"},
        {"C:\\pics\\x.webp", "x.jpg"},
        {"/a/b/", "b.jpg"},
        {"/a/..", "...jpg"},
        {"/a/name.", "name.jpg"},
    };
    for (const auto& c : cases) EXPECT_EQ(outputFileName(c.input), c.output) << c.input;
}

TEST(PathNames, FoldersAndJoins) {
    EXPECT_EQ(folderOf("/a/b/x.png"), "/a/b");
    EXPECT_EQ(folderOf("/x.png"), "/");
    EXPECT_EQ(folderOf("x.png"), ".");
    EXPECT_EQ(folderOf("C:\\x.png"), "C:\\");
    EXPECT_EQ(folderOf("C:\\a\\x.png"), "C:\\a");
    EXPECT_EQ(joinPath("/a", "x.jpg"), "/a/x.jpg");
    EXPECT_EQ(joinPath("/a/", "x.jpg"), "/a/x.jpg");
}

class OutPathTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("pelmora-out-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }
    void touch(const std::string& name, const std::string& content = "x") {
        std::ofstream(dir / name) << content;
    }
    std::string contentOf(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Files in the folder, so that tests can see that no temporary file is left.
    size_t fileCount() const {
        return static_cast<size_t>(std::distance(fs::directory_iterator(dir), {}));
    }
    fs::path dir;
};

TEST_F(OutPathTest, TakesTheNextFreeNumber) {
    const std::string folder = dir.string();
    EXPECT_EQ(uniqueOutPath(folder, "photo.jpg"), folder + "/photo.jpg");
    touch("photo.jpg");
    touch("photo-1.jpg");
    touch("photo-3.jpg");
    EXPECT_EQ(uniqueOutPath(folder, "photo.jpg"), folder + "/photo-2.jpg");

    const std::vector<uint8_t> data = {1, 2, 3};
    const auto written = writeUniqueFile(folder, "photo.jpg", data);
    EXPECT_EQ(written, folder + "/photo-2.jpg");
    EXPECT_EQ(fs::file_size(written), 3u);
    // Existing files keep their contents.
    std::ifstream in(dir / "photo.jpg");
    std::string content;
    in >> content;
    EXPECT_EQ(content, "x");
    EXPECT_EQ(fileCount(), 4u);
    struct stat st;
    ASSERT_EQ(stat(written.c_str(), &st), 0);
    EXPECT_NE(st.st_mode & S_IRGRP, 0u) << "output should not stay owner-only";
}

TEST_F(OutPathTest, AllNamesTakenFailsWithoutWriting) {
    const std::string folder = dir.string();
    touch("scan.jpg");
    for (int i = 1; i <= kMaxNameNumber; ++i) touch("scan-" + std::to_string(i) + ".jpg");
    EXPECT_THROW(uniqueOutPath(folder, "scan.jpg"), std::runtime_error);
    const std::vector<uint8_t> data(10, 7);
    try {
        writeUniqueFile(folder, "scan.jpg", data);
        FAIL() << "expected a failure";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("No free file name"), std::string::npos);
    }
    EXPECT_EQ(fileCount(), static_cast<size_t>(kMaxNameNumber + 1));
}

TEST_F(OutPathTest, UnwritableFolderLeavesNothing) {
    if (geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    const std::vector<uint8_t> data(10, 7);
    EXPECT_THROW(writeUniqueFile(dir.string(), "a.jpg", data), std::runtime_error);
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_EQ(fileCount(), 0u);
}

TEST_F(OutPathTest, MissingFolderFails) {
    const std::vector<uint8_t> data(10, 7);
    EXPECT_THROW(writeUniqueFile((dir / "nope").string(), "a.jpg", data), std::runtime_error);
}

// The calls that a file system without unnamed files or without hard links refuses: an open with
// O_TMPFILE, and link/linkat.
test::SyscallRule refuseUnnamedFiles(int err) {
    return {SYS_openat, test::failWith(err), 2, static_cast<uint32_t>(O_TMPFILE & ~O_DIRECTORY)};
}
std::vector<test::SyscallRule> linkRules(uint32_t action) {
    std::vector<test::SyscallRule> rules{{SYS_linkat, action}};
#ifdef SYS_link
    rules.push_back({SYS_link, action});
#endif
    return rules;
}

// Whether this kernel takes a filter on a thread's calls (on a thread that then ends).
bool filtersWork() {
    bool works = false;
    std::thread([&] { works = test::filterThisThread({}); }).join();
    return works;
}

// The output is whole, under the next free name, next to nothing else, and never over an
// existing file, whichever of the two ways writes it: an unnamed file named by a link where the
// file system allows it, else a named temporary file (and, without hard links, the name created
// exclusively).
TEST_F(OutPathTest, WritesWhetherUnnamedFilesAndLinksWorkOrNot) {
    if (!filtersWork()) GTEST_SKIP() << "this kernel takes no system call filter (seccomp)";
    std::vector<test::SyscallRule> bothRefused = linkRules(test::failWith(EPERM));
    bothRefused.push_back(refuseUnnamedFiles(EOPNOTSUPP));
    const struct {
        const char* name;
        std::vector<test::SyscallRule> rules;
    } cases[] = {
        {"both work", {}},
        {"no unnamed files on this file system", {refuseUnnamedFiles(EOPNOTSUPP)}},
        {"no unnamed files in this kernel", {refuseUnnamedFiles(EISDIR)}},
        {"no hard links", linkRules(test::failWith(EPERM))},
        {"neither", bothRefused},
    };
    const std::string folder = dir.string();
    const std::vector<uint8_t> data = {0xFF, 0xD8, 0, 1, 2, 0xFF, 0xD9};
    for (const auto& c : cases) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        touch("photo.jpg");
        std::string written;
        std::exception_ptr failure;
        std::thread([&] {
            try {
                if (!test::filterThisThread(c.rules)) throw std::runtime_error("no filter");
                written = writeUniqueFile(folder, "photo.jpg", data);
            } catch (...) {
                failure = std::current_exception();
            }
        }).join();
        ASSERT_FALSE(failure) << c.name;
        EXPECT_EQ(written, folder + "/photo-1.jpg") << c.name;
        EXPECT_EQ(contentOf(written), std::string(data.begin(), data.end())) << c.name;
        EXPECT_EQ(contentOf(folder + "/photo.jpg"), "x") << c.name;
        EXPECT_EQ(fileCount(), 2u) << c.name;
        struct stat st;
        ASSERT_EQ(stat(written.c_str(), &st), 0);
        EXPECT_NE(st.st_mode & S_IRGRP, 0u) << c.name << ": output should not stay owner-only";
    }
}

// Whether the folder's file system holds unnamed files (O_TMPFILE).
bool holdsUnnamedFiles(const fs::path& folder) {
    const int probe = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (probe < 0) return false;
    close(probe);
    return true;
}

// A full disk while the unnamed file is written names the file it would have become, not the
// folder, and leaves nothing behind.
TEST_F(OutPathTest, FullDiskNamesTheFile) {
    if (!filtersWork()) GTEST_SKIP() << "this kernel takes no system call filter (seccomp)";
    if (!holdsUnnamedFiles(dir)) GTEST_SKIP() << "the test folder holds no unnamed files";
    touch("photo.jpg");
    const std::string folder = dir.string();
    const std::vector<uint8_t> data(5000, 7);
    std::string message;
    std::thread([&] {
        try {
            // Only writes of 4 KB and more fail: the sanitizers probe memory with small writes
            // of their own, which must still work.
            const test::SyscallRule fullDisk{SYS_write, test::failWith(ENOSPC), 2, ~0xFFFu};
            if (!test::filterThisThread({fullDisk})) {
                throw std::runtime_error("no filter");
            }
            writeUniqueFile(folder, "photo.jpg", data);
        } catch (const std::runtime_error& e) {
            message = e.what();
        }
    }).join();
    EXPECT_EQ(message, "Cannot write to file, path = '" + folder + "/photo-1.jpg' (OS Error: " +
                           std::strerror(ENOSPC) + ", errno = " + std::to_string(ENOSPC) + ")");
    EXPECT_EQ(fileCount(), 1u);
}

// A bare name with no folder goes to the current folder, the unnamed way as any other folder
// does (the named way is refused here, so only that way can write it).
TEST_F(OutPathTest, NoFolderIsTheCurrentFolder) {
    if (!filtersWork()) GTEST_SKIP() << "this kernel takes no system call filter (seccomp)";
    if (!holdsUnnamedFiles(dir)) GTEST_SKIP() << "the test folder holds no unnamed files";
    touch("photo.jpg");
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    const std::vector<uint8_t> data = {0xFF, 0xD8, 0, 1, 2, 0xFF, 0xD9};
    std::string written;
    std::string failure;
    std::thread([&] {
        try {
            // The named way's temporary file is created exclusively.
            const test::SyscallRule refuseNamedFiles{SYS_openat, test::failWith(EACCES), 2,
                                                     static_cast<uint32_t>(O_EXCL)};
            if (!test::filterThisThread({refuseNamedFiles})) throw std::runtime_error("no filter");
            written = writeUniqueFile("", "photo.jpg", data);
        } catch (const std::runtime_error& e) {
            failure = e.what();
        }
    }).join();
    fs::current_path(before);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(written, "photo-1.jpg");
    EXPECT_EQ(contentOf((dir / "photo-1.jpg").string()), std::string(data.begin(), data.end()));
    EXPECT_EQ(fileCount(), 2u);
}

// A process killed after the bytes are written and before they get their name leaves nothing
// in the output folder.
TEST_F(OutPathTest, KilledBeforeNamingLeavesNothing) {
    if (!filtersWork()) GTEST_SKIP() << "this kernel takes no system call filter (seccomp)";
    if (!holdsUnnamedFiles(dir)) GTEST_SKIP() << "the test folder holds no unnamed files";
    touch("photo.jpg");
    const std::vector<uint8_t> data(5000, 7);
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            if (!test::filterThisThread(linkRules(test::kKillProcess))) std::_Exit(2);
            writeUniqueFile(dir.string(), "photo.jpg", data);
            std::_Exit(3);
        },
        ::testing::KilledBySignal(SIGSYS), "");
    EXPECT_EQ(fileCount(), 1u);
    EXPECT_EQ(contentOf((dir / "photo.jpg").string()), "x");
}

}  // namespace
}  // namespace pelmora
