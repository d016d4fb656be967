/*
 * Runs the settings store against real files: a test makes a temporary folder, lets a store load
 * settings.json from it, changes values and compares what lands on disk. A setter changes the
 * value in memory at once and returns a future for the rewrite, so the tests wait on that future
 * before they read the file. A rewrite goes through settings.json.tmp and then a rename. Some
 * tests pass their own rename function to hold, delay or fail that last step.
 */
#include "services/json_settings_service.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "temp_folder.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::TempFolder;
using testing::writeFile;

TEST(JsonSettingsService, MissingFileGivesEmptyStoreAndFirstSetCreatesIt) {
    TempFolder temp;
    const auto folder = temp / "a/b/pelmora";
    JsonSettingsService store(folder);
    EXPECT_EQ(store.file(), folder + "/settings.json");
    EXPECT_FALSE(store.getString("themeMode"));
    EXPECT_FALSE(fs::exists(store.file()));

    // The rewrite runs apart from the caller, so reading the file without this wait could find it
    // still absent.
    store.setString("themeMode", "dark").waitForFinished();
    // The comparison is byte for byte: two spaces of indent and no line break at the end.
    EXPECT_EQ(readFile(store.file()), "{\n  \"themeMode\": \"dark\"\n}");
    EXPECT_FALSE(fs::exists(folder + "/settings.json.tmp"));
}

struct LoadCase {
    const char* name;
    std::string content;
    std::vector<std::pair<std::string, std::int64_t>> ints;  // expected integer keys
    // Whether the first write must leave the old content in settings.json.bad.
    bool keptAside;
};

TEST(JsonSettingsService, LoadsWhatItCanAndKeepsUnreadableFilesAside) {
    // Only content that fails to parse is kept aside. Empty or blank text and valid JSON that is
    // not an object, such as [], load as an empty store and are simply overwritten. With duplicate
    // keys the last value wins but the first place stays: a, b, a gives a = 3 and then b = 2.
    const LoadCase cases[] = {
        {"empty", "", {}, false},
        {"whitespace", " \n", {}, false},
        {"array", "[]", {}, false},
        {"text", "\"x\"", {}, false},
        {"malformed", "{\"a\": 1,", {}, true},
        {"not json", "locale=de", {}, true},
        {"invalid utf-8", "{\"a\": \"\xff\xfe\"}", {}, true},
        {"byte-order mark", "\xef\xbb\xbf{\"a\": 1}", {{"a", 1}}, false},
        {"duplicate keys", "{\"a\": 1, \"b\": 2, \"a\": 3}", {{"a", 3}, {"b", 2}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        writeFile(temp / "settings.json", c.content);
        JsonSettingsService store(temp.path().string());
        for (const auto& [key, value] : c.ints) EXPECT_EQ(store.getInt(key), value);
        // The malformed case contains a readable "a": 1 before it breaks off, so this also checks
        // that a failed parse leaves no half-loaded values behind.
        if (c.ints.empty()) {
            EXPECT_FALSE(store.getInt("a"));
        }
        // Loading never touches the file.
        EXPECT_EQ(readFile(store.file()), c.content);

        // The old content moves to the .bad file with the first write, not with loading, so both
        // files are checked only after this change.
        store.setInt("z", 1).waitForFinished();
        EXPECT_EQ(fs::exists(temp / "settings.json.bad"), c.keptAside);
        if (c.keptAside) {
            EXPECT_EQ(readFile(temp / "settings.json.bad"), c.content);
        }
        // Loaded keys come first in their order and the new key last: the duplicate case gives a =
        // 3, b = 2, z = 1.
        std::string expected = "{\n";
        for (const auto& [key, value] : c.ints) {
            expected += "  \"" + key + "\": " + std::to_string(value) + ",\n";
        }
        expected += "  \"z\": 1\n}";
        EXPECT_EQ(readFile(store.file()), expected);
    }
}

TEST(JsonSettingsService, KeepsAsideOnlyOnce) {
    TempFolder temp;
    writeFile(temp / "settings.json", "{oops");
    JsonSettingsService store(temp.path().string());
    store.setInt("a", 1).waitForFinished();
    // If the second write kept the file aside again, the store's own {"a": 1} would replace the
    // unreadable text in the .bad file.
    store.setInt("a", 2).waitForFinished();
    EXPECT_EQ(readFile(temp / "settings.json.bad"), "{oops");
    EXPECT_EQ(readFile(store.file()), "{\n  \"a\": 2\n}");
}

// A read gives a value only when the stored type fits and never converts. So 80.0 is no integer
// although it is whole, and "80" is only a text. The limit is the signed 64-bit range: max is 2^63
// - 1 and fits, while huge is 2^64 - 1 and gives nothing instead of wrapping to a negative number.
TEST(JsonSettingsService, TypedReadsTellIntegersRealsAndTexts) {
    TempFolder temp;
    writeFile(temp / "settings.json",
              R"({"i": 80, "neg": -5, "real": 80.0, "digits": "80", "flag": true, "none": null,
                "huge": 18446744073709551615, "max": 9223372036854775807})");
    JsonSettingsService store(temp.path().string());
    EXPECT_EQ(store.getInt("i"), 80);
    EXPECT_EQ(store.getInt("neg"), -5);
    EXPECT_EQ(store.getInt("max"), INT64_MAX);
    EXPECT_FALSE(store.getInt("real"));
    EXPECT_FALSE(store.getInt("digits"));
    EXPECT_FALSE(store.getInt("flag"));
    EXPECT_FALSE(store.getInt("none"));
    EXPECT_FALSE(store.getInt("huge"));
    EXPECT_FALSE(store.getInt("missing"));
    EXPECT_EQ(store.getString("digits"), "80");
    EXPECT_FALSE(store.getString("i"));
    EXPECT_FALSE(store.getString("none"));
}

TEST(JsonSettingsService, KeepsUnknownAndNestedValuesInTheirPlaces) {
    TempFolder temp;
    writeFile(temp / "settings.json",
              R"({"nested": {"list": [1, 2.5, null, true], "empty": {}}, "themeMode": 3,)"
              R"( "real": 80.0, "text": "ü\"\n"})");
    JsonSettingsService store(temp.path().string());
    // Setting an existing key replaces the value in its place even when the type changes, here
    // from the number 3 to a text. New keys go to the end in the order they were set. Waiting for
    // the last future is enough, because rewrites run one after another and each writes the whole
    // store.
    store.setString("themeMode", "light");
    store.setInt("pmr.quality", 80);
    store.setString("locale", "de").waitForFinished();
    // Values the store has no getter for come back unchanged: 80.0 keeps its decimal, the empty
    // object stays on one line and ü is written as itself, not as an escape.
    EXPECT_EQ(readFile(store.file()),
              "{\n"
              "  \"nested\": {\n"
              "    \"list\": [\n"
              "      1,\n"
              "      2.5,\n"
              "      null,\n"
              "      true\n"
              "    ],\n"
              "    \"empty\": {}\n"
              "  },\n"
              "  \"themeMode\": \"light\",\n"
              "  \"real\": 80.0,\n"
              "  \"text\": \"ü\\\"\\n\",\n"
              "  \"pmr.quality\": 80,\n"
              "  \"locale\": \"de\"\n"
              "}");
}

TEST(JsonSettingsService, ReadsSeeAChangeAtOnce) {
    TempFolder temp;
    JsonSettingsService store(temp.path().string());
    auto write = store.setInt("a", 7);
    // The read comes before the wait on purpose: it must not depend on the rewrite having ended.
    EXPECT_EQ(store.getInt("a"), 7);
    write.waitForFinished();
}

// Renames that wait until told to go on, and record what each rewrite wrote.
class GatedRename {
  public:
    // The returned function keeps a pointer to this gate, so the gate must outlive the store that
    // calls it. The test declares the gate first for that reason.
    JsonSettingsService::RenameFile function() {
        return [this](const fs::path& from, const fs::path& to, std::error_code& error) {
            // The temporary file has to be read before the rename, since afterwards nothing is
            // left under that name.
            written.push_back(readFile(from));
            // Only the first rewrite is held. A promise also hands out its future just once, so a
            // second call to get_future would throw.
            if (written.size() == 1) release.get_future().wait();
            fs::rename(from, to, error);
        };
    }
    std::vector<std::string> written;
    std::promise<void> release;
};

TEST(JsonSettingsService, ChainsRewritesAndEachTakesTheValuesWhenItStarts) {
    TempFolder temp;
    GatedRename gate;
    JsonSettingsService store(temp.path().string(), gate.function());
    auto first = store.setInt("a", 1);
    // Wait until the first rewrite is inside its rename.
    while (gate.written.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The first rewrite is held in its rename, so b and c change in memory while their rewrites
    // queue behind it.
    auto second = store.setInt("b", 2);
    auto third = store.setInt("c", 3);
    EXPECT_FALSE(second.isFinished());
    // This has to come before anything that waits for a rewrite, the end of the store included, or
    // the test would hang.
    gate.release.set_value();
    third.waitForFinished();
    EXPECT_TRUE(first.isFinished());
    EXPECT_TRUE(second.isFinished());
    // Each change has its own rewrite; they are not merged, even though the third writes the same
    // text as the second.
    ASSERT_EQ(gate.written.size(), 3u);
    EXPECT_EQ(gate.written[0], "{\n  \"a\": 1\n}");
    // The second started after both later changes were made: it already holds all three.
    EXPECT_EQ(gate.written[1], "{\n  \"a\": 1,\n  \"b\": 2,\n  \"c\": 3\n}");
    EXPECT_EQ(readFile(store.file()), gate.written[1]);
}

TEST(JsonSettingsService, TwoStoresOnOneFileNeverMixTheirWrites) {
    // As two processes of the same tool would: both rewrite the one file through one temporary.
    TempFolder temp;
    JsonSettingsService first(temp.path().string());
    JsonSettingsService second(temp.path().string());
    // Long values make the files large, over 120,000 bytes by the thirtieth key, which gives
    // overlapping writes time to show.
    const std::string padding(4096, 'x');
    // Only the newest future of each store is kept; the earlier rewrites of that store have ended
    // by the time it finishes.
    QFuture<void> last[2];
    for (int i = 0; i < 30; ++i) {
        last[0] = first.setString("first" + std::to_string(i), padding);
        last[1] = second.setString("second" + std::to_string(i), padding);
    }
    last[0].waitForFinished();
    last[1].waitForFinished();
    const auto text = readFile(first.file());
    // A mixture of two writes would most likely not parse, and the exception would fail the test.
    const auto parsed = nlohmann::ordered_json::parse(text);
    ASSERT_TRUE(parsed.is_object());
    // Both stores started empty and neither reads the other's later changes, so the file holds the
    // 30 keys of whichever store renamed last, not 60.
    EXPECT_EQ(parsed.size(), 30u);
    EXPECT_FALSE(fs::exists(temp / "settings.json.tmp"));
}

TEST(JsonSettingsService, CopiesWhenTheRenameFails) {
    TempFolder temp;
    writeFile(temp / "settings.json", R"({"old": 1})");
    int renames = 0;
    JsonSettingsService store(temp.path().string(),
                              [&](const fs::path&, const fs::path&, std::error_code& error) {
                                  ++renames;
                                  error = std::make_error_code(std::errc::device_or_resource_busy);
                              });
    store.setString("locale", "fr").waitForFinished();
    // The rename is tried once and not repeated; the content then reaches the file by copying, and
    // the temporary file is removed.
    EXPECT_EQ(renames, 1);
    EXPECT_EQ(readFile(store.file()), "{\n  \"old\": 1,\n  \"locale\": \"fr\"\n}");
    EXPECT_FALSE(fs::exists(temp / "settings.json.tmp"));
}

TEST(JsonSettingsService, AFailedRewriteFailsItsFutureAndTheNextWritesEverything) {
    TempFolder temp;
    JsonSettingsService store(temp.path().string());
    // A folder where the temporary file should go makes the write fail.
    fs::create_directory(temp / "settings.json.tmp");
    auto failing = store.setInt("a", 1);
    // Waiting rethrows the error of the rewrite in the calling thread. The value stays in memory
    // all the same, which is why the later write of b also brings a to the disk.
    EXPECT_THROW(failing.waitForFinished(), fs::filesystem_error);
    EXPECT_EQ(store.getInt("a"), 1);
    EXPECT_FALSE(fs::exists(store.file()));

    fs::remove(temp / "settings.json.tmp");
    store.setInt("b", 2).waitForFinished();
    EXPECT_EQ(readFile(store.file()), "{\n  \"a\": 1,\n  \"b\": 2\n}");
}

TEST(JsonSettingsService, EndingTheStoreWaitsForTheLastRewrite) {
    TempFolder temp;
    {
        // The slow rename keeps the rewrite running when the store goes out of scope. Its future
        // is dropped, so only the store's destructor can wait for it; otherwise the file would
        // still be missing at the check below.
        JsonSettingsService store(temp.path().string(), [](const fs::path& from, const fs::path& to,
                                                           std::error_code& error) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            fs::rename(from, to, error);
        });
        store.setString("themeMode", "dark");
    }
    EXPECT_EQ(readFile(temp / "settings.json"), "{\n  \"themeMode\": \"dark\"\n}");
}

TEST(JsonSettingsService, FailsWhenTheFolderCannotBeCreated) {
    TempFolder temp;
    writeFile(temp / "file", "x");
    // A regular file stands where a parent folder is needed. The error must come from the
    // constructor, not from the first write.
    EXPECT_THROW(JsonSettingsService(temp / "file/pelmora"), fs::filesystem_error);
}

}  // namespace
}  // namespace tavrin
