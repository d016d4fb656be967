/*
 * Checks the theme from the stored mode up to the finished colours. The mode tests cover parsing
 * and the button's cycle; the HCT tests compare the colour conversion with reference figures. The
 * theme tests then use that conversion to measure the light and dark schemes, so a fault in it
 * would show up in their results too.
 */
#include "ui/tavrin_theme.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ui/hct.h"
#include "ui/theme_mode.h"

namespace tavrin {
namespace {

// Hue is an angle, so the shorter way round counts: 359 and 1 differ by 358 directly, but by 360 -
// 358 = 2 across zero. Both inputs must lie within one turn.
double hueDistance(double a, double b) {
    const double d = std::fabs(a - b);
    return std::min(d, 360.0 - d);
}

// Case and spaces count: "Dark" and " light" are not recognised and fall back to system, as does
// an absent value.
TEST(ThemeModeTest, StoredValuesAreComparedExactly) {
    EXPECT_EQ(themeModeFromStored(std::nullopt), ThemeMode::system);
    EXPECT_EQ(themeModeFromStored("light"), ThemeMode::light);
    EXPECT_EQ(themeModeFromStored("dark"), ThemeMode::dark);
    EXPECT_EQ(themeModeFromStored("Dark"), ThemeMode::system);
    EXPECT_EQ(themeModeFromStored("system"), ThemeMode::system);
    EXPECT_EQ(themeModeFromStored(" light"), ThemeMode::system);
    // Whatever name is written to the store must read back as the same mode.
    for (ThemeMode mode : {ThemeMode::system, ThemeMode::light, ThemeMode::dark}) {
        EXPECT_EQ(themeModeFromStored(themeModeName(mode)), mode);
    }
}

TEST(ThemeModeTest, ThreePressesComeBackToSystem) {
    ThemeMode mode = ThemeMode::system;
    mode = nextThemeMode(mode);
    EXPECT_EQ(mode, ThemeMode::light);
    mode = nextThemeMode(mode);
    EXPECT_EQ(mode, ThemeMode::dark);
    mode = nextThemeMode(mode);
    EXPECT_EQ(mode, ThemeMode::system);
}

TEST(HctTest, RoundTripsSrgbColours) {
    for (uint32_t argb : {0xFF3D5AFEu, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF808080u,
                          0xFFFFFFFFu, 0xFF000000u, 0xFF6750A4u, 0xFFB3261Eu}) {
        // Equality can be exact although the conversion uses floating point, because the way back
        // rounds to 8 bits per channel.
        EXPECT_EQ(Hct::fromArgb(argb).toArgb(), argb) << std::hex << argb;
    }
    // Published CAM16 figures under the standard viewing conditions (hue, chroma, and L*).
    const struct {
        uint32_t argb;
        double hue, chroma, tone;
    } references[] = {
        {0xFFFFFFFF, 209.492, 2.869, 100.0},
        {0xFFFF0000, 27.408, 113.357, 53.241},
        {0xFF00FF00, 142.139, 108.410, 87.735},
        {0xFF0000FF, 282.788, 87.230, 32.297},
    };
    for (const auto& r : references) {
        const Hct hct = Hct::fromArgb(r.argb);
        EXPECT_NEAR(hct.hue, r.hue, 0.01) << std::hex << r.argb;
        EXPECT_NEAR(hct.chroma, r.chroma, 0.01) << std::hex << r.argb;
        EXPECT_NEAR(hct.tone, r.tone, 0.01) << std::hex << r.argb;
    }
}

TEST(HctTest, OutOfGamutChromaIsReducedKeepingHueAndTone) {
    const Hct wanted{140.0, 200.0, 50.0};  // far more chroma than sRGB holds
    // wanted itself keeps the chroma of 200; only the trip through ARGB shows what the reduction
    // left.
    const Hct got = Hct::fromArgb(wanted.toArgb());
    EXPECT_NEAR(got.tone, 50.0, 0.5);
    EXPECT_LT(hueDistance(got.hue, 140.0), 2.0);
    EXPECT_LT(got.chroma, 200.0);
    // A lower bound as well, since falling back to grey would also keep the tone.
    EXPECT_GT(got.chroma, 30.0);
}

TEST(TavrinThemeTest, SchemesTakeTheSeedHueAtTheirTones) {
    const double seedHue = Hct::fromArgb(kTavrinSeedColor).hue;
    const struct {
        uint32_t colour;
        double tone;
        double hue;  // negative: not checked
        const char* role;
    } light[] = {
        {TavrinTheme::light().colorScheme.primary, 40, seedHue, "primary"},
        {TavrinTheme::light().colorScheme.onPrimary, 100, -1, "onPrimary"},
        {TavrinTheme::light().colorScheme.tertiary, 40, std::fmod(seedHue + 60, 360), "tertiary"},
        {TavrinTheme::light().colorScheme.surface, 98, -1, "surface"},
        {TavrinTheme::light().colorScheme.surfaceContainerLowest, 100, -1, "lowest"},
        {TavrinTheme::light().colorScheme.surfaceContainerLow, 96, -1, "low"},
        {TavrinTheme::light().colorScheme.outline, 50, -1, "outline"},
        {TavrinTheme::light().colorScheme.outlineVariant, 80, -1, "outlineVariant"},
        {TavrinTheme::dark().colorScheme.primary, 80, seedHue, "dark primary"},
        {TavrinTheme::dark().colorScheme.onPrimary, 20, seedHue, "dark onPrimary"},
        {TavrinTheme::dark().colorScheme.tertiary, 80, std::fmod(seedHue + 60, 360),
         "dark tertiary"},
        {TavrinTheme::dark().colorScheme.surface, 6, -1, "dark surface"},
        {TavrinTheme::dark().colorScheme.surfaceContainerLowest, 4, -1, "dark lowest"},
        {TavrinTheme::dark().colorScheme.outline, 60, -1, "dark outline"},
    };
    // The table holds the dark scheme's rows too, despite its name. The tolerances leave room for
    // rounding to 8-bit channels.
    for (const auto& c : light) {
        const Hct hct = Hct::fromArgb(c.colour);
        EXPECT_NEAR(hct.tone, c.tone, 0.6) << c.role;
        // Rows with -1 skip the hue, which says little for white and near-grey colours.
        if (c.hue >= 0) {
            EXPECT_LT(hueDistance(hct.hue, c.hue), 3.0) << c.role;
        }
    }
    EXPECT_NEAR(Hct::fromArgb(TavrinTheme::light().colorScheme.primary).chroma, 36.0, 1.0);
}

TEST(TavrinThemeTest, FrameSettingsOverTheScheme) {
    for (const TavrinTheme* theme : {&TavrinTheme::light(), &TavrinTheme::dark()}) {
        const TavrinColorScheme& s = theme->colorScheme;
        EXPECT_EQ(theme->pageBackground, s.surfaceContainerLowest);
        EXPECT_EQ(theme->appBarBackground, s.surface);
        EXPECT_EQ(theme->cardColor, s.surfaceContainerLow);
        // The border is outlineVariant with its alpha replaced by 0x80, about half opaque:
        // 0xFFC0C8D0 would become 0x80C0C8D0.
        EXPECT_EQ(theme->cardBorderColor, (s.outlineVariant & 0x00FFFFFFu) | 0x80000000u);
        EXPECT_EQ(theme->cardRadius, 12);
        EXPECT_EQ(theme->buttonRadius, 10);
        EXPECT_EQ(theme->textFieldRadius, 10);
    }
    EXPECT_EQ(TavrinTheme::light().colorScheme.brightness, Brightness::light);
    EXPECT_EQ(TavrinTheme::dark().colorScheme.brightness, Brightness::dark);
    // Light text on the dark primary and the reverse in light.
    EXPECT_GT(lstarFromArgb(TavrinTheme::light().colorScheme.onPrimary),
              lstarFromArgb(TavrinTheme::light().colorScheme.primary));
    // The text must be darker than the button in the dark scheme: tone 20 on tone 80.
    EXPECT_LT(lstarFromArgb(TavrinTheme::dark().colorScheme.onPrimary),
              lstarFromArgb(TavrinTheme::dark().colorScheme.primary));
}

}  // namespace
}  // namespace tavrin
