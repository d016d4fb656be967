/*
 * Passes display and cursor queries straight to the engine's plug-in. Nothing is cached here, so
 * each call looks the plug-in up again and returns its answer of that moment.
 */
#include "plugins/screen_information.h"

#include "engine_plugins.h"
#include "plugins/plugin_lookup.h"

namespace tavrin {

engine::ScreenInformationPlugin& ScreenInformation::native() {
    return nativePlugin<engine::ScreenInformationPlugin>(host_, kScreenInformationPluginName);
}

engine::Display ScreenInformation::primaryDisplay() {
    return native().primaryDisplay();
}

std::vector<engine::Display> ScreenInformation::allDisplays() {
    return native().allDisplays();
}

engine::Point ScreenInformation::cursorScreenPoint() {
    return native().cursorScreenPoint();
}

}  // namespace tavrin
