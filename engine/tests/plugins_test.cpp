// The Linux plug-ins' native parts on Qt, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include "engine/file_selection_plugin.h"
#include "engine/screen_information_plugin.h"
#include "engine/window_management_plugin.h"
#include "engine_plugins.h"

namespace engine {
namespace {

template <class T>
T& registered(PluginRegistrar& registrar, EnginePluginRegisterFunction registerWith) {
    registerWith(registrar.ref());
    auto* plugin = dynamic_cast<T*>(registrar.plugin());
    EXPECT_NE(plugin, nullptr);
    return *plugin;
}

QFileDialog* openDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

TEST(FileSelectionPlugin, OpensOneLabelledFilterForSeveralFiles) {
    PluginRegistrar registrar(kFileSelectionPluginName, nullptr);
    auto& files = registered<FileSelectionPlugin>(registrar, file_selection_plugin_register);
    std::optional<std::vector<std::string>> chosen;
    files.openFiles(
        {{{"Images", {"jpg", "jpeg", "png", "webp", "bmp", "gif", "tif", "tiff"}}}, {}, {}},
        [&](std::vector<std::string> paths) { chosen = std::move(paths); });
    QFileDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->nameFilters(),
              QStringList{"Images (*.jpg *.jpeg *.png *.webp *.bmp *.gif *.tif *.tiff)"});
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    dialog->reject();
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(chosen->empty());
}

TEST(FileSelectionPlugin, ChoosesAFolderOrNothing) {
    PluginRegistrar registrar(kFileSelectionPluginName, nullptr);
    auto& files = registered<FileSelectionPlugin>(registrar, file_selection_plugin_register);
    QTemporaryDir folder;
    std::optional<std::optional<std::string>> chosen;
    files.chooseFolder({{}, folder.path().toStdString(), {}},
                       [&](std::optional<std::string> path) { chosen = std::move(path); });
    QFileDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    dialog->selectFile(folder.path());
    QMetaObject::invokeMethod(dialog, "accept");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, folder.path().toStdString());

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
    QQuickWindow view;
    view.show();
    PluginRegistrar registrar(kFileSelectionPluginName, &view);
    auto& files = registered<FileSelectionPlugin>(registrar, file_selection_plugin_register);
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QString expected = QDir(pictures).exists() ? pictures : QDir::homePath();

    std::optional<std::vector<std::string>> chosen;
    files.openFiles({{{"Images", {"png"}}}, {}, {}},
                    [&](std::vector<std::string> paths) { chosen = std::move(paths); });
    QFileDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(expected).canonicalPath());
    EXPECT_NE(QDir(dialog->directory()).canonicalPath(), QDir::current().canonicalPath());

    view.close();
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(chosen->empty());
    EXPECT_EQ(openDialog(), nullptr);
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
    window.setPosition({89.5, 131.5});
    EXPECT_EQ(view.size(), QSize(1100, 760));
    EXPECT_EQ(window.getSize(), (Extent{1100, 760}));
    EXPECT_EQ(view.minimumSize(), QSize(680, 480));
    EXPECT_EQ(view.title(), QStringLiteral("Pelmora"));
    EXPECT_EQ(view.color().alpha(), 0);
    EXPECT_EQ(view.position(), QPoint(89, 131));
    EXPECT_FALSE(window.isFullScreen());
    EXPECT_FALSE(window.isMaximized());
    window.show();
    EXPECT_TRUE(view.isVisible());
}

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
    EXPECT_EQ(all.front().id, primary.id);
    EXPECT_GT(primary.size.width, 0);
    ASSERT_TRUE(primary.visibleSize);
    EXPECT_LE(primary.visibleSize->width, primary.size.width);
}

}  // namespace
}  // namespace engine

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
