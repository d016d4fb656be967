#pragma once

#include <cstdint>

namespace tavrin {

enum class Brightness { light, dark };

// A Material 3 colour scheme (opaque ARGB values), generated from a seed colour.
struct TavrinColorScheme {
    Brightness brightness;
    uint32_t primary, onPrimary, primaryContainer, onPrimaryContainer;
    uint32_t secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    uint32_t tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    uint32_t error, onError, errorContainer, onErrorContainer;
    uint32_t surface, onSurface, surfaceVariant, onSurfaceVariant;
    uint32_t surfaceDim, surfaceBright;
    uint32_t surfaceContainerLowest, surfaceContainerLow, surfaceContainer;
    uint32_t surfaceContainerHigh, surfaceContainerHighest;
    uint32_t outline, outlineVariant;
    uint32_t inverseSurface, onInverseSurface, inversePrimary;
    uint32_t shadow, scrim, surfaceTint;

    // The tonal-spot scheme: primary at the seed's hue with chroma 36, secondary chroma 16,
    // tertiary 60 degrees on with chroma 24, neutrals chroma 6 and 8, error at hue 25.
    static TavrinColorScheme fromSeed(uint32_t seed, Brightness brightness);
};

}  // namespace tavrin
