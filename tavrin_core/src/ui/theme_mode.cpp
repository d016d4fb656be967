/*
 * Converts theme modes to and from their stored names and gives the next mode in the button's
 * cycle. Reading accepts what themeModeName writes, so a saved mode survives the round trip.
 */
#include "ui/theme_mode.h"

namespace tavrin {

std::string_view themeModeName(ThemeMode mode) {
    switch (mode) {
        case ThemeMode::light:
            return "light";
        case ThemeMode::dark:
            return "dark";
        case ThemeMode::system:
            break;
    }
    // Reached for system, and also for a value outside the enum.
    return "system";
}

ThemeMode themeModeFromStored(std::optional<std::string_view> stored) {
    // An empty optional compares unequal to any text, so a missing value falls through to system.
    if (stored == "light") return ThemeMode::light;
    if (stored == "dark") return ThemeMode::dark;
    return ThemeMode::system;
}

ThemeMode nextThemeMode(ThemeMode mode) {
    switch (mode) {
        case ThemeMode::system:
            return ThemeMode::light;
        case ThemeMode::light:
            return ThemeMode::dark;
        case ThemeMode::dark:
            break;
    }
    return ThemeMode::system;
}

}  // namespace tavrin
