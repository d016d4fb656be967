/*
 * Runs the process's one engine: it resolves the project's paths, loads the app library, then
 * brings up the Qt application, the QML engine and the fonts. A view has to be attached before
 * registrars are made or content is set, since both use view_ as it stands. The entry point
 * receives this object as its AppHost, through which it can set the content; frameShown then fires
 * the stored callback once. shutDown lets go of the plug-ins and the view before Qt itself is
 * taken down.
 */
#include "engine_instance.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QQuickItem>
#include <atomic>
#include <filesystem>
#include <iostream>
#include <stdexcept>

namespace engine {

namespace {

std::atomic<bool> engineExists{false};

// The link names the running executable, so relative project paths do not depend on the folder the
// program was started from, except when the link cannot be read.
std::filesystem::path programFolder() {
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path() : program.parent_path();
}

std::string resolve(const char* path, const std::filesystem::path& base) {
    if (path == nullptr || *path == '\0') return {};
    const std::filesystem::path given(path);
    // With the program in /opt/demo, "data/app.so" becomes /opt/demo/data/app.so. An absolute path
    // keeps its place, and "." and ".." are folded without touching the disk.
    return (given.is_absolute() ? given : base / given).lexically_normal().string();
}

}  // namespace

ResolvedProject resolveProject(const EngineProject& project) {
    const auto base = programFolder();
    ResolvedProject resolved;
    resolved.assetsPath = resolve(project.assets_path, base);
    resolved.icuDataPath = resolve(project.icu_data_path, base);
    resolved.appLibraryPath = resolve(project.app_library_path, base);
    resolved.entryPoint = project.entry_point != nullptr ? project.entry_point : "";
    for (int i = 0; i < project.entry_point_argc && project.entry_point_argv != nullptr; ++i) {
        // A null argument becomes an empty string so that the later ones keep their positions.
        const char* argument = project.entry_point_argv[i];
        resolved.arguments.emplace_back(argument != nullptr ? argument : "");
    }
    return resolved;
}

// The app library is loaded before the Qt application exists, so that a missing library fails
// cleanly even where no display can be opened.
EngineInstance::EngineInstance(const EngineProject& project)
    : project_(resolveProject(project)), library_(project_.appLibraryPath, project_.entryPoint) {
    if (engineExists.exchange(true)) {
        throw std::runtime_error("an engine is already running in this process");
    }
    // QApplication keeps referring to argc and argv after its constructor returns, so both are
    // members and not locals.
    qtArgv_ = {programName_.data(), nullptr};
    application_ = std::make_unique<QApplication>(qtArgc_, qtArgv_.data());
    // The host decides when the process ends: the window closing ends the event loop.
    QGuiApplication::setQuitOnLastWindowClosed(true);
    qml_ = std::make_unique<QQmlEngine>();
    // Static QML modules of the app library live in the resources under qrc:/<URI>/.
    qml_->addImportPath(QStringLiteral("qrc:/"));
    loadAssetFonts();
}

EngineInstance::~EngineInstance() {
    shutDown();
    // QML objects need the application, so the QML engine goes first.
    qml_.reset();
    application_.reset();
    engineExists = false;
}

void EngineInstance::shutDown() {
    registrars_.clear();
    content_ = nullptr;
    view_ = nullptr;
}

void EngineInstance::attachView(QQuickWindow* view) {
    view_ = view;
}

void EngineInstance::setContent(QQuickItem* root) {
    QQuickItem* host = view_->contentItem();
    // The first call makes the window's content item the owner of root, the second makes it the
    // visual parent; without the second, root would not be drawn.
    root->setParent(host);
    root->setParentItem(host);
    // Sized from the window itself: a hidden window's content item has no size yet.
    QQuickWindow* view = view_;
    root->setSize(view->size());
    // With root as the context object, the connection ends when root is destroyed.
    QObject::connect(view, &QWindow::widthChanged, root,
                     [root](int width) { root->setWidth(width); });
    QObject::connect(view, &QWindow::heightChanged, root,
                     [root](int height) { root->setHeight(height); });
    content_ = root;
    // A hidden window draws nothing; its first frame is the content being in place.
    if (!view_->isExposed()) {
        // Queued, so the callback runs from the event loop after the caller of setContent has
        // returned.
        QMetaObject::invokeMethod(
            view_, [this] { frameShown(); }, Qt::QueuedConnection);
    }
    view_->update();
}

Plugin* EngineInstance::plugin(std::string_view name) {
    const auto found = registrars_.find(name);
    return found == registrars_.end() ? nullptr : found->second->plugin();
}

// Asking again for a name gives the same registrar, with the view it was made with.
PluginRegistrar& EngineInstance::registrar(const std::string& name) {
    const auto found = registrars_.find(name);
    if (found != registrars_.end()) return *found->second;
    // Made before its slot, so that a failed allocation leaves no empty slot behind.
    auto made = std::make_unique<PluginRegistrar>(name, view_);
    return *registrars_.emplace(name, std::move(made)).first->second;
}

void EngineInstance::runEntryPoint() {
    std::vector<const char*> argv;
    for (const auto& argument : project_.arguments) argv.push_back(argument.c_str());
    // The array lives only for this call and has no closing null, so argc is its sole bound.
    // Without arguments the entry point gets 0 and nullptr.
    library_.entryPoint()(this, static_cast<int>(argv.size()),
                          argv.empty() ? nullptr : argv.data());
}

void EngineInstance::setNextFrameCallback(EngineCallback callback, void* userData) {
    nextFrameCallback_ = callback;
    nextFrameUserData_ = userData;
}

void EngineInstance::frameShown() {
    if (content_ == nullptr || nextFrameCallback_ == nullptr) return;
    const auto callback = nextFrameCallback_;
    // Cleared before the call, so that it fires once and the callback may set a successor.
    nextFrameCallback_ = nullptr;
    callback(nextFrameUserData_);
}

void EngineInstance::loadAssetFonts() {
    if (project_.assetsPath.empty()) return;
    QDirIterator fonts(QString::fromStdString(project_.assetsPath),
                       {QStringLiteral("*.ttf"), QStringLiteral("*.otf"), QStringLiteral("*.ttc")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (fonts.hasNext()) {
        const QString file = fonts.next();
        if (QFontDatabase::addApplicationFont(file) < 0) {
            std::cerr << "engine: cannot load the font " << file.toStdString() << '\n';
        }
    }
}

void EngineInstance::reloadFonts() {
    // Drops every application font, including any the app library added itself; only those in the
    // assets folder come back.
    QFontDatabase::removeAllApplicationFonts();
    loadAssetFonts();
    if (view_ != nullptr) view_->update();
}

AppHost::~AppHost() = default;

}  // namespace engine
