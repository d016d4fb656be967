// What the engine offers the app library it loads (C++, Qt): the QML engine, the view, and the
// native plug-ins registered by the host. The app library exports the entry point
//   extern "C" void engine_app_main(engine::AppHost* host, int argc, const char* const* argv);
// which the engine calls once from the event loop after the view exists.
#ifndef ENGINE_APP_H
#define ENGINE_APP_H

#include <string>
#include <string_view>

#include "engine_api.h"

class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace engine {

class Plugin;

class ENGINE_EXPORT AppHost {
  public:
    virtual ~AppHost();

    virtual QQmlEngine& qmlEngine() = 0;
    virtual QQuickWindow& view() = 0;
    // Makes `root` the view's content: it fills the view and is owned by the view from now on.
    virtual void setContent(QQuickItem* root) = 0;
    // The plug-in registered under `name`, or nullptr when the host registered none.
    virtual Plugin* plugin(std::string_view name) = 0;
    // The engine's assets folder, resolved.
    virtual std::string assetsPath() const = 0;
};

}  // namespace engine

extern "C" {
typedef void (*EngineAppEntryPoint)(engine::AppHost* host, int argc, const char* const* argv);
}

#endif  // ENGINE_APP_H
