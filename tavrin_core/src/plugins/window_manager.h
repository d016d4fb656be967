#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/screen_information_plugin.h"
#include "engine/window_management_plugin.h"
#include "engine_app.h"

namespace tavrin {

// What the window is to look like; unset members are left as they are.
struct WindowOptions {
    std::optional<engine::Extent> size;
    bool center = false;
    std::optional<engine::Extent> minimumSize;
    std::optional<std::uint32_t> backgroundColor;  // ARGB
    std::optional<bool> skipTaskbar;
    std::optional<std::string> title;
    std::optional<engine::TitleBarStyle> titleBarStyle;
    bool windowButtonVisible = true;
};

// The first display whose rectangle (at its visible position, with its full size) holds the point.
std::optional<engine::Display> displayAt(engine::Point point,
                                         const std::vector<engine::Display>& displays);

// Where a window of `window` size goes to be centred in the display's visible area. It stays
// inside that area when it does not fit.
engine::Point centeredPosition(engine::Extent window, const engine::Display& display);

// The app's side of the window-management plug-in. Every operation throws engine::PluginError
// when the plug-in fails or is missing.
class WindowManager {
  public:
    explicit WindowManager(engine::AppHost& host) : host_(host) {}

    void ensureInitialized();
    // Applies the options, one step after the other, then starts `completion` from the event loop
    // and returns without waiting for it.
    void waitUntilReadyToShow(const WindowOptions& options, std::function<void()> completion);
    void show();
    void focus();

  private:
    engine::WindowManagementPlugin& native();
    engine::AppHost& host_;
};

}  // namespace tavrin
