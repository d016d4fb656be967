#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/app_spec.h"
#include "app/providers.h"
#include "engine_app.h"
#include "plugins/window_manager.h"

class QQmlComponent;
class QQmlEngine;

namespace tavrin {

// What a view is built with: the provider scope and the QML engine that makes it.
struct BuildContext {
    ProviderScope& scope;
    QQmlEngine& engine;
};

// Makes the tool's home view (a QML component, owned by the caller or the engine).
using HomeBuilder = std::function<QQmlComponent*(const BuildContext&)>;

class TavrinBootstrap {
  public:
    // Start-up: the window options, the settings store and the UI under a provider scope bound to
    // `appSpec` and the store, then `extraOverrides` in order. The window step's failures are
    // swallowed; a settings folder or store that fails ends `run` with that error, before any UI.
    static void run(engine::AppHost& host, const AppSpec& appSpec, const HomeBuilder& home,
                    std::vector<Override> extraOverrides = {});

    // The tool's settings folder: $TAVRIN_DATA_DIR/<id> when that is set and not empty, else
    // <user's app-data folder>/Tavrin/<id>, else <temp>/Tavrin/<id>. Creates nothing.
    static std::string settingsDirectory(const std::string& id);

    // The window options `run` hands to the window-management plug-in.
    static WindowOptions windowOptions(const AppSpec& appSpec);

    // Where `run` places the frame's root view: qrc:/Tavrin/TavrinApp.qml.
    static const char* const rootViewUrl;
};

}  // namespace tavrin
