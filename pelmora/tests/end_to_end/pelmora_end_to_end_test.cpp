// The compressor as a user runs it: the engine loads the app library into a real window on a
// virtual X server; the test adds two photographs and a broken file through the file-selection
// plug-in (a scripted one in place of the dialog), compresses them to a target size and reads
// the result rows, the files written and the window's pixels. Then it tries the screen at the
// smallest window sizes and in long languages, opens the real file dialog and closes the
// window while the dialog is open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>

#include "engine/file_selection_plugin.h"
#include "engine/plugin.h"
#include "engine_api.h"
#include "engine_plugins.h"

// Last: Xlib's macros clash with names in the headers above.
#include "virtual_display.h"

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using engine::testing::VirtualDisplay;

const fs::path bundle = PM_BUNDLE_DIR;
const fs::path wallpapers = "/usr/share/wallpapers";

// The dialog the user would fill in: answers every open with the scripted files, later, on the
// UI thread, and remembers what it was asked.
struct ScriptedDialogs {
    std::vector<std::string> files;
    std::vector<engine::FileDialogOptions> asked;
};

class ScriptedFileSelection final : public engine::FileSelectionPlugin {
  public:
    explicit ScriptedFileSelection(std::shared_ptr<ScriptedDialogs> dialogs)
        : dialogs_(std::move(dialogs)) {}

    void openFiles(const engine::FileDialogOptions& options,
                   std::function<void(std::vector<std::string>)> done) override {
        dialogs_->asked.push_back(options);
        QMetaObject::invokeMethod(
            qApp, [done, files = dialogs_->files] { done(files); }, Qt::QueuedConnection);
    }
    void chooseFolder(const engine::FileDialogOptions&,
                      std::function<void(std::optional<std::string>)> done) override {
        QMetaObject::invokeMethod(
            qApp, [done] { done(std::nullopt); }, Qt::QueuedConnection);
    }

  private:
    std::shared_ptr<ScriptedDialogs> dialogs_;
};

void registerScriptedFileSelection(EnginePluginRegistrarRef ref,
                                   std::shared_ptr<ScriptedDialogs> dialogs) {
    engine::PluginRegistrar::from(ref).setPlugin(
        std::make_unique<ScriptedFileSelection>(std::move(dialogs)));
}

// Runs the event loop until `done` holds or `limit` passes.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

void collect(QQuickItem* item, const QString& name, std::vector<QQuickItem*>& found) {
    if (item->objectName() == name) found.push_back(item);
    for (QQuickItem* child : item->childItems()) collect(child, name, found);
}

std::vector<QQuickItem*> itemsNamed(QQuickWindow& window, const QString& name) {
    std::vector<QQuickItem*> found;
    collect(window.contentItem(), name, found);
    return found;
}

// The one visible item of that name, or nullptr.
QQuickItem* visibleItem(QQuickWindow& window, const char* name) {
    for (QQuickItem* item : itemsNamed(window, QString::fromLatin1(name))) {
        if (item->isVisible()) return item;
    }
    return nullptr;
}

// A press and release on the item, at a fraction of its width and half its height.
void click(QQuickWindow& window, QQuickItem& item, double across = 0.5) {
    const QPointF point = item.mapToScene(QPointF(item.width() * across, item.height() / 2));
    QTest::mouseClick(&window, Qt::LeftButton, {}, point.toPoint());
}

QRectF sceneRect(const QQuickItem& item) {
    return item.mapRectToScene(QRectF(0, 0, item.width(), item.height()));
}

// Every visible item of that name lies whole inside `area` (given in the scene).
void expectInside(QQuickWindow& window, const char* name, const QRectF& area,
                  const std::string& where) {
    int seen = 0;
    for (QQuickItem* item : itemsNamed(window, QString::fromLatin1(name))) {
        if (!item->isVisible()) continue;
        ++seen;
        const QRectF rect = sceneRect(*item);
        EXPECT_TRUE(area.contains(rect))
            << where << ": " << name << " at " << rect.x() << "," << rect.y() << " " << rect.width()
            << "x" << rect.height() << " is cut by " << area.x() << "," << area.y() << " "
            << area.width() << "x" << area.height();
    }
    EXPECT_GT(seen, 0) << where << ": no " << name;
}

// Resizes the window and lets the layout settle.
void resizeTo(QQuickWindow& window, int width, int height) {
    window.resize(width, height);
    waitUntil([&] { return window.width() == width && window.height() == height; }, 10s);
    waitUntil([] { return false; }, 300ms);
}

// Picks a language from the header's language menu, by its name in the menu.
bool chooseLanguage(QQuickWindow& window, const QString& name) {
    QQuickItem* button = visibleItem(window, "languageButton");
    if (button == nullptr) return false;
    click(window, *button);
    QQuickItem* entry = nullptr;
    if (!waitUntil(
            [&] {
                for (QQuickItem* item : itemsNamed(window, QStringLiteral("languageItem"))) {
                    if (item->isVisible() && item->property("text").toString() == name) {
                        entry = item;
                    }
                }
                return entry != nullptr;
            },
            10s)) {
        return false;
    }
    // The menu fits the window, or shows that it scrolls.
    QQuickItem* menu = entry->parentItem();
    while (menu != nullptr && menu->objectName() != QStringLiteral("languageMenu") &&
           !menu->inherits("QQuickPopupItem")) {
        menu = menu->parentItem();
    }
    if (menu != nullptr) {
        const QRectF rect = sceneRect(*menu);
        EXPECT_TRUE(QRectF(0, 0, window.width(), window.height()).contains(rect))
            << "the language menu leaves the window";
        QQuickItem* bar = visibleItem(window, "menuScrollBar");
        const auto* list = entry->parentItem() ? entry->parentItem()->parentItem() : nullptr;
        if (list != nullptr && list->property("contentHeight").toReal() > list->height() + 1) {
            EXPECT_NE(bar, nullptr) << "the language menu scrolls without a scroll bar";
        }
    }
    // Scrolled into view if need be, then chosen.
    if (auto* list = entry->parentItem() ? entry->parentItem()->parentItem() : nullptr) {
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        waitUntil([] { return false; }, 200ms);
    }
    click(window, *entry);
    return true;
}

// A real photograph at a size that keeps the test quick, from the packaged wallpapers.
bool writePhoto(const fs::path& source, const fs::path& target) {
    QImageReader reader(QString::fromStdString(source.string()));
    reader.setScaledSize(QSize(1024, 640));
    const QImage image = reader.read();
    return !image.isNull() && image.save(QString::fromStdString(target.string()), "JPEG", 95);
}

std::optional<fs::path> wallpaper(const char* name) {
    const fs::path path = wallpapers / name / "contents/images/2560x1600.jpg";
    if (fs::exists(path)) return path;
    return std::nullopt;
}

// Warnings of the QML views (failed bindings, missing types), which would otherwise only scroll
// past.
std::vector<std::string>* qmlWarnings = nullptr;

void recordQmlWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg && message.contains(QStringLiteral(".qml:")) &&
        qmlWarnings != nullptr) {
        qmlWarnings->push_back(message.toStdString());
    }
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

struct TempFolder {
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "pelmora-e2e-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() { fs::remove_all(path); }
    fs::path path;
};

TEST(PelmoraEndToEnd, CompressesTwoPhotosAndABrokenFileToATargetSize) {
    if (!engine::testing::onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    const auto autumn = wallpaper("Autumn");
    const auto water = wallpaper("BytheWater");
    if (!autumn || !water) GTEST_SKIP() << "the plasma-workspace-wallpapers photographs are absent";

    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    TempFolder folder;
    ::setenv("DISPLAY", display.name().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("TAVRIN_DATA_DIR", (folder.path / "settings").c_str(), 1);
    ::setenv("TAVRIN_LOCALE", "en", 1);

    std::vector<std::string> warnings;
    qmlWarnings = &warnings;
    qInstallMessageHandler(recordQmlWarnings);

    // The engine as the runner starts it, with the scripted dialogs in place of the real ones.
    const std::string assets = (bundle / "data/ui_assets").string();
    const std::string icu = (bundle / "data/icudtl.dat").string();
    const std::string library = (bundle / "data/app.so").string();
    EngineProject project{};
    project.struct_size = sizeof(EngineProject);
    project.assets_path = assets.c_str();
    project.icu_data_path = icu.c_str();
    project.app_library_path = library.c_str();
    EngineRef engine = engine_create(&project);
    ASSERT_NE(engine, nullptr);
    EngineViewControllerRef controller = engine_view_controller_create(1280, 720, engine);
    ASSERT_NE(controller, nullptr);
    engine = engine_view_controller_get_engine(controller);
    auto scripted = std::make_shared<ScriptedDialogs>();
    registerScriptedFileSelection(engine_get_plugin_registrar(engine, kFileSelectionPluginName),
                                  scripted);
    screen_information_plugin_register(
        engine_get_plugin_registrar(engine, kScreenInformationPluginName));
    window_management_plugin_register(
        engine_get_plugin_registrar(engine, kWindowManagementPluginName));
    auto* window = qobject_cast<QQuickWindow*>(static_cast<QWindow*>(
        engine_view_get_native_window(engine_view_controller_get_view(controller))));
    ASSERT_NE(window, nullptr);
    engine_set_next_frame_callback(
        engine, [](void* w) { static_cast<QWindow*>(w)->show(); }, window);
    engine_view_controller_force_redraw(controller);

    // The inputs: two photographs and a file that only claims to be one.
    const fs::path inputs = folder.path / "photos";
    fs::create_directories(inputs);
    ASSERT_TRUE(writePhoto(*autumn, inputs / "autumn.jpg"));
    ASSERT_TRUE(writePhoto(*water, inputs / "water.jpg"));
    std::ofstream(inputs / "broken.png") << "not an image at all";
    scripted->files = {(inputs / "autumn.jpg").string(), (inputs / "water.jpg").string(),
                       (inputs / "broken.png").string()};

    ASSERT_TRUE(waitUntil(
        [&] { return window->isExposed() && visibleItem(*window, "addFiles") != nullptr; }, 120s))
        << "the compressor's screen did not appear";

    // Target mode, 120 KB.
    click(*window, *visibleItem(*window, "modeSwitch"), 0.75);
    ASSERT_TRUE(waitUntil([&] { return visibleItem(*window, "target") != nullptr; }, 30s));
    QQuickItem* target = visibleItem(*window, "target");
    click(*window, *target);
    ASSERT_TRUE(waitUntil([&] { return target->hasActiveFocus(); }, 10s));
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    for (const char digit : {'1', '2', '0'}) QTest::keyClick(window, digit);
    EXPECT_EQ(target->property("text").toString(), QStringLiteral("120"));

    click(*window, *visibleItem(*window, "addFiles"));
    ASSERT_TRUE(waitUntil([&] { return itemsNamed(*window, "removeFile").size() == 3; }, 30s))
        << "the chosen files were not listed";
    ASSERT_EQ(scripted->asked.size(), 1u);
    ASSERT_EQ(scripted->asked[0].typeGroups.size(), 1u);
    EXPECT_EQ(scripted->asked[0].typeGroups[0].label, "Images");
    EXPECT_EQ(
        scripted->asked[0].typeGroups[0].extensions,
        (std::vector<std::string>{"jpg", "jpeg", "png", "webp", "bmp", "gif", "tif", "tiff"}));
    QQuickItem* compress = visibleItem(*window, "compressButton");
    ASSERT_NE(compress, nullptr);
    EXPECT_TRUE(compress->isEnabled());
    click(*window, *compress);

    // The run: the progress view, then the rows with their outcomes. Polled, with room for a
    // busy machine.
    EXPECT_TRUE(waitUntil(
        [&] {
            return visibleItem(*window, "progressView") != nullptr ||
                   visibleItem(*window, "savedHeader") != nullptr;
        },
        30s));
    std::map<QString, QString> statuses;
    const bool ended = waitUntil(
        [&] {
            if (visibleItem(*window, "resultsView") == nullptr) return false;
            statuses.clear();
            for (QQuickItem* row : itemsNamed(*window, "resultRow")) {
                if (row->property("kind").toInt() == 0) return false;  // not processed yet
                statuses[row->property("name").toString()] = row->property("status").toString();
            }
            return statuses.size() == 3;
        },
        600s);
    ASSERT_TRUE(ended) << "the run did not end with three result rows";
    ASSERT_NE(visibleItem(*window, "savedHeader"), nullptr);
    EXPECT_EQ(statuses[QStringLiteral("broken.png")], QStringLiteral("Unsupported image"));
    for (const char* name : {"autumn.jpg", "water.jpg"}) {
        const QString status = statuses[QString::fromLatin1(name)];
        EXPECT_TRUE(status.contains(QStringLiteral(" \u2192 ")) &&
                    status.contains(QStringLiteral(" \u00B7 quality ")))
            << name << ": " << status.toStdString();
    }
    const QString header = visibleItem(*window, "savedHeader")->property("text").toString();
    EXPECT_TRUE(header.startsWith(QStringLiteral("Total saved: "))) << header.toStdString();

    // The outputs: beside the inputs under free names, never over them, decodable, at the
    // input's size and within the target unless the row says it was missed.
    for (const char* name : {"autumn", "water"}) {
        const fs::path output = inputs / (std::string(name) + "-1.jpg");
        ASSERT_TRUE(fs::exists(output)) << output;
        const QImage written(QString::fromStdString(output.string()));
        EXPECT_EQ(written.size(), QSize(1024, 640)) << output;
        const QString status = statuses[QString::fromLatin1(name) + QStringLiteral(".jpg")];
        if (!status.endsWith(QStringLiteral("target not reached"))) {
            EXPECT_LE(fs::file_size(output), 120u * 1024u) << output;
        }
    }
    EXPECT_FALSE(fs::exists(inputs / "broken.jpg"));
    EXPECT_FALSE(fs::exists(inputs / "broken-1.jpg"));

    // What the window shows, read back from the X server.
    Display* x = engine::testing::openDisplay(display.name());
    ASSERT_NE(x, nullptr);
    std::optional<Window> xWindow;
    ASSERT_TRUE(waitUntil(
        [&] { return (xWindow = engine::testing::findViewableWindow(x, "Pelmora")).has_value(); },
        30s));
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(x, *xWindow, &attributes));
    QImage shot;
    const QRect rowsArea(400, 80, attributes.width - 420, 150);
    waitUntil(
        [&] {
            shot = engine::testing::capture(x, *xWindow, attributes.width, attributes.height);
            return !shot.isNull() && engine::testing::colourCount(shot, rowsArea) > 8;
        },
        30s);
    ASSERT_FALSE(shot.isNull());
    shot.save(QStringLiteral(PM_SCREENSHOT_DIR "/pelmora_end_to_end.png"));
    EXPECT_GT(engine::testing::colourCount(shot), 16u) << "the window looks blank";
    EXPECT_GT(engine::testing::colourCount(shot, rowsArea), 8u) << "no rows to be seen";

    // The target field shows the target in effect once editing ends: "1" MB is 10 MB.
    click(*window, *visibleItem(*window, "unitSwitch"), 0.75);
    target = visibleItem(*window, "target");
    click(*window, *target);
    ASSERT_TRUE(waitUntil([&] { return target->hasActiveFocus(); }, 10s));
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window, '1');
    EXPECT_EQ(target->property("text").toString(), QStringLiteral("1"));
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(target->property("text").toString(), QStringLiteral("10"));

    // Long languages: the file rows stand whole in the panel's scrolling part at the default
    // size.
    for (const QString& language : {QStringLiteral("Deutsch"), QStringLiteral("Русский")}) {
        ASSERT_TRUE(chooseLanguage(*window, language)) << language.toStdString();
        waitUntil([] { return false; }, 500ms);
        QQuickItem* upper = visibleItem(*window, "panelScroll");
        ASSERT_NE(upper, nullptr);
        expectInside(*window, "fileRow", sceneRect(*upper), language.toStdString());
        // What shows of the info card: its region scrolls, so the card may reach above it.
        const QRectF card = sceneRect(*visibleItem(*window, "infoCard")) &
                            sceneRect(*visibleItem(*window, "bottomRegion"));
        for (QQuickItem* row : itemsNamed(*window, "fileRow")) {
            EXPECT_FALSE(sceneRect(*row).intersects(card)) << language.toStdString();
        }
        window->grabWindow().save(QStringLiteral(PM_SCREENSHOT_DIR "/pelmora_") +
                                  (language == QStringLiteral("Deutsch") ? "de" : "ru") +
                                  QStringLiteral(".png"));
    }

    // The smallest sizes: the compress button stands whole in the window and reacts.
    for (const QSize size : {QSize(680, 480), QSize(760, 520)}) {
        resizeTo(*window, size.width(), size.height());
        const std::string where =
            std::to_string(size.width()) + "x" + std::to_string(size.height());
        QQuickItem* panel = visibleItem(*window, "controlPanel");
        ASSERT_NE(panel, nullptr);
        const QRectF inPanel = sceneRect(*panel) & QRectF(0, 0, size.width(), size.height());
        expectInside(*window, "compressButton", inPanel, where);
        expectInside(*window, "bottomRegion", inPanel, where);
        QQuickItem* upper = visibleItem(*window, "panelScroll");
        const QRectF bottom = sceneRect(*visibleItem(*window, "bottomRegion"));
        EXPECT_LE(sceneRect(*upper).bottom(), bottom.top()) << where;
        window->grabWindow().save(
            QStringLiteral(PM_SCREENSHOT_DIR "/pelmora_%1.png").arg(QString::fromStdString(where)));
    }
    click(*window, *visibleItem(*window, "compressButton"));
    EXPECT_TRUE(waitUntil(
        [&] {
            return visibleItem(*window, "progressView") != nullptr ||
                   fs::exists(inputs / "autumn-2.jpg");
        },
        60s))
        << "the compress button did not react at the smallest size";
    ASSERT_TRUE(waitUntil([&] { return visibleItem(*window, "resultsView") != nullptr; }, 600s));
    resizeTo(*window, 1100, 760);

    // The real dialog, in the program's language, opening in the pictures (or home) folder.
    ASSERT_TRUE(chooseLanguage(*window, QStringLiteral("Deutsch")));
    file_selection_plugin_register(engine_get_plugin_registrar(engine, kFileSelectionPluginName));
    click(*window, *visibleItem(*window, "addFiles"));
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* d = qobject_cast<QFileDialog*>(widget); d && d->isVisible()) dialog = d;
            }
            return dialog != nullptr;
        },
        30s))
        << "the file dialog did not open";
    EXPECT_EQ(dialog->labelText(QFileDialog::LookIn), QStringLiteral("Suchen in:"));
    EXPECT_NE(QDir(dialog->directory()).canonicalPath(), QDir::current().canonicalPath());

    // Closing the window as a window manager would, with the dialog open, ends the program.
    engine::testing::requestClose(x, *xWindow);
    QTimer::singleShot(60s, [] { QCoreApplication::exit(3); });
    EXPECT_EQ(QGuiApplication::exec(), 0) << "the program went on after its window closed";
    bool dialogLeft = false;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QFileDialog*>(widget) && widget->isVisible()) dialogLeft = true;
    }
    EXPECT_FALSE(dialogLeft) << "the dialog outlived the window";
    XCloseDisplay(x);

    engine_view_controller_destroy(controller);
    qInstallMessageHandler(nullptr);
    qmlWarnings = nullptr;
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

}  // namespace
}  // namespace pelmora
