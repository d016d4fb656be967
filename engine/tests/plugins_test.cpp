// The Linux plug-ins' native parts on Qt, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QQuickWindow>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include "engine/file_selection_plugin.h"
#include "engine/screen_information_plugin.h"
#include "engine/window_management_plugin.h"
#include "engine_plugins.h"
#include "file_dialog_placement.h"

namespace engine {
namespace {

// Runs the plug-in's register function on the registrar and returns what it installed, as T. The
// registrar owns the plug-in, so the reference is good only while the registrar lives.
template <class T>
T& registered(PluginRegistrar& registrar, EnginePluginRegisterFunction registerWith) {
    registerWith(registrar.ref());
    auto* plugin = dynamic_cast<T*>(registrar.plugin());
    EXPECT_NE(plugin, nullptr);
    return *plugin;
}

// The plug-in's interface does not hand out its dialog, so it is looked up among Qt's top-level
// widgets. Hidden ones are passed over, so a dialog that has ended counts as none and gives null.
QFileDialog* openDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

// openFiles returns while its dialog is still open and answers through the callback. The optional
// tells "not answered yet" from "answered with no files".
TEST(FileSelectionPlugin, OpensOneLabelledFilterForSeveralFiles) {
    PluginRegistrar registrar(kFileSelectionPluginName, nullptr);
    auto& files = registered<FileSelectionPlugin>(registrar, file_selection_plugin_register);
    std::optional<std::vector<std::string>> chosen;
    files.openFiles({{{"Images", {"jpg", "jpeg", "png", "webp", "bmp", "gif", "tif", "tiff"}},
                      {"All files", {"*"}}},
                     {},
                     {}},
                    [&](std::vector<std::string> paths) { chosen = std::move(paths); });
    QFileDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    // Extensions of one group share one filter, "jpg" becoming "*.jpg", while a lone "*" stays "*"
    // rather than "*.*".
    EXPECT_EQ(dialog->nameFilters(),
              (QStringList{"Images (*.jpg *.jpeg *.png *.webp *.bmp *.gif *.tif *.tiff)",
                           "All files (*)"}));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    // The answer must arrive within reject() itself, as no events are processed before the check.
    dialog->reject();
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(chosen->empty());
}

TEST(FileSelectionPlugin, ChoosesAFolderOrNothing) {
    PluginRegistrar registrar(kFileSelectionPluginName, nullptr);
    auto& files = registered<FileSelectionPlugin>(registrar, file_selection_plugin_register);
    QTemporaryDir folder;
    // The outer optional says whether an answer came, the inner one whether it names a folder.
    std::optional<std::optional<std::string>> chosen;
    files.chooseFolder({{}, folder.path().toStdString(), {}},
                       [&](std::optional<std::string> path) { chosen = std::move(path); });
    QFileDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    dialog->selectFile(folder.path());
    // accept() is protected in QFileDialog, but as a slot it can be called by name.
    QMetaObject::invokeMethod(dialog, "accept");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, folder.path().toStdString());

    // Without the reset the first answer would satisfy the check on the second request.
    chosen.reset();
    files.chooseFolder({}, [&](std::optional<std::string> path) { chosen = std::move(path); });
    ASSERT_NE(openDialog(), nullptr);
    openDialog()->reject();
    ASSERT_TRUE(chosen);
    EXPECT_FALSE(*chosen);
}

// Without a folder from the caller a dialog opens in the user's pictures, else at home; and it
// ends, answering "nothing", when the engine's window goes.
TEST(FileSelectionPlugin, StartsInPicturesAndEndsWithTheWindow) {
    // Declared before the registrar, which keeps a pointer to it, so that the view is destroyed
    // after it.
    QQuickWindow view;
    view.show();
    PluginRegistrar registrar(kFileSelectionPluginName, &view);
    auto& files = registered<FileSelectionPlugin>(registrar, file_selection_plugin_register);
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // Qt may name a pictures folder that does not exist, hence the test for it before falling back
    // to home.
    const QString expected = QDir(pictures).exists() ? pictures : QDir::homePath();

    std::optional<std::vector<std::string>> chosen;
    files.openFiles({{{"Images", {"png"}}}, {}, {}},
                    [&](std::vector<std::string> paths) { chosen = std::move(paths); });
    QFileDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    // Canonical paths make two spellings of one folder, such as through a symbolic link, compare
    // equal.
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(expected).canonicalPath());
    // Rules out a dialog left in the working directory; the test therefore has to be started from
    // some other folder than the expected one.
    EXPECT_NE(QDir(dialog->directory()).canonicalPath(), QDir::current().canonicalPath());

    view.close();
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(chosen->empty());
    EXPECT_EQ(openDialog(), nullptr);
}

// Counts them all, where openDialog stops at the first and could not show that a second one had
// opened.
int visibleDialogs() {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QFileDialog*>(widget) && widget->isVisible()) ++count;
    }
    return count;
}

// Runs a real event loop for the given time, so that queued calls and short timers due within it
// are delivered too.
void processEventsFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Modal to the engine's window (its transient child, so that it stays above it and blocks it
// alone) and within the screen.
TEST(FileSelectionPlugin, IsWindowModalToTheView) {
    QQuickWindow view;
    view.resize(400, 300);
    view.show();
    PluginRegistrar registrar(kFileSelectionPluginName, &view);
    auto& files = registered<FileSelectionPlugin>(registrar, file_selection_plugin_register);
    files.chooseFolder({}, [](std::optional<std::string>) {});
    QFileDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    // A widget has a window handle only once its native window exists, so this comes before asking
    // for the transient parent.
    ASSERT_NE(dialog->windowHandle(), nullptr);
    EXPECT_EQ(dialog->windowHandle()->transientParent(), &view);
    // frameGeometry includes the title bar and borders, so those must fit on the screen as well.
    EXPECT_TRUE(view.screen()->availableGeometry().contains(dialog->frameGeometry()));
    dialog->reject();
}

// A second request while a dialog is open gets nothing and opens no second dialog; the next
// dialog opens in the folder where the last one ended, cancelled or not.
TEST(FileSelectionPlugin, OpensOneAtATimeWhereTheLastEnded) {
    PluginRegistrar registrar(kFileSelectionPluginName, nullptr);
    auto& files = registered<FileSelectionPlugin>(registrar, file_selection_plugin_register);
    QTemporaryDir folder;
    std::optional<std::vector<std::string>> first;
    files.openFiles({{{"Images", {"png"}}}, {}, {}},
                    [&](std::vector<std::string> paths) { first = std::move(paths); });
    QFileDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    // Plays the user browsing elsewhere; this dialog is cancelled below, yet its folder must be
    // remembered.
    dialog->setDirectory(folder.path());

    std::optional<std::optional<std::string>> second;
    files.chooseFolder({}, [&](std::optional<std::string> path) { second = std::move(path); });
    // The refusal may come through the event loop, so it is given time before the check.
    processEventsFor(50);
    ASSERT_TRUE(second);
    EXPECT_FALSE(*second);
    EXPECT_EQ(visibleDialogs(), 1);
    // Refusing the second request must leave the first one open and unanswered.
    EXPECT_FALSE(first);

    dialog->reject();
    ASSERT_TRUE(first);
    // Both kinds of dialog must start in the remembered folder, although it was left by a dialog
    // for files.
    for (const bool images : {true, false}) {
        if (images) {
            files.openFiles({{{"Images", {"png"}}}, {}, {}}, [](std::vector<std::string>) {});
        } else {
            files.chooseFolder({}, [](std::optional<std::string>) {});
        }
        dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(folder.path()).canonicalPath());
        dialog->reject();
        processEventsFor(10);
    }
}

// Checks the arithmetic alone, without opening a window. With the frame's margins a 960x600 dialog
// takes 964x630. In the first case the owner spans x 100 to 1199, whose QRect centre is 649, and
// 649 - 482 = 167; likewise 429 - 315 = 114 for y.
TEST(FileDialogPlacement, CentresOnTheWindowWithinTheScreen) {
    const QMargins frame(2, 28, 2, 2);
    // The expected point is the outer corner of the frame, while the expected size is that of the
    // dialog without it.
    struct Case {
        const char* what;
        QRect owner;
        QRect available;
        DialogPlacement expected;
    };
    // In the corner case centring would give x 607, but 1280 - 964 allows at most 316, and 1024 -
    // 630 gives 394 for y. On the 800x600 screen the frame leaves 800 - 4 = 796 by 600 - 30 = 570.
    const Case cases[] = {
        {"centred", {100, 50, 1100, 760}, {0, 0, 1280, 1024}, {{167, 114}, {960, 600}}},
        {"a panel left and top", {64, 32, 1100, 760}, {64, 32, 1216, 992}, {{131, 96}, {960, 600}}},
        {"moved in from the corner",
         {900, 600, 380, 400},
         {0, 0, 1280, 1024},
         {{316, 394}, {960, 600}}},
        {"cut to a small screen", {0, 0, 680, 480}, {0, 0, 800, 600}, {{0, 0}, {796, 570}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(placeDialog(c.owner, c.available, kFileDialogSize, frame), c.expected) << c.what;
    }
}

TEST(WindowManagementPlugin, AppliesOptionsToTheView) {
    QQuickWindow view;
    PluginRegistrar registrar(kWindowManagementPluginName, &view);
    auto& window = registered<WindowManagementPlugin>(registrar, window_management_plugin_register);
    window.ensureInitialized();
    window.waitUntilReadyToShow();
    window.setSize({1100, 760});
    window.setMinimumSize({680, 480});
    window.setTitle("Pelmora");
    window.setBackgroundColor(0);
    // Fractions are cut off, not rounded: 89.5 gives 89 and 131.5 gives 131.
    window.setPosition({89.5, 131.5});
    EXPECT_EQ(view.size(), QSize(1100, 760));
    EXPECT_EQ(window.getSize(), (Extent{1100, 760}));
    EXPECT_EQ(view.minimumSize(), QSize(680, 480));
    EXPECT_EQ(view.title(), QStringLiteral("Pelmora"));
    EXPECT_EQ(view.color().alpha(), 0);
    EXPECT_EQ(view.position(), QPoint(89, 131));
    EXPECT_FALSE(window.isFullScreen());
    EXPECT_FALSE(window.isMaximized());
    // Shown last, so the checks above prove that the options take hold on a window still hidden.
    window.show();
    EXPECT_TRUE(view.isVisible());
}

// Registering without a view works; the error comes only when the plug-in is first asked to use
// the window.
TEST(WindowManagementPlugin, FailsWithoutAView) {
    PluginRegistrar registrar(kWindowManagementPluginName, nullptr);
    auto& window = registered<WindowManagementPlugin>(registrar, window_management_plugin_register);
    EXPECT_THROW(window.ensureInitialized(), PluginError);
}

TEST(ScreenInformationPlugin, ListsThePrimaryScreenAmongAll) {
    PluginRegistrar registrar(kScreenInformationPluginName, nullptr);
    auto& screens =
        registered<ScreenInformationPlugin>(registrar, screen_information_plugin_register);
    const Display primary = screens.primaryDisplay();
    const auto all = screens.allDisplays();
    ASSERT_FALSE(all.empty());
    // The order is part of what callers get: the primary screen comes first.
    EXPECT_EQ(all.front().id, primary.id);
    EXPECT_GT(primary.size.width, 0);
    ASSERT_TRUE(primary.visibleSize);
    EXPECT_LE(primary.visibleSize->width, primary.size.width);
}

}  // namespace
}  // namespace engine

// Qt reads the platform name while the QApplication is constructed, so it is set before that, and
// a value from the environment wins. The application has to exist before the tests, which create
// windows and widgets, and outlive them.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
