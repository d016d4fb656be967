#include "ui/theme_mode_controller.h"

#include <string>

namespace tavrin {

namespace {

constexpr char kThemeModeKey[] = "themeMode";

}  // namespace

ThemeModeController::ThemeModeController(std::shared_ptr<SettingsService> settings)
    : _settings(std::move(settings)) {
    const std::optional<std::string> stored = _settings->getString(kThemeModeKey);
    _state = themeModeFromStored(stored ? std::optional<std::string_view>(*stored) : std::nullopt);
}

QFuture<void> ThemeModeController::toggle() {
    return set(nextThemeMode(_state));
}

QFuture<void> ThemeModeController::set(ThemeMode mode) {
    _state = mode;
    emit changed();
    return _settings->setString(kThemeModeKey, std::string(themeModeName(mode)));
}

}  // namespace tavrin
