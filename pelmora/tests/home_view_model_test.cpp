/*
 * Runs the home screen's model against a real controller, while settings, dialogs and the
 * compression itself are fakes driven by the test. A test acts on the model or the controller,
 * answers a dialog through the callback the fake picker kept, and ends a running file by
 * fulfilling its promise. It then reads the outcome from the model's properties, its rows, the
 * controller's state or the stored settings. Results can travel through the Qt event loop, so
 * events must run before they are checked. Some tests walk the model's meta-object, so that newly
 * added properties are covered too.
 */
#include "ui/home_view/home_view_model.h"

#include <gtest/gtest.h>

#include <QMetaProperty>
#include <QPromise>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "fake_settings.h"

namespace pelmora {
namespace {

using View = HomeViewModel::ResultsView;

// Dialogs answered by the test.
class FakePicker : public FilePicker {
  public:
    // Empty until openImages() is called, then the callback of the latest dialog. Calling it plays
    // the user's answer, and an empty list stands for cancelling.
    std::function<void(std::vector<std::string>)> openDone;
    // The same for the folder dialog, where nullopt stands for cancelling.
    std::function<void(std::optional<std::string>)> folderDone;

    std::vector<std::string> openLabels;

    void openImages(const std::string& imagesLabel, const std::string& allFilesLabel,
                    std::function<void(std::vector<std::string>)> done) override {
        openLabels = {imagesLabel, allFilesLabel};
        openDone = std::move(done);
    }
    void chooseFolder(std::function<void(std::optional<std::string>)> done) override {
        folderDone = std::move(done);
    }
};

// Every source answers with nothing, so the language does not depend on the machine running the
// tests; the expected texts are the English ones until a test sets another locale.
tavrin::TavrinLocaleSources noSources() {
    return {[] { return std::optional<std::string>(); },
            [](const std::string&) { return std::optional<std::string>(); },
            [] { return std::optional<std::string>(); }};
}

// Handling one event may post another, hence several passes. This does not wait for work that has
// yet to post its event.
void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// The screen's model over a real controller whose files finish when the test says.
struct Screen {
    // The application must exist before any object that needs its event loop. The compress
    // function below captures this, so a Screen has to stay where it was constructed.
    Screen() {
        app();
        settings = std::make_shared<FakeSettings>();
        locale = std::make_shared<tavrin::TavrinLocaleController>(settings, "pelmora", noSources());
        controller = std::make_shared<PmrController>(
            *settings, [this](const std::string&, const CompressionSettings&, const std::string&) {
                // The promise stays in the deque to keep the file running until finish() ends it.
                // Destroying an unfinished QPromise would cancel its future.
                pending.emplace_back();
                pending.back().start();
                return pending.back().future();
            });
        picker = std::make_shared<FakePicker>();
        model = std::make_unique<HomeViewModel>(
            controller, std::make_shared<CurrentAppStrings>(locale), picker);
    }
    // Ends the oldest running file with `outcome`.
    void finish(const CompressionOutcome& outcome) {
        // The result has to go in before finish(), because a finished future takes no more
        // results.
        pending.front().addResult(outcome);
        pending.front().finish();
        // Removes the ended promise before events run. A next file started by then is appended at
        // the back, so the front is still the one that ended.
        pending.pop_front();
        settle();
    }

    // Fields are destroyed in reverse order: the model goes first and the settings last, after the
    // controller that was given a reference to them.
    std::shared_ptr<FakeSettings> settings;
    std::shared_ptr<tavrin::TavrinLocaleController> locale;
    std::deque<QPromise<CompressionOutcome>> pending;
    std::shared_ptr<PmrController> controller;
    std::shared_ptr<FakePicker> picker;
    std::unique_ptr<HomeViewModel> model;
};

// Counts every change signal of the model into `changes`.
void countChanges(HomeViewModel& model, int& changes) {
    for (auto signal : {&HomeViewModel::textsChanged, &HomeViewModel::settingsChanged,
                        &HomeViewModel::filesChanged}) {
        QObject::connect(&model, signal, [&changes] { ++changes; });
    }
}

// Whether each control reacts, read through the properties the screen binds to.
std::map<std::string, bool> enabledControls(const HomeViewModel& model) {
    std::map<std::string, bool> enabled;
    const QMetaObject& meta = *model.metaObject();
    // Starting at propertyOffset() leaves out what QObject itself declares. A new property whose
    // name ends in "Enabled" joins the map without a change here, and the comparisons then fail
    // until enabledMap() lists it too.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const std::string name = meta.property(i).name();
        if (name.ends_with("Enabled")) enabled[name] = meta.property(i).read(&model).toBool();
    }
    return enabled;
}

// Builds the expected map. The settings and folder controls are fixed at true because neither the
// list nor a run disables them; only the four list actions vary.
std::map<std::string, bool> enabledMap(bool add, bool clear, bool remove, bool compress) {
    std::map<std::string, bool> map;
    for (const char* name :
         {"mode", "quality", "target", "unit", "maxSide", "chooseFolder", "resetFolder"}) {
        map[std::string(name) + "Enabled"] = true;
    }
    map["addEnabled"] = add;
    map["clearEnabled"] = clear;
    map["removeEnabled"] = remove;
    map["compressEnabled"] = compress;
    return map;
}

TEST(HomeViewModel, EnablesEveryControlByListAndRun) {
    Screen screen;
    HomeViewModel& model = *screen.model;
    // With an empty list, clear and compress are off, but remove stays on: it depends on the run
    // alone.
    EXPECT_EQ(enabledControls(model), enabledMap(true, false, true, false));
    EXPECT_TRUE(model.filesEmpty());
    EXPECT_EQ(model.compressText(), QStringLiteral("Compress 0 images"));

    screen.controller->addFiles({"/p/a.png"});
    EXPECT_EQ(enabledControls(model), enabledMap(true, true, true, true));
    EXPECT_EQ(model.compressText(), QStringLiteral("Compress 1 image"));

    // During a run only the settings and the folder stay open.
    model.compressAll();
    ASSERT_TRUE(screen.controller->state().busy);
    EXPECT_EQ(enabledControls(model), enabledMap(false, false, false, false));
    // A failed file ends the run as well, and it stays in the list, so clear and compress are
    // available again.
    screen.finish(CompressionOutcome::failure("missing"));
    EXPECT_FALSE(screen.controller->state().busy);
    EXPECT_EQ(enabledControls(model), enabledMap(true, true, true, true));
}

// A name the views read from Home that the model lacks would only read as undefined when the
// binding runs: every one must be a property, an invokable or a value of its enumeration.
TEST(HomeViewModel, ViewsReadOnlyNamesTheModelHas) {
    const QMetaObject& meta = HomeViewModel::staticMetaObject;
    std::set<std::string> names;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        names.insert(meta.property(i).name());
    }
    // Methods include the signals and slots of the class, so a view may name those too.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        names.insert(meta.method(i).name().toStdString());
    }
    // An enumeration value is read as Home.Value, without the enumeration's name, so the keys
    // themselves are collected.
    for (int i = meta.enumeratorOffset(); i < meta.enumeratorCount(); ++i) {
        for (int k = 0; k < meta.enumerator(i).keyCount(); ++k) {
            names.insert(meta.enumerator(i).key(k));
        }
    }
    // Captures only the name directly after "Home.": from Home.rows.count it takes "rows". The
    // files are searched as plain text, so a match in a comment counts as well.
    const std::regex read(R"(\bHome\.([A-Za-z_][A-Za-z0-9_]*))");
    int reads = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(PM_QML_SOURCE_DIR)) {
        if (entry.path().extension() != ".qml") continue;
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        // The iterators point into text, which therefore has to be a named variable that outlives
        // the loop.
        for (auto m = std::sregex_iterator(text.begin(), text.end(), read);
             m != std::sregex_iterator(); ++m, ++reads) {
            EXPECT_TRUE(names.count((*m)[1].str()))
                << entry.path().filename() << " reads Home." << (*m)[1].str();
        }
    }
    // Without a lower bound the test would pass having checked nothing, for example if the folder
    // held no views or the views used another name than Home.
    EXPECT_GT(reads, 50);
}

TEST(HomeViewModel, ShowsTheInvitationThenTheProgressThenTheRows) {
    Screen screen;
    HomeViewModel& model = *screen.model;
    EXPECT_EQ(model.resultsView(), View::Empty);
    EXPECT_EQ(model.idleTitle(), QStringLiteral("Smaller photos, same look"));

    screen.controller->addFiles({"/p/one.png", "/p/two.jpg", "/p/three.gif"});
    EXPECT_EQ(model.resultsView(), View::Results);
    // Files that have not run already show as rows, but there is no saving to report yet, so the
    // header stays hidden.
    EXPECT_FALSE(model.headerVisible());
    EXPECT_EQ(model.rows()->rowCount(), 3);
    EXPECT_EQ(model.rows()->rows()[0].kind, FileRowModel::Kind::Pending);

    model.compressAll();
    const CompressionOutcome outcomes[] = {
        CompressionOutcome::success("/p/one.jpg", 1000, 400, 80, false),
        CompressionOutcome::success("/p/two-1.jpg", 1000, 1500, 80, true),
        CompressionOutcome::failure("ImageException: broken"),
    };
    // Round 0 checks the state before any file has ended, and rounds 1 and 2 check it after each
    // one, with a progress of 1/3 and 2/3. Round 3 ends the last file and skips the progress
    // checks, since the run is then over.
    for (int done = 0; done <= 3; ++done) {
        if (done > 0) screen.finish(outcomes[done - 1]);
        if (done < 3) {
            EXPECT_EQ(model.resultsView(), View::Progress) << done;
            EXPECT_EQ(model.progressText(), QStringLiteral("done %1 of 3").arg(done));
            EXPECT_DOUBLE_EQ(model.progressValue(), done / 3.0);
            EXPECT_FALSE(model.progressIndeterminate());
        }
    }
    EXPECT_EQ(model.resultsView(), View::Results);
    // The failed file has no sizes and counts on neither side of the total.
    EXPECT_TRUE(model.headerVisible());
    // (2000 - 1900) / 2000 = 5 %.
    EXPECT_EQ(model.headerText(), QStringLiteral("Total saved: 5%"));
    const auto& rows = model.rows()->rows();
    ASSERT_EQ(rows.size(), 3u);
    // The first row saves (1000 - 400) / 1000 = 60 %. The second grew, so its saving is negative:
    // (1000 - 1500) / 1000 = -50 %, and the true flag of its outcome adds the last part of the
    // status. Output names come without their folder, and a failure has none. The no-break spaces
    // keep a number and its unit on one line.
    const struct {
        const char* name;
        FileRowModel::Kind kind;
        QString status;
        const char* outputName;
    } expected[] = {
        {"one.png", FileRowModel::Kind::Success,
         QStringLiteral("1000\u00A0B \u2192 400\u00A0B \u00B7 saved 60% \u00B7 quality 80"),
         "one.jpg"},
        {"two.jpg", FileRowModel::Kind::Success,
         QStringLiteral("1000\u00A0B \u2192 1\u00A0KB \u00B7 saved -50% \u00B7 quality 80 \u00B7 "
                        "target not reached"),
         "two-1.jpg"},
        {"three.gif", FileRowModel::Kind::Failure, QStringLiteral("Failed"), ""},
    };
    for (int i = 0; i < 3; ++i) {
        const FileRowModel::Row& row = rows[static_cast<size_t>(i)];
        EXPECT_EQ(row.name, QString::fromUtf8(expected[i].name)) << i;
        EXPECT_EQ(row.kind, expected[i].kind) << i;
        EXPECT_EQ(row.status, expected[i].status) << i;
        EXPECT_EQ(row.outputName, QString::fromUtf8(expected[i].outputName)) << i;
    }

    // Cleared after the run: the invitation again.
    model.clearFiles();
    EXPECT_EQ(model.resultsView(), View::Empty);
}

// The lists are updated row by row, so a view keeps its place: a setting changes no row, a
// finished file changes its own row, adding and removing touch only those rows.
TEST(HomeViewModel, RowsChangeOneByOne) {
    Screen screen;
    HomeViewModel& model = *screen.model;
    FileRowModel& rows = *model.rows();
    std::vector<std::string> events;
    QObject::connect(&rows, &QAbstractItemModel::modelReset, [&] { events.push_back("reset"); });
    QObject::connect(&rows, &QAbstractItemModel::rowsInserted, [&](auto&, int first, int last) {
        events.push_back("insert " + std::to_string(first) + "-" + std::to_string(last));
    });
    QObject::connect(&rows, &QAbstractItemModel::rowsRemoved, [&](auto&, int first, int) {
        events.push_back("remove " + std::to_string(first));
    });
    // Only the first row of a range is logged, so one signal covering rows 0 to 2 would read as
    // "change 0" and fail the comparison below.
    QObject::connect(&rows, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex&) {
                         events.push_back("change " + std::to_string(from.row()));
                     });

    screen.controller->addFiles({"/p/a.png", "/p/b.png"});
    screen.controller->addFiles({"/p/c.png"});
    // Two files added in one call still arrive as two inserts of one row each.
    EXPECT_EQ(events, (std::vector<std::string>{"insert 0-0", "insert 1-1", "insert 2-2"}));
    events.clear();
    model.setQuality(50);
    model.selectMode(1);
    EXPECT_TRUE(events.empty());

    model.compressAll();
    screen.finish(CompressionOutcome::failure("missing"));
    screen.finish(CompressionOutcome::failure("missing"));
    screen.finish(CompressionOutcome::failure("unsupported"));
    // The log was last cleared before the settings changed, so exactly three entries also show
    // that starting the run touches no row.
    EXPECT_EQ(events, (std::vector<std::string>{"change 0", "change 1", "change 2"}));
    // The "unsupported" error has a status text of its own. The value is read through data() and
    // its role, the way a view gets it.
    EXPECT_EQ(rows.data(rows.index(2), FileRowModel::StatusRole).toString(),
              QStringLiteral("Unsupported image"));
    EXPECT_EQ(rows.data(rows.index(2), FileRowModel::KindRole).value<FileRowModel::Kind>(),
              FileRowModel::Kind::Failure);
    events.clear();
    model.removeFile(QStringLiteral("/p/b.png"));
    EXPECT_EQ(events, (std::vector<std::string>{"remove 1"}));
    // The row after the removed one moves up: c.png goes from index 2 to 1.
    EXPECT_EQ(rows.rows()[1].name, QStringLiteral("c.png"));
}

TEST(HomeViewModel, TextFieldsReadDigitsAndLeaveClampingToTheController) {
    Screen screen;
    HomeViewModel& model = *screen.model;
    EXPECT_EQ(model.targetText(), QStringLiteral("300"));
    EXPECT_EQ(model.maxSideText(), QString());

    // 5 is below the smallest target in KB, so the controller raises it to 10, and the field shows
    // the stored number, not the typed one.
    model.editTarget(QStringLiteral("5"));
    EXPECT_EQ(screen.controller->state().settings.targetValue, 10);
    EXPECT_EQ(model.targetText(), QStringLiteral("10"));
    // An empty field, or more digits than a number holds, changes nothing.
    model.editTarget(QString());
    model.editTarget(QStringLiteral("99999999999999999999"));
    EXPECT_EQ(screen.controller->state().settings.targetValue, 10);
    // Within 64 bits but beyond the range: clamped.
    model.editTarget(QStringLiteral("9999999999"));
    EXPECT_EQ(screen.controller->state().settings.targetValue, 100000);
    // In MB the smallest target is 1: 2 MB stays 2 MB, and back in KB it is 10 KB.
    model.selectUnit(1);
    model.editTarget(QStringLiteral("2"));
    EXPECT_EQ(model.targetText(), QStringLiteral("2"));
    // Changing the unit keeps the number and does not convert it: 2 MB becomes 2 KB, not 2048 KB,
    // and is then raised to the minimum of 10.
    model.selectUnit(0);
    EXPECT_EQ(model.targetText(), QStringLiteral("10"));

    model.editMaxSide(QStringLiteral("1600"));
    EXPECT_EQ(screen.controller->state().settings.maxDimension, 1600);
    EXPECT_EQ(model.maxSideText(), QStringLiteral("1600"));
    // Here, unlike in the target field, empty text is a value: it stores 0, and 0 is shown as an
    // empty field.
    model.editMaxSide(QString());
    EXPECT_EQ(screen.controller->state().settings.maxDimension, 0);
    EXPECT_EQ(model.maxSideText(), QString());

    // The quality arrives as a fraction and is rounded to the nearest whole number, so 42.6 is
    // stored as 43 while 42.4 gives 42.
    model.setQuality(42.6);
    EXPECT_EQ(screen.controller->state().settings.quality, 43);
    EXPECT_EQ(model.qualityLabel(), QStringLiteral("JPEG quality: 43"));
    EXPECT_EQ(model.roundedQuality(42.4), 42);

    model.selectMode(1);
    model.selectUnit(1);
    EXPECT_FALSE(model.qualityMode());
    EXPECT_EQ(model.modeIndex(), 1);
    EXPECT_EQ(model.unitIndex(), 1);
    // The model works with indexes, but the store holds words. A key that was never written gives
    // nullopt, which would fail the comparison too.
    EXPECT_EQ(screen.settings->getString("pmr.mode"), "target");
    EXPECT_EQ(screen.settings->getString("pmr.unit"), "mb");

    // Leading zeros are accepted, while a sign or a stray letter rejects the whole text instead of
    // reading the digits before it. The last two cases are the largest 64-bit number and the one
    // after it, which must give nothing rather than wrap round.
    for (const auto& [text, value] : std::vector<std::pair<std::string, std::optional<int64_t>>>{
             {"", std::nullopt},
             {"0", 0},
             {"007", 7},
             {"12a", std::nullopt},
             {"-1", std::nullopt},
             {"9223372036854775807", INT64_MAX},
             {"9223372036854775808", std::nullopt}}) {
        EXPECT_EQ(readDecimal(text), value) << text;
    }
}

TEST(HomeViewModel, DialogsAddFilesAndChooseTheFolderAndCancellingChangesNothing) {
    Screen screen;
    HomeViewModel& model = *screen.model;
    int changes = 0;
    countChanges(model, changes);

    model.addFiles();
    ASSERT_TRUE(screen.picker->openDone);
    EXPECT_EQ(screen.picker->openLabels, (std::vector<std::string>{"Images", "All files"}));
    // Cancelling must not raise even a signal, so the count is checked before any file is added.
    screen.picker->openDone({});
    EXPECT_EQ(changes, 0);
    model.addFiles();
    screen.picker->openDone({"/p/B.png", "/p/a.jpg"});
    model.addFiles();
    // Differs from /p/B.png only in case, so it counts as the same file and is not added; the
    // first spelling stays. The list also keeps the order of adding and is not sorted.
    screen.picker->openDone({"/p/b.PNG"});
    EXPECT_EQ(screen.controller->state().files, (std::vector<std::string>{"/p/B.png", "/p/a.jpg"}));
    ASSERT_EQ(model.rows()->rowCount(), 2);
    EXPECT_EQ(model.rows()->rows()[0].name, QStringLiteral("B.png"));
    // Removing, unlike adding, compares the exact path: /p/b.png matches nothing, and both files
    // stay.
    model.removeFile(QStringLiteral("/p/b.png"));
    EXPECT_EQ(screen.controller->state().files.size(), 2u);
    model.removeFile(QStringLiteral("/p/B.png"));
    EXPECT_EQ(screen.controller->state().files, (std::vector<std::string>{"/p/a.jpg"}));

    EXPECT_EQ(model.outDirText(), QStringLiteral("Next to the original"));
    EXPECT_FALSE(model.outDirChosen());
    model.chooseFolder();
    screen.picker->folderDone(std::nullopt);
    EXPECT_FALSE(model.outDirChosen());
    model.chooseFolder();
    screen.picker->folderDone("/out");
    EXPECT_TRUE(model.outDirChosen());
    EXPECT_EQ(model.outDirText(), QStringLiteral("/out"));
    EXPECT_EQ(model.outDirToolTip(), QStringLiteral("/out"));
    model.resetFolder();
    EXPECT_FALSE(model.outDirChosen());
    // The tooltip carries the path of a chosen folder and is empty without one.
    EXPECT_EQ(model.outDirToolTip(), QString());
}

TEST(HomeViewModel, FollowsTheInterfaceLanguage) {
    Screen screen;
    HomeViewModel& model = *screen.model;
    int changes = 0;
    countChanges(model, changes);
    EXPECT_EQ(model.modeLabels(),
              (QStringList{QStringLiteral("Quality"), QStringLiteral("Target size")}));
    screen.locale->set(tavrin::TavrinLocale::ru);
    // Lets any queued notice of the new language reach the model before its texts are read.
    settle();
    EXPECT_GE(changes, 1);
    EXPECT_EQ(model.modeLabels().front(), QStringLiteral("Качество"));
    // Compared with the Russian table itself, so the wording for zero images is left to that
    // table.
    EXPECT_EQ(model.compressText(), QString::fromStdString(appStringsRu().compressButton(0)));
    // The open dialog's filters too.
    model.addFiles();
    // The labels are handed over each time the dialog opens, so one opened after the switch gets
    // the new language.
    EXPECT_EQ(screen.picker->openLabels, (std::vector<std::string>{"Изображения", "Все файлы"}));
}

// A property that changes without its notify signal leaves the screen showing an old value:
// every action here is checked against every property of the model.
TEST(HomeViewModel, EveryChangedPropertyNotifies) {
    Screen screen;
    HomeViewModel& model = *screen.model;
    const QMetaObject& meta = HomeViewModel::staticMetaObject;
    // Keyed by the index that notifySignalIndex() gives as well, so a property can be matched with
    // its own signal and not just with any of the three.
    std::map<int, int> emitted;  // signal index -> count
    for (auto signal : {&HomeViewModel::textsChanged, &HomeViewModel::settingsChanged,
                        &HomeViewModel::filesChanged}) {
        const int index = QMetaMethod::fromSignal(signal).methodIndex();
        QObject::connect(&model, signal, [&emitted, index] { ++emitted[index]; });
    }
    // The actions build on one another and their order matters: the run needs files, the reset
    // needs a chosen folder, and clearing comes after the run has ended. Each must change at least
    // one property, so the values differ from those before, such as quality 50 and later 60.
    const std::vector<std::pair<const char*, std::function<void()>>> actions = {
        {"add files",
         [&] {
             screen.controller->addFiles({"/p/a.png", "/p/b.png"});
         }},
        {"quality", [&] { model.setQuality(50); }},
        {"mode", [&] { model.selectMode(1); }},
        {"unit", [&] { model.selectUnit(1); }},
        {"folder", [&] { screen.controller->setOutDir("/out"); }},
        {"run starts", [&] { model.compressAll(); }},
        {"one file done",
         [&] { screen.finish(CompressionOutcome::success("/p/a.jpg", 1000, 400, 50, false)); }},
        {"setting during the run", [&] { model.setQuality(60); }},
        {"run ends", [&] { screen.finish(CompressionOutcome::failure("missing")); }},
        {"language",
         [&] {
             screen.locale->set(tavrin::TavrinLocale::de);
             settle();
         }},
        {"folder reset", [&] { model.resetFolder(); }},
        {"clear", [&] { model.clearFiles(); }},
    };
    for (const auto& [name, action] : actions) {
        SCOPED_TRACE(name);
        std::vector<QVariant> before;
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
            before.push_back(meta.property(i).read(&model));
        }
        // Cleared just before the action, so signals left from the previous one cannot count for
        // it.
        emitted.clear();
        action();
        int changed = 0;
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
            const QMetaProperty property = meta.property(i);
            // The saved values start at 0 but property indexes start at propertyOffset(), hence
            // the subtraction. An unchanged property is skipped, so a signal raised without a
            // change is allowed.
            if (property.read(&model) == before[static_cast<size_t>(i - meta.propertyOffset())]) {
                continue;
            }
            ++changed;
            // A property declared without a notify signal has index -1, which is never counted, so
            // a change to it fails here.
            EXPECT_GT(emitted[property.notifySignalIndex()], 0) << property.name();
        }
        // Catches an action that did nothing, which would otherwise pass without testing any
        // signal.
        EXPECT_GT(changed, 0);
    }
}

}  // namespace
}  // namespace pelmora
