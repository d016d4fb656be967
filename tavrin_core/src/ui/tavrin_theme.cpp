/*
 * Builds the light and dark themes from the fixed seed colour and keeps one shared instance of
 * each. The page, app bar and card colours are picked from the generated scheme; the remaining
 * settings keep the defaults of the struct.
 */
#include "ui/tavrin_theme.h"

#include <algorithm>
#include <cmath>

namespace tavrin {

uint32_t withOpacity(uint32_t argb, double opacity) {
    // Out-of-range opacities are clamped first, so alpha stays within 0 to 255. An opacity of 0.5
    // gives 127.5, which lround takes to 128 (0x80).
    const auto alpha = static_cast<uint32_t>(std::lround(std::clamp(opacity, 0.0, 1.0) * 255.0));
    return (alpha << 24) | (argb & 0x00FFFFFFu);
}

TavrinTheme TavrinTheme::baseTheme(Brightness brightness) {
    TavrinTheme theme{};
    theme.colorScheme = TavrinColorScheme::fromSeed(kTavrinSeedColor, brightness);
    const TavrinColorScheme& scheme = theme.colorScheme;
    theme.pageBackground = scheme.surfaceContainerLowest;
    theme.appBarBackground = scheme.surface;
    theme.cardColor = scheme.surfaceContainerLow;
    theme.cardBorderColor = withOpacity(scheme.outlineVariant, 0.5);
    return theme;
}

// The schemes depend on nothing but the brightness, so each is computed once.
const TavrinTheme& TavrinTheme::light() {
    // Built on the first call; C++ runs this initialisation once even when threads race, and the
    // reference stays valid until program exit.
    static const TavrinTheme theme = baseTheme(Brightness::light);
    return theme;
}

const TavrinTheme& TavrinTheme::dark() {
    static const TavrinTheme theme = baseTheme(Brightness::dark);
    return theme;
}

}  // namespace tavrin
