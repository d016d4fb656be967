// The three plug-ins a host registers with the engine, in this order: file selection, screen
// information, window management. For each, the host asks the engine for the registrar under the
// plug-in's name and calls the plug-in library's registration function with it.
#ifndef ENGINE_PLUGINS_H
#define ENGINE_PLUGINS_H

#include "engine_api.h"

#ifdef __cplusplus
extern "C" {
#endif

static const char kFileSelectionPluginName[] = "file_selection";
static const char kScreenInformationPluginName[] = "screen_information";
static const char kWindowManagementPluginName[] = "window_management";

typedef void (*EnginePluginRegisterFunction)(EnginePluginRegistrarRef registrar);

// Registration functions of the plug-ins' native libraries.
void file_selection_plugin_register(EnginePluginRegistrarRef registrar);
void screen_information_plugin_register(EnginePluginRegistrarRef registrar);
void window_management_plugin_register(EnginePluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif

#endif  // ENGINE_PLUGINS_H
