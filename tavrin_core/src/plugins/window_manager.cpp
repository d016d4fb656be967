/*
 * Applies optional window settings through the engine's window plug-in and works out where a
 * centred window goes. Centring asks the screen plug-in for the cursor and the displays, takes the
 * display under the cursor or else the primary one, and derives the top-left corner from its
 * visible area. The completion is queued last, so it runs from the event loop after the settings
 * were applied.
 */
#include "plugins/window_manager.h"

#include <QQuickWindow>
#include <QTimer>
#include <algorithm>

#include "engine_plugins.h"
#include "plugins/plugin_lookup.h"
#include "plugins/screen_information.h"

namespace tavrin {

namespace {

bool contains(const engine::Display& display, engine::Point point) {
    // The rectangle at the visible position with the display's full size.
    const engine::Point origin = display.visiblePosition.value_or(engine::Point{});
    // Right and bottom edges are excluded: with two displays 1920 wide at x 0 and 1920, a point at
    // x 1920 belongs to the second only.
    return point.x >= origin.x && point.x < origin.x + display.size.width && point.y >= origin.y &&
           point.y < origin.y + display.size.height;
}

}  // namespace

std::optional<engine::Display> displayAt(engine::Point point,
                                         const std::vector<engine::Display>& displays) {
    const auto found = std::find_if(displays.begin(), displays.end(),
                                    [&](const engine::Display& d) { return contains(d, point); });
    if (found == displays.end()) return std::nullopt;
    return *found;
}

engine::Point centeredPosition(engine::Extent window, const engine::Display& display) {
    // Position and size count only as a pair. If either is missing, both fall back, to 0,0 and the
    // full size.
    const bool reported = display.visiblePosition.has_value() && display.visibleSize.has_value();
    const engine::Point origin = reported ? *display.visiblePosition : engine::Point{};
    const engine::Extent visible = reported ? *display.visibleSize : display.size;
    // A window of 800 x 600 in a visible area of 1920 x 1040 at 0,40 gets x = 960 - 400 = 560 and
    // y = 40 + (520 - 300) = 260.
    const double x = (origin.x + visible.width / 2) - window.width / 2;
    const double y = origin.y + (visible.height / 2 - window.height / 2);
    // A window larger than the visible area would start above or left of it, its title bar out of
    // reach: its top-left corner stays inside instead.
    return {std::max(x, origin.x), std::max(y, origin.y)};
}

engine::WindowManagementPlugin& WindowManager::native() {
    return nativePlugin<engine::WindowManagementPlugin>(host_, kWindowManagementPluginName);
}

void WindowManager::ensureInitialized() {
    native().ensureInitialized();
}

void WindowManager::show() {
    native().show();
}

void WindowManager::focus() {
    native().focus();
}

void WindowManager::waitUntilReadyToShow(const WindowOptions& options,
                                         std::function<void()> completion) {
    auto& window = native();
    window.waitUntilReadyToShow();
    if (options.titleBarStyle) {
        window.setTitleBarStyle(*options.titleBarStyle, options.windowButtonVisible);
    }
    // These states are left before the size and position are set, so that both are applied to a
    // normal window.
    if (window.isFullScreen()) window.setFullScreen(false);
    if (window.isMaximized()) window.unmaximize();
    if (window.isMinimized()) window.restore();
    if (options.size) window.setSize(*options.size);
    if (options.center) {
        ScreenInformation screens(host_);
        // Read back from the window after any setSize above, so centring also works when the
        // options give no size.
        const engine::Extent size = window.getSize();
        const engine::Point pointer = screens.cursorScreenPoint();
        auto display = displayAt(pointer, screens.allDisplays());
        if (!display) display = screens.primaryDisplay();
        window.setPosition(centeredPosition(size, *display));
    }
    if (options.minimumSize) window.setMinimumSize(*options.minimumSize);
    if (options.backgroundColor) window.setBackgroundColor(*options.backgroundColor);
    if (options.skipTaskbar) window.setSkipTaskbar(*options.skipTaskbar);
    if (options.title) window.setTitle(*options.title);
    // Tied to the view: an action still queued when the view ends is dropped.
    if (completion) QTimer::singleShot(0, &host_.view(), std::move(completion));
}

}  // namespace tavrin
