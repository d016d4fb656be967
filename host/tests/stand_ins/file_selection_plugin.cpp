// Stand-in for the native part of the file selection plug-in: records its registration.
#include "engine_plugins.h"
#include "event_log.h"

extern "C" __declspec(dllexport) void file_selection_plugin_register(
    EnginePluginRegistrarRef registrar) {
    test_support::LogEvent("file_selection_plugin_register registrar=%p",
                           static_cast<void*>(registrar));
}
