#pragma once

#include "app/app_providers.h"
#include "app/providers.h"
#include "app/tavrin_locale_controller.h"
#include "platform/system_color_scheme.h"
#include "ui/theme_mode_controller.h"

namespace tavrin {

// The current interface language, decided on the first read from the settings and the platform.
inline const Provider<TavrinLocaleController> tavrinLocaleProvider{
    "tavrinLocaleProvider", [](ProviderScope& scope) {
        return std::make_shared<TavrinLocaleController>(scope.get(settingsServiceProvider),
                                                        scope.read(appSpecProvider).id);
    }};

// The current theme mode, read from the settings on the first read.
inline const Provider<ThemeModeController> themeModeProvider{
    "themeModeProvider", [](ProviderScope& scope) {
        return std::make_shared<ThemeModeController>(scope.get(settingsServiceProvider));
    }};

// The desktop's light or dark preference, which the mode "system" follows.
inline const Provider<SystemColorScheme> systemColorSchemeProvider{
    "systemColorSchemeProvider",
    [](ProviderScope&) { return std::make_shared<SystemColorScheme>(); }};

}  // namespace tavrin
