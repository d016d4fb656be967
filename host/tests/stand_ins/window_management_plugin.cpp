// Stand-in for the native part of the window management plug-in: records its registration.
#include "engine_plugins.h"
#include "event_log.h"

extern "C" __declspec(dllexport) void window_management_plugin_register(
    EnginePluginRegistrarRef registrar) {
    test_support::LogEvent("window_management_plugin_register registrar=%p",
                           static_cast<void*>(registrar));
}
