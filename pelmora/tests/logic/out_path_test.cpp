#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "logic/compress/path_names.h"
#include "logic/compress/unique_out_path.h"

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

}  // namespace
}  // namespace pelmora
