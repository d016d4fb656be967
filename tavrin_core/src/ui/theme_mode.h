#pragma once

#include <optional>
#include <string_view>

namespace tavrin {

// The three theme modes, in the order the theme button cycles through them.
enum class ThemeMode { system, light, dark };

// The stored form: "system", "light" or "dark".
std::string_view themeModeName(ThemeMode mode);

// The mode a stored value names: exactly "light" or "dark"; anything else means system.
ThemeMode themeModeFromStored(std::optional<std::string_view> stored);

// The mode after a press of the theme button: system, light, dark, system.
ThemeMode nextThemeMode(ThemeMode mode);

}  // namespace tavrin
