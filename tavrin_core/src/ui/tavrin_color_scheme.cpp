/*
 * Derives a complete light or dark colour scheme from one seed colour. The seed is converted to
 * hue, chroma and tone, of which just the hue is used: the palettes pair a hue with a chroma fixed
 * here. Each colour role then takes a tone from one palette, with one number for light and another
 * for dark, and that tone becomes an opaque ARGB value.
 */
#include "ui/tavrin_color_scheme.h"

#include <cmath>

#include "ui/hct.h"

namespace tavrin {

namespace {

// The colours of one hue and chroma, by tone.
struct TonalPalette {
    double hue;
    double chroma;
    // The chroma is a request: toArgb lowers it where sRGB cannot show it, so tones close to 0 or
    // 100 come out almost grey.
    uint32_t tone(double t) const { return Hct{hue, chroma, t}.toArgb(); }
};

}  // namespace

TavrinColorScheme TavrinColorScheme::fromSeed(uint32_t seed, Brightness brightness) {
    const Hct source = Hct::fromArgb(seed);
    const TonalPalette primary{source.hue, 36.0};
    const TonalPalette secondary{source.hue, 16.0};
    // The wrap keeps the hue below 360: a seed hue of 330 gives 390, which becomes 30.
    const TonalPalette tertiary{std::fmod(source.hue + 60.0, 360.0), 24.0};
    const TonalPalette neutral{source.hue, 6.0};
    const TonalPalette neutralVariant{source.hue, 8.0};
    // Hue and chroma are both fixed, so the error colours are the same whatever the seed.
    const TonalPalette error{25.0, 84.0};
    const bool dark = brightness == Brightness::dark;
    // Tone of a role: (light, dark).
    const auto t = [dark](double light, double darkTone) { return dark ? darkTone : light; };

    TavrinColorScheme s{};
    s.brightness = brightness;
    // With t(40, 80) the light scheme takes tone 40 and the dark scheme tone 80.
    s.primary = primary.tone(t(40, 80));
    s.onPrimary = primary.tone(t(100, 20));
    s.primaryContainer = primary.tone(t(90, 30));
    s.onPrimaryContainer = primary.tone(t(10, 90));
    s.secondary = secondary.tone(t(40, 80));
    s.onSecondary = secondary.tone(t(100, 20));
    s.secondaryContainer = secondary.tone(t(90, 30));
    s.onSecondaryContainer = secondary.tone(t(10, 90));
    s.tertiary = tertiary.tone(t(40, 80));
    s.onTertiary = tertiary.tone(t(100, 20));
    s.tertiaryContainer = tertiary.tone(t(90, 30));
    s.onTertiaryContainer = tertiary.tone(t(10, 90));
    s.error = error.tone(t(40, 80));
    s.onError = error.tone(t(100, 20));
    s.errorContainer = error.tone(t(90, 30));
    s.onErrorContainer = error.tone(t(10, 90));
    s.surface = neutral.tone(t(98, 6));
    s.onSurface = neutral.tone(t(10, 90));
    s.surfaceVariant = neutralVariant.tone(t(90, 30));
    s.onSurfaceVariant = neutralVariant.tone(t(30, 80));
    s.surfaceDim = neutral.tone(t(87, 6));
    s.surfaceBright = neutral.tone(t(98, 24));
    s.surfaceContainerLowest = neutral.tone(t(100, 4));
    s.surfaceContainerLow = neutral.tone(t(96, 10));
    s.surfaceContainer = neutral.tone(t(94, 12));
    s.surfaceContainerHigh = neutral.tone(t(92, 17));
    s.surfaceContainerHighest = neutral.tone(t(90, 22));
    s.outline = neutralVariant.tone(t(50, 60));
    s.outlineVariant = neutralVariant.tone(t(80, 30));
    s.inverseSurface = neutral.tone(t(20, 90));
    s.onInverseSurface = neutral.tone(t(95, 20));
    s.inversePrimary = primary.tone(t(80, 40));
    s.shadow = neutral.tone(0);
    s.scrim = neutral.tone(0);
    // Copies the finished value, so primary must be assigned before this line.
    s.surfaceTint = s.primary;
    return s;
}

}  // namespace tavrin
