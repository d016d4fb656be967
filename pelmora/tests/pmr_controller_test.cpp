/*
 * Checks how the controller reads, clamps, publishes and stores its settings, how it keeps the
 * file list, and how a compression run reports its progress. Settings live in a FakeSettings store
 * that also logs its writes, and the compressor is a function handed to the constructor, so no
 * image is touched. Tests of a run let that function call back into the controller, which shows
 * what a change in mid-run does. The states are collected from stateChanged and compared with the
 * final state.
 */
#include "pmr_controller.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPromise>
#include <map>
#include <variant>

#include "fake_settings.h"

namespace pelmora {
namespace {

// Stands in where a test starts no run; it answers at once with a failure, so an unexpected call
// would show as "not run" instead of as a success.
QFuture<CompressionOutcome> noCompress(const std::string&, const CompressionSettings&,
                                       const std::string&) {
    return QtFuture::makeReadyFuture(CompressionOutcome::failure("not run"));
}

// Processes events instead of blocking, so that work queued to this thread can still finish the
// future. There is no time limit: a future that never finishes keeps the loop going.
void waitFor(const QFuture<void>& f) {
    app();
    while (!f.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(PmrController, ReadsSettingsWithDefaultsAndRanges) {
    // A number outside its range is clamped (quality 5 gives 10, 120 gives 95), while a value of
    // the wrong type, such as the string "80" or the double 70.0, leaves the default. Words match
    // by exact case, so "Target" and "MB" also leave the default. The target of 1 << 40 must be
    // clamped before it is narrowed to 32 bits: its low 32 bits are zero, which would end as 10
    // instead of 100000.
    const struct {
        std::map<std::string, std::variant<std::string, int64_t, double>> stored;
        CompressionSettings expected;
    } cases[] = {
        {{}, {}},
        {{{"pmr.quality", int64_t{5}}}, CompressionSettings{}.copyWith({.quality = 10})},
        {{{"pmr.quality", int64_t{120}}}, CompressionSettings{}.copyWith({.quality = 95})},
        {{{"pmr.quality", std::string("80")}}, {}},
        {{{"pmr.quality", 70.0}}, {}},
        {{{"pmr.maxDim", int64_t{-5}}}, {}},
        {{{"pmr.maxDim", int64_t{100000}}},
         CompressionSettings{}.copyWith({.maxDimension = 100000})},
        {{{"pmr.target", int64_t{1}}}, CompressionSettings{}.copyWith({.targetValue = 10})},
        {{{"pmr.target", int64_t{1} << 40}},
         CompressionSettings{}.copyWith({.targetValue = 100000})},
        {{{"pmr.mode", std::string("target")}},
         CompressionSettings{}.copyWith({.mode = CompressionMode::targetSize})},
        {{{"pmr.mode", std::string("Target")}}, {}},
        {{{"pmr.unit", std::string("mb")}}, CompressionSettings{}.copyWith({.unit = SizeUnit::mb})},
        {{{"pmr.unit", std::string("MB")}}, {}},
        // The target's range follows the stored unit: 10 KB at least, so 1 MB at least.
        {{{"pmr.target", int64_t{2}}, {"pmr.unit", std::string("mb")}},
         CompressionSettings{}.copyWith({.targetValue = 2, .unit = SizeUnit::mb})},
        {{{"pmr.target", int64_t{10}}, {"pmr.unit", std::string("mb")}},
         CompressionSettings{}.copyWith({.targetValue = 10, .unit = SizeUnit::mb})},
        {{{"pmr.target", int64_t{0}}, {"pmr.unit", std::string("mb")}},
         CompressionSettings{}.copyWith({.targetValue = 1, .unit = SizeUnit::mb})},
        {{{"pmr.target", int64_t{2}}, {"pmr.unit", std::string("kb")}},
         CompressionSettings{}.copyWith({.targetValue = 10})},
    };
    for (const auto& c : cases) {
        FakeSettings store;
        store.values = c.stored;
        // Whole settings are compared, so a stored key must not disturb the other fields either.
        EXPECT_EQ(PmrController::readSettings(store), c.expected);
    }
}

TEST(PmrController, SettersClampPublishThenPersistAllFive) {
    FakeSettings store;
    PmrController controller(store, noCompress);
    std::vector<CompressionSettings> published;
    // The lambda runs inside the signal, so each entry is the state as it stood at that moment.
    QObject::connect(&controller, &PmrController::stateChanged,
                     [&] { published.push_back(controller.state().settings); });
    controller.setQuality(9);
    EXPECT_EQ(controller.state().settings.quality, 10);
    // One setter writes all five keys, not only its own; the four others appear here with their
    // defaults.
    EXPECT_EQ(store.writes,
              (std::vector<std::string>{"pmr.mode=quality", "pmr.quality=10", "pmr.target=300",
                                        "pmr.unit=kb", "pmr.maxDim=0"}));
    controller.setTargetValue(0);
    EXPECT_EQ(controller.state().settings.targetValue, 10);
    controller.setTargetValue(250000);
    EXPECT_EQ(controller.state().settings.targetValue, 100000);
    // Zero is already the value, yet this call still publishes and writes, as the totals at the
    // end show.
    controller.setMaxDimension(-1);
    EXPECT_EQ(controller.state().settings.maxDimension, 0);
    controller.setMode(CompressionMode::targetSize);
    controller.setUnit(SizeUnit::mb);
    EXPECT_EQ(store.getString("pmr.mode"), "target");
    EXPECT_EQ(store.getString("pmr.unit"), "mb");
    // Six setter calls publish six states and write five keys each: 6 * 5 = 30.
    EXPECT_EQ(published.size(), 6u);
    EXPECT_EQ(store.writes.size(), 30u);
}

// The smallest target is 10 KB in bytes whichever unit is chosen, the largest 100000 units; a
// change of unit brings the number into the new unit's range.
TEST(PmrController, TargetClampFollowsTheUnit) {
    const struct {
        SizeUnit unit;
        int typed;
        int expected;
    } cases[] = {
        {SizeUnit::kb, 0, 10},          {SizeUnit::kb, 9, 10},          {SizeUnit::kb, 10, 10},
        {SizeUnit::kb, 300, 300},       {SizeUnit::kb, 100001, 100000}, {SizeUnit::mb, 0, 1},
        {SizeUnit::mb, 1, 1},           {SizeUnit::mb, 2, 2},           {SizeUnit::mb, 9, 9},
        {SizeUnit::mb, 100000, 100000}, {SizeUnit::mb, 250000, 100000},
    };
    // The unit is set before the number because the clamp uses the unit in force: 0 becomes 10
    // under KB but 1 under MB.
    for (const auto& c : cases) {
        FakeSettings store;
        PmrController controller(store, noCompress);
        controller.setUnit(c.unit);
        controller.setTargetValue(c.typed);
        EXPECT_EQ(controller.state().settings.targetValue, c.expected) << c.typed;
        EXPECT_EQ(store.getInt("pmr.target"), c.expected);
        // Reading the store back must give the same settings, which holds only while the setters
        // and readSettings use the same ranges.
        EXPECT_EQ(PmrController::readSettings(store), controller.state().settings);
    }

    // A change of unit keeps the number and does not convert it. 2 MB turns into 2 KB, which is
    // under the minimum and so becomes 10, and that is stored too; 5000 KB becomes 5000 MB, since
    // 5000 is within both ranges.
    FakeSettings store;
    PmrController controller(store, noCompress);
    controller.setUnit(SizeUnit::mb);
    controller.setTargetValue(2);
    EXPECT_EQ(controller.state().settings.targetBytes(), 2 * 1048576);
    controller.setUnit(SizeUnit::kb);
    EXPECT_EQ(controller.state().settings.targetValue, 10);
    EXPECT_EQ(store.getInt("pmr.target"), 10);
    controller.setTargetValue(5000);
    controller.setUnit(SizeUnit::mb);
    EXPECT_EQ(controller.state().settings.targetValue, 5000);
}

TEST(PmrController, AddAndRemoveRules) {
    FakeSettings store;
    PmrController controller(store, noCompress);
    controller.addFiles({"C:\\a\\x.png"});
    // Duplicates are found without regard to case, both against the list and within one call, and
    // the first spelling stays. Removal is stricter: "B.png" matches nothing, and only the exact
    // "b.png" goes.
    controller.addFiles({"c:\\a\\X.PNG", "b.png", "B.PNG"});
    EXPECT_EQ(controller.state().files, (std::vector<std::string>{"C:\\a\\x.png", "b.png"}));
    controller.removeFile("B.png");
    EXPECT_EQ(controller.state().files.size(), 2u);
    controller.removeFile("b.png");
    EXPECT_EQ(controller.state().files, (std::vector<std::string>{"C:\\a\\x.png"}));
    controller.setOutDir("/out");
    EXPECT_EQ(controller.state().outDir, "/out");
    controller.setOutDir(std::nullopt);
    EXPECT_FALSE(controller.state().outDir.has_value());
    controller.clearFiles();
    EXPECT_TRUE(controller.state().files.empty());
}

TEST(PmrState, SavedFraction) {
    PmrState s;
    EXPECT_EQ(s.savedFraction(), 0);
    // The first file saves 600 bytes and the second grows by 600, so nothing is saved overall. The
    // two pop_back calls take off the failure and then the grown file, which leaves 600 of 1000,
    // or 0.6.
    s.outcomes = {{"a", CompressionOutcome::success("a.jpg", 1000, 400, 80, false)},
                  {"b", CompressionOutcome::success("b.jpg", 1000, 1600, 80, false)},
                  {"c", CompressionOutcome::failure("missing")}};
    EXPECT_EQ(s.savedFraction(), 0);
    s.outcomes.pop_back();
    s.outcomes.pop_back();
    EXPECT_DOUBLE_EQ(s.savedFraction(), 0.6);
    // With failures alone there is no input size to divide by, and the result must be 0.
    s.outcomes = {{"c", CompressionOutcome::failure("unsupported")}};
    EXPECT_EQ(s.savedFraction(), 0);
}

// A run publishes n + 2 states; the folder is read anew per file; a failed worker becomes the
// file's outcome; busy ends false.
TEST(PmrController, RunPublishesProgressAndSurvivesWorkerFailure) {
    app();
    FakeSettings store;
    std::vector<std::string> folders;
    // The compressor needs the controller it is being passed to, so it goes through a pointer that
    // is set after construction and before the run starts.
    PmrController* self = nullptr;
    PmrController controller(
        store, [&](const std::string& path, const CompressionSettings&, const std::string& dir) {
            folders.push_back(dir);
            if (path == "/in/a.png") self->setOutDir("/chosen");  // chosen during the run
            // The error arrives through the future, not as a throw from the call; its what() text
            // must end up as the error of this file's outcome.
            if (path == "/in/b.png") {
                return QtFuture::makeExceptionalFuture<CompressionOutcome>(
                    std::make_exception_ptr(std::runtime_error("worker died")));
            }
            return QtFuture::makeReadyFuture(
                CompressionOutcome::success(dir + "/x.jpg", 100, 50, 80, false));
        });
    self = &controller;
    controller.addFiles({"/in/a.png", "/in/b.png", "/in/c.png"});
    // Three files give 3 + 2 = 5 states, and the setOutDir call made during the run adds the
    // sixth.
    std::vector<PmrState> states;
    QObject::connect(&controller, &PmrController::stateChanged,
                     [&] { states.push_back(controller.state()); });
    waitFor(controller.compressAll());

    // start, a, (outDir change), b, c, end
    ASSERT_EQ(states.size(), 6u);
    EXPECT_TRUE(states.front().busy);
    EXPECT_EQ(states.front().totalCount, 3);
    EXPECT_TRUE(states.front().outcomes.empty());
    // With no folder chosen, a file goes to its own folder, "/in". The first file already had that
    // when "/chosen" was set, so only the two later ones get the new folder.
    EXPECT_EQ(folders, (std::vector<std::string>{"/in", "/chosen", "/chosen"}));
    const PmrState& last = controller.state();
    EXPECT_FALSE(last.busy);
    EXPECT_EQ(last.doneCount, 3);
    ASSERT_EQ(last.outcomes.size(), 3u);
    EXPECT_EQ(last.outcomes[1].second.error, "worker died");
    EXPECT_TRUE(last.outcomes[2].second.ok());

    // A second run while idle works again; an empty list changes nothing.
    controller.clearFiles();
    // Counted after clearFiles, so that a state published by the clearing is not taken for one
    // from the empty run.
    const size_t before = states.size();
    waitFor(controller.compressAll());
    EXPECT_EQ(states.size(), before);
}

// Files removed during a run take their outcomes with them.
TEST(PmrController, RemovalDuringRunDropsOutcomes) {
    app();
    FakeSettings store;
    PmrController* self = nullptr;
    PmrController controller(
        store, [&](const std::string& path, const CompressionSettings&, const std::string&) {
            // The first file's outcome is already recorded when the second file's worker removes
            // it from the list.
            if (path == "/in/b.png") self->removeFile("/in/a.png");
            return QtFuture::makeReadyFuture(
                CompressionOutcome::success("/o/x.jpg", 100, 10, 80, false));
        });
    self = &controller;
    controller.addFiles({"/in/a.png", "/in/b.png"});
    waitFor(controller.compressAll());
    // Both files report the same sizes, so the fraction of 0.9 alone could not tell whose outcome
    // stayed; the count and the path do.
    ASSERT_EQ(controller.state().outcomes.size(), 1u);
    EXPECT_EQ(controller.state().outcomes[0].first, "/in/b.png");
    EXPECT_DOUBLE_EQ(controller.state().savedFraction(), 0.9);
}

}  // namespace
}  // namespace pelmora
