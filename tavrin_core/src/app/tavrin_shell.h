#pragma once

#include <string>
#include <string_view>

#include "app/app_spec.h"
#include "app/tavrin_locale.h"
#include "app/tavrin_shell_strings.h"
#include "ui/theme_mode.h"

namespace tavrin {

// What the header's theme button shows: the icon and tooltip of the mode a press switches to.
struct TavrinThemeButton {
    std::string_view icon;  // an icon name of the frame's icon font
    std::string tooltip;
};

TavrinThemeButton themeButtonFor(ThemeMode mode, const TavrinShellStrings& strings);

// "v" + version, as the header shows it.
std::string versionLabel(const AppSpec& appSpec);

// The footer's line: vendor, " — ", tagline, " · ", the feedback phrase.
std::string footerText(const AppSpec& appSpec, const TavrinShellStrings& strings);

// The address the footer opens: the feedback page in the language, with the campaign.
std::string footerUrl(const AppSpec& appSpec, TavrinLocale locale);

// The address the About dialog's link opens: the homepage with the campaign.
std::string aboutUrl(const AppSpec& appSpec);

// The About dialog's legal line: "© <year> <vendor> — <tagline>".
std::string aboutLegalese(const AppSpec& appSpec, const TavrinShellStrings& strings, int year);

}  // namespace tavrin
