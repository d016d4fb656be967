#include "app/tavrin_shell.h"

#include "tavrin_links.h"

namespace tavrin {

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

std::string versionLabel(const AppSpec& spec) {
    return "v" + spec.version;
}

std::string footerText(const AppSpec& spec, const TavrinShellStrings& strings) {
    return spec.vendor + " — " + strings.tagline + " · " + strings.feedback;
}

std::string footerUrl(const AppSpec& spec, TavrinLocale locale) {
    return tavrinTrackedUrl(tavrinFeedbackUrl(locale), "footer", spec.id, spec.version);
}

std::string aboutUrl(const AppSpec& spec) {
    return tavrinTrackedUrl(spec.homepage, "about", spec.id, spec.version);
}

std::string aboutLegalese(const AppSpec& spec, const TavrinShellStrings& strings, int year) {
    return "© " + std::to_string(year) + " " + spec.vendor + " — " + strings.tagline;
}

}  // namespace tavrin
