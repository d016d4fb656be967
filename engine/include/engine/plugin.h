// Plug-ins on the engine's C++ side: a plug-in's native part registers one object under its name;
// the app library finds it through AppHost::plugin and reaches its operations.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "engine_api.h"

class QQuickWindow;

namespace engine {

// The base of every plug-in's native part.
class ENGINE_EXPORT Plugin {
  public:
    virtual ~Plugin();
};

// A plug-in operation that failed, or a plug-in that is not registered.
class ENGINE_EXPORT PluginError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
    ~PluginError() override;
};

class ENGINE_EXPORT PluginRegistrar {
  public:
    PluginRegistrar(std::string name, QQuickWindow* view);
    ~PluginRegistrar();

    static PluginRegistrar& from(EnginePluginRegistrarRef ref);
    EnginePluginRegistrarRef ref();

    const std::string& name() const { return name_; }
    // The engine's view, the window a plug-in works on.
    QQuickWindow* view() const { return view_; }
    // Replaces what was registered under this name before.
    void setPlugin(std::unique_ptr<Plugin> plugin);
    Plugin* plugin() const { return plugin_.get(); }

  private:
    std::string name_;
    QQuickWindow* view_;
    std::unique_ptr<Plugin> plugin_;
};

}  // namespace engine
