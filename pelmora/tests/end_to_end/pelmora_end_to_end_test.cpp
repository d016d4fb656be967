// The compressor as a user runs it: the engine loads the app library into a real window on a
// virtual X server with a window manager; the test adds a picture of noise that cannot reach
// the target, two photographs and a broken file through the file-selection plug-in (a scripted
// one in place of the dialog), compresses them to a target size and reads the result rows, the
// files written and the window's pixels. Then it tries the screen in every language at the
// default and the smallest window size, the result rows whole at the smallest, adds files
// through the real file dialog in two languages and both themes, clicking the window behind it,
// and closes the window while the dialog is open.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>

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
    // The menu of the last choice has closed.
    waitUntil([&] { return visibleItem(window, "languageItem") == nullptr; }, 5s);
    click(window, *button);
    QQuickItem* any = nullptr;
    if (!waitUntil([&] { return (any = visibleItem(window, "languageItem")) != nullptr; }, 10s)) {
        return false;
    }
    // Opened and settled.
    waitUntil([] { return false; }, 300ms);
    const auto find = [&]() -> QQuickItem* {
        for (QQuickItem* item : itemsNamed(window, QStringLiteral("languageItem"))) {
            if (item->isVisible() && item->property("text").toString() == name) return item;
        }
        return nullptr;
    };
    // The menu opens at the current language; when it scrolls, the entry may lie at either end.
    QQuickItem* list = any->parentItem() ? any->parentItem()->parentItem() : nullptr;
    QQuickItem* entry = find();
    for (const char* end : {"positionViewAtBeginning", "positionViewAtEnd"}) {
        if (entry != nullptr || list == nullptr) break;
        QMetaObject::invokeMethod(list, end);
        waitUntil([] { return false; }, 200ms);
        entry = find();
    }
    if (entry == nullptr) return false;
    // Into view, should the menu scroll.
    if (list != nullptr && list->property("contentHeight").toReal() > list->height() + 1) {
        QMetaObject::invokeMethod(list, "positionViewAtIndex",
                                  Q_ARG(int, entry->property("index").toInt()), Q_ARG(int, 1));
        waitUntil([] { return false; }, 200ms);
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

// The sixteen languages by their names in the language menu.
const char* const languageNames[] = {
    "English",  "Русский",  "Bahasa Indonesia", "Čeština", "Deutsch",   "Español",
    "Français", "Italiano", "Nederlands",       "Polski",  "Português", "Svenska",
    "Türkçe",   "中文",     "日本語",           "한국어",
};

// The point at the middle of the item, on the screen.
QPoint screenPoint(QQuickWindow& window, QQuickItem& item) {
    return window.mapToGlobal(item.mapToScene(QPointF(item.width() / 2, item.height() / 2)))
        .toPoint();
}

// The panel's info card stands whole in its region, clear of the controls and the file rows.
void expectInfoCardWhole(QQuickWindow& window, const std::string& where) {
    QQuickItem* card = visibleItem(window, "infoCard");
    QQuickItem* region = visibleItem(window, "bottomRegion");
    QQuickItem* upper = visibleItem(window, "panelScroll");
    ASSERT_TRUE(card != nullptr && region != nullptr && upper != nullptr) << where;
    const QRectF cardRect = sceneRect(*card);
    const QRectF shown = sceneRect(*region);
    EXPECT_TRUE(shown.contains(cardRect))
        << where << ": the info card at " << cardRect.y() << " to " << cardRect.bottom()
        << " is cut by its region at " << shown.y() << " to " << shown.bottom();
    EXPECT_LE(sceneRect(*upper).bottom(), shown.top()) << where;
    for (QQuickItem* row : itemsNamed(window, "fileRow")) {
        const QRectF rowRect = sceneRect(*row) & sceneRect(*upper);
        EXPECT_FALSE(rowRect.intersects(cardRect)) << where << ": a file row covers the card";
    }
}

// Every result row in view shows its whole status: no line cut or elided, every line inside the
// row and the row inside the list; no number parts from its "%" or its unit at a line break.
// Returns how many rows in view say that their target was missed (a fourth piece).
int expectStatusesWhole(QQuickWindow& window, const std::string& where) {
    QQuickItem* list = visibleItem(window, "resultRows");
    if (list == nullptr) {
        ADD_FAILURE() << where << ": no result rows";
        return 0;
    }
    const QRectF shown = sceneRect(*list);
    // A number, a breaking space, then "%" or a unit as any language writes it.
    const QRegularExpression apart(QStringLiteral("\\d (%|[KM]?B|[KM]?o\\b|[КМ]?Б|[千兆]?字节)"));
    int seen = 0;
    int missed = 0;
    for (QQuickItem* row : itemsNamed(window, "resultRow")) {
        const QRectF rowRect = sceneRect(*row);
        if (!row->isVisible() || !rowRect.intersects(shown)) continue;
        EXPECT_TRUE(rowRect.left() >= shown.left() - 0.5 && rowRect.right() <= shown.right() + 0.5)
            << where << ": a row is wider than its list";
        std::vector<QQuickItem*> statuses;
        collect(row, QStringLiteral("rowStatus"), statuses);
        for (QQuickItem* status : statuses) {
            if (!status->isVisible()) continue;
            ++seen;
            const QString text = status->property("text").toString();
            const std::string what = where + ": \"" + text.toStdString() + "\"";
            EXPECT_FALSE(status->property("truncated").toBool()) << what;
            EXPECT_LE(status->property("contentWidth").toReal(), status->width() + 0.5) << what;
            EXPECT_LE(status->property("contentHeight").toReal(), status->height() + 0.5) << what;
            const QRectF rect = sceneRect(*status);
            EXPECT_TRUE(rowRect.contains(rect))
                << what << " at " << rect.y() << " to " << rect.bottom() << " leaves its row at "
                << rowRect.y() << " to " << rowRect.bottom();
            EXPECT_FALSE(text.contains(apart)) << what;
            if (text.count(QChar(0x00B7)) == 3) ++missed;
        }
    }
    EXPECT_GT(seen, 0) << where << ": no status in view";
    return missed;
}

QFileDialog* openFileDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

int openFileDialogs() {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QFileDialog*>(widget) && widget->isVisible()) ++count;
    }
    return count;
}

// The dialog's folder listing, once it has been read and its columns fitted.
QTreeView* listing(QFileDialog& dialog, int entries) {
    auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (tree == nullptr) return nullptr;
    waitUntil([&] { return tree->model()->rowCount(tree->rootIndex()) >= entries; }, 30s);
    waitUntil([] { return false; }, 500ms);
    return tree;
}

// Name, size, type and date stand whole, side by side without scrolling.
void expectColumnsWhole(QTreeView& tree, const std::string& where) {
    const QHeaderView& header = *tree.header();
    // The view's public face: what its entries need in each column.
    const QAbstractItemView& view = tree;
    for (int column = 0; column < 4; ++column) {
        EXPECT_GE(header.sectionSize(column), view.sizeHintForColumn(column))
            << where << ": column " << column << " is cut";
    }
    EXPECT_LE(header.length(), tree.viewport()->width() + 1) << where;
}

// A type group as a Qt dialog's name filter shows it: "label (*.a *.b)".
std::string filterOf(const std::string& label, const std::vector<std::string>& extensions) {
    std::string filter = label + " (";
    for (const std::string& extension : extensions) {
        if (&extension != &extensions.front()) filter += ' ';
        filter += "*." + extension;
    }
    return filter + ")";
}

// Makes a small image with ImageMagick in the format its extension names.
bool magickImage(const fs::path& path) {
    const std::string command =
        "convert -size 96x64 gradient:orange-navy '" + path.string() + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0 && fs::exists(path);
}

struct TempFolder {
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "pelmora-e2e-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() { fs::remove_all(path); }
    fs::path path;
};

// The program under test and what its steps share: the engine as the runner starts it, in a
// real window on a virtual X server with a window manager, with the scripted dialogs in place of
// the real ones until the dialogs' step.
class PelmoraEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!engine::testing::onPath("Xvfb")) FAIL() << "Xvfb is not installed";
        if (!engine::testing::onPath("openbox")) FAIL() << "openbox is not installed";
        if (!engine::testing::onPath("convert")) FAIL() << "ImageMagick is not installed";
        autumn_ = wallpaper("Autumn");
        water_ = wallpaper("BytheWater");
        if (!autumn_ || !water_) {
            FAIL() << "the plasma-workspace-wallpapers photographs are absent";
        }
        display_.emplace();
        ASSERT_FALSE(display_->name().empty()) << "Xvfb did not start";
        windowManager_.emplace(display_->name());
        ASSERT_TRUE(windowManager_->running()) << "the window manager did not start";
        ::setenv("DISPLAY", display_->name().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::setenv("TAVRIN_DATA_DIR", (folder_.path / "settings").c_str(), 1);
        ::setenv("TAVRIN_LOCALE", "en", 1);
        qmlWarnings = &warnings_;
        qInstallMessageHandler(recordQmlWarnings);
    }

    void TearDown() override {
        if (x_ != nullptr) XCloseDisplay(x_);
        if (controller_ != nullptr) engine_view_controller_destroy(controller_);
        qInstallMessageHandler(nullptr);
        qmlWarnings = nullptr;
    }

  public:
    // Runs each step in turn, named in any failure it has, up to the first fatal one.
    void run(std::initializer_list<std::pair<const char*, void (PelmoraEndToEnd::*)()>> steps) {
        for (const auto& [name, step] : steps) {
            SCOPED_TRACE(std::string("step: ") + name);
            (this->*step)();
            if (HasFatalFailure()) return;
        }
    }

    // The engine, its window and the plug-ins, with the scripted file selection; the screen
    // appears.
    void startTheProgram() {
        const std::string assets = (bundle / "data/ui_assets").string();
        const std::string icu = (bundle / "data/icudtl.dat").string();
        const std::string library = (bundle / "data/app.so").string();
        EngineProject project{};
        project.struct_size = sizeof(EngineProject);
        project.assets_path = assets.c_str();
        project.icu_data_path = icu.c_str();
        project.app_library_path = library.c_str();
        engine_ = engine_create(&project);
        ASSERT_NE(engine_, nullptr);
        controller_ = engine_view_controller_create(1280, 720, engine_);
        ASSERT_NE(controller_, nullptr);
        engine_ = engine_view_controller_get_engine(controller_);
        registerScriptedFileSelection(
            engine_get_plugin_registrar(engine_, kFileSelectionPluginName), scripted_);
        screen_information_plugin_register(
            engine_get_plugin_registrar(engine_, kScreenInformationPluginName));
        window_management_plugin_register(
            engine_get_plugin_registrar(engine_, kWindowManagementPluginName));
        window_ = qobject_cast<QQuickWindow*>(static_cast<QWindow*>(
            engine_view_get_native_window(engine_view_controller_get_view(controller_))));
        ASSERT_NE(window_, nullptr);
        engine_set_next_frame_callback(
            engine_, [](void* w) { static_cast<QWindow*>(w)->show(); }, window_);
        engine_view_controller_force_redraw(controller_);
        ASSERT_TRUE(waitUntil(
            [&] { return window_->isExposed() && visibleItem(*window_, "addFiles") != nullptr; },
            120s))
            << "the compressor's screen did not appear";
    }

    // The inputs: colour noise that no quality brings to 120 KB, two photographs and a file
    // that only claims to be one.
    void makeTheInputs() {
        fs::create_directories(inputs_);
        ASSERT_EQ(std::system(("convert -size 1600x1200 xc: +noise Random -quality 95 '" +
                               (inputs_ / "noise.jpg").string() + "' >/dev/null 2>&1")
                                  .c_str()),
                  0);
        ASSERT_TRUE(writePhoto(*autumn_, inputs_ / "autumn.jpg"));
        ASSERT_TRUE(writePhoto(*water_, inputs_ / "water.jpg"));
        std::ofstream(inputs_ / "broken.png") << "not an image at all";
        scripted_->files = {(inputs_ / "noise.jpg").string(), (inputs_ / "autumn.jpg").string(),
                            (inputs_ / "water.jpg").string(), (inputs_ / "broken.png").string()};
    }

    // Target mode, 120 KB.
    void setATargetOf120Kb() {
        click(*window_, *visibleItem(*window_, "modeSwitch"), 0.75);
        ASSERT_TRUE(waitUntil([&] { return visibleItem(*window_, "target") != nullptr; }, 30s));
        QQuickItem* target = visibleItem(*window_, "target");
        click(*window_, *target);
        ASSERT_TRUE(waitUntil([&] { return target->hasActiveFocus(); }, 10s));
        QTest::keyClick(window_, Qt::Key_A, Qt::ControlModifier);
        for (const char digit : {'1', '2', '0'}) QTest::keyClick(window_, digit);
        EXPECT_EQ(target->property("text").toString(), QStringLiteral("120"));
    }

    // The scripted dialog's four files are listed, asked for under "Images".
    void addTheFiles() {
        click(*window_, *visibleItem(*window_, "addFiles"));
        ASSERT_TRUE(waitUntil([&] { return itemsNamed(*window_, "removeFile").size() == 4; }, 30s))
            << "the chosen files were not listed";
        ASSERT_EQ(scripted_->asked.size(), 1u);
        ASSERT_FALSE(scripted_->asked[0].typeGroups.empty());
        EXPECT_EQ(scripted_->asked[0].typeGroups[0].label, "Images");
        EXPECT_EQ(scripted_->asked[0].typeGroups.size(), 2u);
        // The extensions the app asks for, which the real dialogs must show.
        imageExtensions_ = scripted_->asked[0].typeGroups[0].extensions;
    }

    // The run: the progress view, then the rows with their outcomes. Polled, with room for a
    // busy machine.
    void compressAndReadTheRows() {
        QQuickItem* compress = visibleItem(*window_, "compressButton");
        ASSERT_NE(compress, nullptr);
        EXPECT_TRUE(compress->isEnabled());
        click(*window_, *compress);
        EXPECT_TRUE(waitUntil(
            [&] {
                return visibleItem(*window_, "progressView") != nullptr ||
                       visibleItem(*window_, "savedHeader") != nullptr;
            },
            30s));
        const bool ended = waitUntil(
            [&] {
                if (visibleItem(*window_, "resultsView") == nullptr) return false;
                statuses_.clear();
                for (QQuickItem* row : itemsNamed(*window_, "resultRow")) {
                    if (row->property("kind").toInt() == 0) return false;  // not processed yet
                    statuses_[row->property("name").toString()] =
                        row->property("status").toString();
                }
                return statuses_.size() == 4;
            },
            600s);
        ASSERT_TRUE(ended) << "the run did not end with four result rows";
        ASSERT_NE(visibleItem(*window_, "savedHeader"), nullptr);
        EXPECT_EQ(statuses_[QStringLiteral("broken.png")], QStringLiteral("Unsupported image"));
        EXPECT_TRUE(statuses_[QStringLiteral("noise.jpg")].endsWith(
            QStringLiteral(" \u00B7 quality 10 \u00B7 target not reached")))
            << statuses_[QStringLiteral("noise.jpg")].toStdString();
        for (const char* name : {"autumn.jpg", "water.jpg"}) {
            const QString status = statuses_[QString::fromLatin1(name)];
            EXPECT_TRUE(status.contains(QStringLiteral(" \u2192 ")) &&
                        status.contains(QStringLiteral(" \u00B7 quality ")))
                << name << ": " << status.toStdString();
        }
        const QString header = visibleItem(*window_, "savedHeader")->property("text").toString();
        EXPECT_TRUE(header.startsWith(QStringLiteral("Total saved: "))) << header.toStdString();
    }

    // The outputs: beside the inputs under free names, never over them, decodable, at the
    // input's size and within the target unless the row says it was missed.
    void checkTheOutputs() {
        for (const char* name : {"autumn", "water"}) {
            const fs::path output = inputs_ / (std::string(name) + "-1.jpg");
            ASSERT_TRUE(fs::exists(output)) << output;
            const QImage written(QString::fromStdString(output.string()));
            EXPECT_EQ(written.size(), QSize(1024, 640)) << output;
            const QString status = statuses_[QString::fromLatin1(name) + QStringLiteral(".jpg")];
            if (!status.endsWith(QStringLiteral("target not reached"))) {
                EXPECT_LE(fs::file_size(output), 120u * 1024u) << output;
            }
        }
        EXPECT_FALSE(fs::exists(inputs_ / "broken.jpg"));
        EXPECT_FALSE(fs::exists(inputs_ / "broken-1.jpg"));
    }

    // What the window shows, read back from the X server.
    void readTheWindowFromTheServer() {
        x_ = engine::testing::openDisplay(display_->name());
        ASSERT_NE(x_, nullptr);
        std::optional<Window> found;
        ASSERT_TRUE(waitUntil(
            [&] {
                return (found = engine::testing::findViewableWindow(x_, "Pelmora")).has_value();
            },
            30s));
        xWindow_ = *found;
        XWindowAttributes attributes;
        ASSERT_TRUE(XGetWindowAttributes(x_, xWindow_, &attributes));
        QImage shot;
        const QRect rowsArea(400, 80, attributes.width - 420, 150);
        waitUntil(
            [&] {
                shot = engine::testing::capture(x_, xWindow_, attributes.width, attributes.height);
                return !shot.isNull() && engine::testing::colourCount(shot, rowsArea) > 8;
            },
            30s);
        ASSERT_FALSE(shot.isNull());
        shot.save(QStringLiteral(PM_SCREENSHOT_DIR "/pelmora_end_to_end.png"));
        EXPECT_GT(engine::testing::colourCount(shot), 16u) << "the window looks blank";
        EXPECT_GT(engine::testing::colourCount(shot, rowsArea), 8u) << "no rows to be seen";
    }

    // The target field shows the target in effect once editing ends: in MB "2" stays 2 MB and
    // "0" is 1 MB (the smallest target is 10 KB); back in KB the 1 MB is 10 KB.
    void endATargetEdit() {
        click(*window_, *visibleItem(*window_, "unitSwitch"), 0.75);
        QQuickItem* target = visibleItem(*window_, "target");
        click(*window_, *target);
        ASSERT_TRUE(waitUntil([&] { return target->hasActiveFocus(); }, 10s));
        for (const auto& [typed, shown] : {std::pair{'2', "2"}, {'0', "1"}}) {
            QTest::keyClick(window_, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(window_, typed);
            EXPECT_EQ(target->property("text").toString(), QString(QChar(typed)));
            QTest::keyClick(window_, Qt::Key_Return);
            EXPECT_EQ(target->property("text").toString(), QString::fromLatin1(shown));
        }
        click(*window_, *visibleItem(*window_, "unitSwitch"), 0.25);
        EXPECT_TRUE(waitUntil(
            [&] { return target->property("text").toString() == QStringLiteral("10"); }, 10s));
    }

    // Every language at the default and at the smallest size: nothing covers the info card, and
    // at the default size the file list, which scrolls its rows, stands whole in the panel's
    // upper part with room for a row at least.
    void layOutEveryLanguage() {
        for (const QSize size : {QSize(1100, 760), QSize(680, 480)}) {
            resizeTo(*window_, size.width(), size.height());
            const std::string at =
                std::to_string(size.width()) + "x" + std::to_string(size.height());
            for (const char* name : languageNames) {
                const QString language = QString::fromUtf8(name);
                ASSERT_TRUE(chooseLanguage(*window_, language))
                    << name << " button at "
                    << sceneRect(*visibleItem(*window_, "languageButton")).y() << " window "
                    << window_->width() << "x" << window_->height() << " content "
                    << window_->contentItem()->height();
                waitUntil([] { return false; }, 300ms);
                const std::string where = std::string(name) + " at " + at;
                expectInfoCardWhole(*window_, where);
                if (size == QSize(680, 480)) {
                    EXPECT_GE(expectStatusesWhole(*window_, where), 1)
                        << where << ": the row whose target was missed is not in view";
                }
                if (size == QSize(1100, 760)) {
                    QQuickItem* upper = visibleItem(*window_, "panelScroll");
                    ASSERT_NE(upper, nullptr);
                    expectInside(*window_, "fileList", sceneRect(*upper), where);
                    EXPECT_GE(visibleItem(*window_, "fileList")->height(), 40) << where;
                }
                const std::map<QString, const char*> shots = {{QStringLiteral("Deutsch"), "de"},
                                                              {QStringLiteral("Русский"), "ru"},
                                                              {QStringLiteral("日本語"), "ja"}};
                if (const auto shot = shots.find(language); shot != shots.end()) {
                    window_->grabWindow().save(
                        QStringLiteral(PM_SCREENSHOT_DIR "/pelmora_%1%2.png")
                            .arg(QString::fromLatin1(shot->second),
                                 size == QSize(1100, 760)
                                     ? QString()
                                     : QStringLiteral("_") + QString::fromStdString(at)));
                }
            }
        }
    }

    // The smallest sizes: the compress button stands whole in the window and reacts.
    void compressAtTheSmallestSizes() {
        for (const QSize size : {QSize(680, 480), QSize(760, 520)}) {
            resizeTo(*window_, size.width(), size.height());
            const std::string where =
                std::to_string(size.width()) + "x" + std::to_string(size.height());
            QQuickItem* panel = visibleItem(*window_, "controlPanel");
            ASSERT_NE(panel, nullptr);
            const QRectF inPanel = sceneRect(*panel) & QRectF(0, 0, size.width(), size.height());
            expectInside(*window_, "compressButton", inPanel, where);
            expectInside(*window_, "bottomRegion", inPanel, where);
            QQuickItem* upper = visibleItem(*window_, "panelScroll");
            const QRectF bottom = sceneRect(*visibleItem(*window_, "bottomRegion"));
            EXPECT_LE(sceneRect(*upper).bottom(), bottom.top()) << where;
            window_->grabWindow().save(QStringLiteral(PM_SCREENSHOT_DIR "/pelmora_%1.png")
                                           .arg(QString::fromStdString(where)));
        }
        click(*window_, *visibleItem(*window_, "compressButton"));
        EXPECT_TRUE(waitUntil(
            [&] {
                return visibleItem(*window_, "progressView") != nullptr ||
                       fs::exists(inputs_ / "autumn-2.jpg");
            },
            60s))
            << "the compress button did not react at the smallest size";
        ASSERT_TRUE(
            waitUntil([&] { return visibleItem(*window_, "resultsView") != nullptr; }, 600s));
        resizeTo(*window_, 1100, 760);
    }

    // The real dialogs from here on, and a folder of images in formats beyond the common ones,
    // with a file that is none.
    void useTheRealDialogs() {
        fs::create_directories(more_);
        for (const char* name :
             {"layers.psd", "light.exr", "targa.tga", "pixels.ppm", "icon.ico"}) {
            ASSERT_TRUE(magickImage(more_ / name)) << name;
        }
        fs::copy_file(inputs_ / "autumn.jpg", more_ / "a photograph with a longer name.jpg");
        std::ofstream(more_ / "notes.txt") << "not an image";
        file_selection_plugin_register(
            engine_get_plugin_registrar(engine_, kFileSelectionPluginName));
        themeButton_ = visibleItem(*window_, "themeButton");
        ASSERT_NE(themeButton_, nullptr);
        ASSERT_TRUE(chooseLanguage(*window_, QStringLiteral("English")));
        waitUntil([] { return false; }, 300ms);
    }

    // English, light: the first dialog opens in the pictures (or home) folder, modal and above
    // the window, centred on it, within the screen, and lists every format the codec reads.
    void openTheFirstDialog() {
        const QString before = theme();
        ASSERT_FALSE(dark());
        dialog_ = openAdd();
        ASSERT_NE(dialog_, nullptr) << "the file dialog did not open";
        EXPECT_NE(QDir(dialog_->directory()).canonicalPath(), QDir::current().canonicalPath());
        EXPECT_EQ(dialog_->nameFilters().join(QLatin1Char('|')).toStdString(),
                  filterOf("Images", imageExtensions_) + "|All files (*)");
        const QRect dialogFrame = dialog_->frameGeometry();
        const QRect windowFrame = window_->frameGeometry();
        EXPECT_TRUE(QRect(0, 0, engine::testing::kScreenWidth, engine::testing::kScreenHeight)
                        .contains(dialogFrame));
        EXPECT_LE((dialogFrame.center() - windowFrame.center()).manhattanLength(), 8)
            << "dialog at " << dialogFrame.x() << "," << dialogFrame.y() << " "
            << dialogFrame.width() << "x" << dialogFrame.height() << ", window at "
            << windowFrame.x() << "," << windowFrame.y() << " " << windowFrame.width() << "x"
            << windowFrame.height();
        // A click on the window behind the dialog changes nothing, and the dialog stays above.
        themePoint_ = screenPoint(*window_, *themeButton_);
        ASSERT_FALSE(dialogFrame.contains(themePoint_)) << "the dialog covers the theme button";
        engine::testing::clickAt(x_, themePoint_.x(), themePoint_.y());
        waitUntil([] { return false; }, 700ms);
        EXPECT_EQ(theme(), before) << "a click on the window acted behind the modal dialog";
        EXPECT_TRUE(dialog_->isVisible());
        EXPECT_EQ(openFileDialogs(), 1);
        const auto stacking = engine::testing::stackingOrder(x_);
        const auto below = std::find(stacking.begin(), stacking.end(), window_->winId());
        const auto above =
            std::find(stacking.begin(), stacking.end(), dialog_->windowHandle()->winId());
        EXPECT_TRUE(below != stacking.end() && above != stacking.end() && below < above)
            << "the dialog went behind the window";
    }

    // Into the folder of more images, as a user types its path; its listing shows the images
    // alone, their columns whole. A PSD, an EXR and a TGA chosen by name are listed. A click on
    // one first, as a user would, takes the selection off the folder just entered, which Qt's
    // dialog would otherwise enter once more.
    void chooseImagesByName() {
        auto* nameField = dialog_->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(nameField, nullptr);
        nameField->setText(QString::fromStdString(more_.string()));
        QTest::keyClick(nameField, Qt::Key_Return);
        ASSERT_TRUE(waitUntil(
            [&] {
                return QDir(dialog_->directory()).canonicalPath() ==
                       QDir(QString::fromStdString(more_.string())).canonicalPath();
            },
            10s));
        QTreeView* tree = listing(*dialog_, 6);
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(tree->model()->rowCount(tree->rootIndex()), 6) << "the Images filter hides some";
        expectColumnsWhole(*tree, "English");
        screenshot("pelmora_dialog_en_light.png");

        auto* entries = qobject_cast<QFileSystemModel*>(tree->model());
        ASSERT_NE(entries, nullptr);
        const QModelIndex first =
            entries->index(QString::fromStdString((more_ / "layers.psd").string()));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(first).center());
        const auto* rows = qobject_cast<QAbstractItemModel*>(
            visibleItem(*window_, "fileList")->property("model").value<QObject*>());
        ASSERT_NE(rows, nullptr);
        const int listed = rows->rowCount();
        nameField->setText(QStringLiteral("\"layers.psd\" \"light.exr\" \"targa.tga\""));
        QTest::keyClick(nameField, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return rows->rowCount() == listed + 3; }, 30s))
            << "the chosen images were not listed";
        std::set<QString> names;
        const int nameRole = rows->roleNames().key("name");
        for (int row = 0; row < rows->rowCount(); ++row) {
            names.insert(rows->index(row, 0).data(nameRole).toString());
        }
        for (const char* name : {"layers.psd", "light.exr", "targa.tga"}) {
            EXPECT_TRUE(names.count(QString::fromLatin1(name))) << name;
        }
        waitUntil([] { return openFileDialogs() == 0; }, 10s);
    }

    // Dark now, by a click the window takes while no dialog is open; the second Add opens where
    // the first ended, and so does the folder choice.
    void openWhereTheLastEnded() {
        ASSERT_TRUE(makeDark(true)) << "the clicks on the theme button did not reach it";
        dialog_ = openAdd();
        ASSERT_NE(dialog_, nullptr);
        EXPECT_EQ(QDir(dialog_->directory()).canonicalPath().toStdString(),
                  QDir(QString::fromStdString(more_.string())).canonicalPath().toStdString());
        if (QTreeView* tree = listing(*dialog_, 6)) expectColumnsWhole(*tree, "English, dark");
        screenshot("pelmora_dialog_en_dark.png");
        dialog_->reject();
        waitUntil([] { return openFileDialogs() == 0; }, 10s);
        click(*window_, *visibleItem(*window_, "chooseFolder"));
        ASSERT_TRUE(waitUntil([] { return openFileDialog() != nullptr; }, 30s));
        dialog_ = openFileDialog();
        EXPECT_EQ(dialog_->fileMode(), QFileDialog::Directory);
        EXPECT_EQ(QDir(dialog_->directory()).canonicalPath().toStdString(),
                  QDir(QString::fromStdString(more_.string())).canonicalPath().toStdString());
        EXPECT_EQ(dialog_->windowModality(), Qt::WindowModal);
        dialog_->reject();
        waitUntil([] { return openFileDialogs() == 0; }, 10s);
    }

    // German, dark and then light: the dialog speaks the program's language.
    void openInGerman() {
        ASSERT_TRUE(chooseLanguage(*window_, QStringLiteral("Deutsch")));
        waitUntil([] { return false; }, 300ms);
        dialog_ = openAdd();
        ASSERT_NE(dialog_, nullptr);
        EXPECT_EQ(dialog_->labelText(QFileDialog::LookIn), QStringLiteral("Suchen in:"));
        EXPECT_EQ(dialog_->nameFilters().join(QLatin1Char('|')).toStdString(),
                  filterOf("Bilder", imageExtensions_) + "|Alle Dateien (*)");
        if (QTreeView* tree = listing(*dialog_, 6)) expectColumnsWhole(*tree, "German, dark");
        screenshot("pelmora_dialog_de_dark.png");
        // The filter as the user meets it: the type list, opened.
        auto* types = dialog_->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        EXPECT_TRUE(types->currentText().startsWith(QStringLiteral("Bilder (*.jpg ")))
            << types->currentText().toStdString();
        types->showPopup();
        waitUntil([] { return false; }, 700ms);
        screenshot("pelmora_dialog_de_filter.png");
        types->hidePopup();
        dialog_->reject();
        waitUntil([] { return openFileDialogs() == 0; }, 10s);
        ASSERT_TRUE(makeDark(false));
        dialog_ = openAdd();
        ASSERT_NE(dialog_, nullptr);
        if (QTreeView* tree = listing(*dialog_, 6)) expectColumnsWhole(*tree, "German, light");
        screenshot("pelmora_dialog_de_light.png");
    }

    // Closing the window as a window manager would: the window that the dialog blocks stays
    // while the dialog is open; once the dialog is cancelled, closing it ends the program.
    void closeTheWindow() {
        engine::testing::requestClose(x_, xWindow_);
        waitUntil([] { return false; }, 1s);
        EXPECT_TRUE(window_->isVisible()) << "the window closed behind its modal dialog";
        EXPECT_TRUE(dialog_->isVisible());
        dialog_->reject();
        waitUntil([] { return openFileDialogs() == 0; }, 10s);
        engine::testing::requestClose(x_, xWindow_);
        QTimer::singleShot(60s, [] { QCoreApplication::exit(3); });
        EXPECT_EQ(QGuiApplication::exec(), 0) << "the program went on after its window closed";
        bool dialogLeft = false;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<QFileDialog*>(widget) && widget->isVisible()) dialogLeft = true;
        }
        EXPECT_FALSE(dialogLeft) << "the dialog outlived the window";
    }

    // No view warned (failed bindings, missing types) along the way.
    void noQmlWarnings() { EXPECT_TRUE(warnings_.empty()) << warnings_.front(); }

    // The theme button goes from the system's theme (light here) to light, to dark and back;
    // its icon names the next.
    QString theme() const { return themeButton_->property("iconName").toString(); }
    bool dark() const { return theme() == QStringLiteral("brightness_auto"); }

    // Clicks the theme button through the server until the frame is dark or not; each click
    // must take effect.
    bool makeDark(bool wanted) {
        for (int clicks = 0; clicks < 3 && dark() != wanted; ++clicks) {
            const QString before = theme();
            engine::testing::clickAt(x_, themePoint_.x(), themePoint_.y());
            if (!waitUntil([&] { return theme() != before; }, 10s)) return false;
        }
        waitUntil([] { return false; }, 300ms);
        return dark() == wanted;
    }

    // The whole screen, dialog and window as the user sees them.
    void screenshot(const char* name) {
        engine::testing::capture(x_, DefaultRootWindow(x_), engine::testing::kScreenWidth,
                                 engine::testing::kScreenHeight)
            .save(QStringLiteral(PM_SCREENSHOT_DIR "/") + QString::fromLatin1(name));
    }

    // The Add button's dialog, shown, placed and drawn by the window manager.
    QFileDialog* openAdd() {
        click(*window_, *visibleItem(*window_, "addFiles"));
        waitUntil([] { return openFileDialog() != nullptr; }, 30s);
        QFileDialog* dialog = openFileDialog();
        waitUntil([] { return false; }, 700ms);
        return dialog;
    }

    std::optional<fs::path> autumn_;
    std::optional<fs::path> water_;
    std::optional<VirtualDisplay> display_;
    std::optional<engine::testing::WindowManager> windowManager_;
    TempFolder folder_;
    std::vector<std::string> warnings_;
    EngineRef engine_ = nullptr;
    EngineViewControllerRef controller_ = nullptr;
    QQuickWindow* window_ = nullptr;
    std::shared_ptr<ScriptedDialogs> scripted_ = std::make_shared<ScriptedDialogs>();
    const fs::path inputs_ = folder_.path / "photos";
    const fs::path more_ = folder_.path / "more images";
    std::vector<std::string> imageExtensions_;
    std::map<QString, QString> statuses_;
    Display* x_ = nullptr;
    Window xWindow_ = 0;
    QQuickItem* themeButton_ = nullptr;
    QPoint themePoint_;
    QFileDialog* dialog_ = nullptr;
};

TEST_F(PelmoraEndToEnd, CompressesTwoPhotosAndABrokenFileToATargetSize) {
    run({
        {"start the program", &PelmoraEndToEnd::startTheProgram},
        {"make the inputs", &PelmoraEndToEnd::makeTheInputs},
        {"set a target of 120 KB", &PelmoraEndToEnd::setATargetOf120Kb},
        {"add the files", &PelmoraEndToEnd::addTheFiles},
        {"compress and read the rows", &PelmoraEndToEnd::compressAndReadTheRows},
        {"check the outputs", &PelmoraEndToEnd::checkTheOutputs},
        {"read the window from the X server", &PelmoraEndToEnd::readTheWindowFromTheServer},
        {"end a target edit", &PelmoraEndToEnd::endATargetEdit},
        {"lay out every language", &PelmoraEndToEnd::layOutEveryLanguage},
        {"compress at the smallest sizes", &PelmoraEndToEnd::compressAtTheSmallestSizes},
        {"use the real dialogs", &PelmoraEndToEnd::useTheRealDialogs},
        {"open the first dialog", &PelmoraEndToEnd::openTheFirstDialog},
        {"choose images by name", &PelmoraEndToEnd::chooseImagesByName},
        {"open where the last ended", &PelmoraEndToEnd::openWhereTheLastEnded},
        {"open in German", &PelmoraEndToEnd::openInGerman},
        {"close the window", &PelmoraEndToEnd::closeTheWindow},
        {"no QML warnings", &PelmoraEndToEnd::noQmlWarnings},
    });
}

}  // namespace
}  // namespace pelmora
