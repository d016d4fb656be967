#pragma once

#include <QApplication>
#include <QQmlEngine>
#include <QQuickWindow>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app_library.h"
#include "engine/plugin.h"
#include "engine_app.h"

namespace engine {

// The project with its paths resolved and its strings owned.
struct ResolvedProject {
    std::string assetsPath;
    std::string icuDataPath;
    std::string appLibraryPath;
    std::string entryPoint;
    std::vector<std::string> arguments;
};

// Relative paths are taken from the folder of the running program.
ResolvedProject resolveProject(const EngineProject& project);

// The engine: the Qt application, the QML engine, the app library and the registered plug-ins.
// The view belongs to the view controller, which hands it in with attachView.
class EngineInstance : public AppHost {
  public:
    // Throws std::runtime_error when the engine cannot start.
    explicit EngineInstance(const EngineProject& project);
    ~EngineInstance() override;

    EngineInstance(const EngineInstance&) = delete;
    EngineInstance& operator=(const EngineInstance&) = delete;

    static EngineInstance& from(EngineRef ref) { return *reinterpret_cast<EngineInstance*>(ref); }
    EngineRef ref() { return reinterpret_cast<EngineRef>(this); }

    QQmlEngine& qmlEngine() override { return *qml_; }
    QQuickWindow& view() override { return *view_; }
    void setContent(QQuickItem* root) override;
    Plugin* plugin(std::string_view name) override;
    std::string assetsPath() const override { return project_.assetsPath; }

    void attachView(QQuickWindow* view);
    bool hasView() const { return view_ != nullptr; }
    bool hasContent() const { return content_ != nullptr; }
    void runEntryPoint();

    PluginRegistrar& registrar(const std::string& name);
    void setNextFrameCallback(EngineCallback callback, void* userData);
    // Called after a frame that showed the app's content.
    void frameShown();
    void loadAssetFonts();
    void reloadFonts();
    // Ends the plug-ins and the app's objects while the Qt application still exists.
    void shutDown();

  private:
    ResolvedProject project_;
    AppLibrary library_;
    int qtArgc_ = 1;
    std::string programName_ = "wendmark";
    std::vector<char*> qtArgv_;
    std::unique_ptr<QApplication> application_;
    std::unique_ptr<QQmlEngine> qml_;
    std::map<std::string, std::unique_ptr<PluginRegistrar>, std::less<>> registrars_;
    QQuickWindow* view_ = nullptr;
    QQuickItem* content_ = nullptr;
    EngineCallback nextFrameCallback_ = nullptr;
    void* nextFrameUserData_ = nullptr;
};

}  // namespace engine
