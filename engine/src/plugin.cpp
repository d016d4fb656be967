#include "engine/plugin.h"

#include "engine/file_selection_plugin.h"
#include "engine/screen_information_plugin.h"
#include "engine/window_management_plugin.h"

namespace engine {

// Out-of-line destructors give each interface one home for its type information, so that the app
// library and the plug-ins agree on it across shared objects.
Plugin::~Plugin() = default;
PluginError::~PluginError() = default;
WindowManagementPlugin::~WindowManagementPlugin() = default;
ScreenInformationPlugin::~ScreenInformationPlugin() = default;
FileSelectionPlugin::~FileSelectionPlugin() = default;

PluginRegistrar::PluginRegistrar(std::string name, QQuickWindow* view)
    : name_(std::move(name)), view_(view) {}

PluginRegistrar::~PluginRegistrar() = default;

PluginRegistrar& PluginRegistrar::from(EnginePluginRegistrarRef ref) {
    return *reinterpret_cast<PluginRegistrar*>(ref);
}

EnginePluginRegistrarRef PluginRegistrar::ref() {
    return reinterpret_cast<EnginePluginRegistrarRef>(this);
}

void PluginRegistrar::setPlugin(std::unique_ptr<Plugin> plugin) {
    plugin_ = std::move(plugin);
}

}  // namespace engine
