/*
 * Builds the texts and addresses of the window's chrome as pure functions of the app's spec, one
 * language's strings and the theme mode, so a caller asks again after any of these changes.
 */
#include "app/tavrin_shell.h"

#include "tavrin_links.h"

namespace tavrin {

// A press cycles light, dark, system, light. The system case breaks to the final return, which
// also serves a value outside the enum, so no path ends without a button.
TavrinThemeButton themeButtonFor(ThemeMode mode, const TavrinShellStrings& strings) {
    switch (mode) {
        case ThemeMode::light:
            return {"dark_mode", strings.switchToDark};
        case ThemeMode::dark:
            return {"brightness_auto", strings.switchToSystem};
        case ThemeMode::system:
            break;
    }
    return {"light_mode", strings.switchToLight};
}

std::string versionLabel(const AppSpec& appSpec) {
    return "v" + appSpec.version;
}

std::string footerText(const AppSpec& appSpec, const TavrinShellStrings& strings) {
    return appSpec.vendor + " — " + strings.tagline + " · " + strings.feedback;
}

std::string footerUrl(const AppSpec& appSpec, TavrinLocale locale) {
    return tavrinTrackedUrl(tavrinFeedbackUrl(locale), "footer", appSpec.id, appSpec.version);
}

std::string aboutUrl(const AppSpec& appSpec) {
    return tavrinTrackedUrl(appSpec.homepage, "about", appSpec.id, appSpec.version);
}

std::string aboutLegalese(const AppSpec& appSpec, const TavrinShellStrings& strings, int year) {
    return "© " + std::to_string(year) + " " + appSpec.vendor + " — " + strings.tagline;
}

}  // namespace tavrin
