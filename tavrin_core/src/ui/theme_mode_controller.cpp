/*
 * Loads the theme mode from the settings store at construction and then keeps it in memory. A
 * toggle goes through set, which updates the state, signals the change and writes the mode's name
 * back.
 */
#include "ui/theme_mode_controller.h"

#include <string>

namespace tavrin {

namespace {

constexpr char kThemeModeKey[] = "themeMode";

}  // namespace

ThemeModeController::ThemeModeController(std::shared_ptr<SettingsService> settings)
    : settings_(std::move(settings)) {
    const std::optional<std::string> stored = settings_->getString(kThemeModeKey);
    // The view points into stored, which outlives the call.
    state_ = themeModeFromStored(stored ? std::optional<std::string_view>(*stored) : std::nullopt);
}

QFuture<void> ThemeModeController::toggle() {
    return set(nextThemeMode(state_));
}

QFuture<void> ThemeModeController::set(ThemeMode mode) {
    // Assigned before the signal, so a slot that calls state() sees the new mode.
    state_ = mode;
    emit changed();
    return settings_->setString(kThemeModeKey, std::string(themeModeName(mode)));
}

}  // namespace tavrin
