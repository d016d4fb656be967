#pragma once

#include <vector>

#include "engine/screen_information_plugin.h"
#include "engine_app.h"

namespace tavrin {

// The app's side of the screen-information plug-in; every call throws engine::PluginError when
// the plug-in fails or is missing.
class ScreenInformation {
  public:
    explicit ScreenInformation(engine::AppHost& host) : host_(host) {}

    engine::Display primaryDisplay();
    std::vector<engine::Display> allDisplays();
    engine::Point cursorScreenPoint();

  private:
    engine::ScreenInformationPlugin& native();
    engine::AppHost& host_;
};

}  // namespace tavrin
