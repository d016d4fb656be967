// Stand-in for the native part of the screen information plug-in: records its registration.
#include "engine_plugins.h"
#include "event_log.h"

extern "C" __declspec(dllexport) void screen_information_plugin_register(
    EnginePluginRegistrarRef registrar) {
    test_support::LogEvent("screen_information_plugin_register registrar=%p",
                           static_cast<void*>(registrar));
}
