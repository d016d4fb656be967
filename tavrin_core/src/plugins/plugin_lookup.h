#pragma once

#include <string>

#include "engine/plugin.h"
#include "engine_app.h"

namespace tavrin {

// The native part registered under `name`, of type T. A plug-in the host did not register makes
// every call fail, as the engine's plug-ins do.
template <class T>
T& nativePlugin(engine::AppHost& host, const char* name) {
    auto* plugin = dynamic_cast<T*>(host.plugin(name));
    if (plugin == nullptr) throw engine::PluginError(std::string(name) + " is not registered");
    return *plugin;
}

}  // namespace tavrin
