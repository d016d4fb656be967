/*
 * Fetches a registrar from the engine under each plug-in's name and hands it to that plug-in's own
 * register function.
 */
#include "native_plugins.h"

#include "engine_plugins.h"

namespace host {

void RegisterNativePlugins(EngineRef engine) {
    file_selection_plugin_register(engine_get_plugin_registrar(engine, kFileSelectionPluginName));
    screen_information_plugin_register(
        engine_get_plugin_registrar(engine, kScreenInformationPluginName));
    window_management_plugin_register(
        engine_get_plugin_registrar(engine, kWindowManagementPluginName));
}

}  // namespace host
