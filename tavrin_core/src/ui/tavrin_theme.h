#pragma once

#include <cstdint>

#include "ui/tavrin_color_scheme.h"

namespace tavrin {

// The frame's seed colour.
inline constexpr uint32_t kTavrinSeedColor = 0xFF3D5AFE;

// A text style of the Material 3 type scale (logical pixels; weight 100..900).
struct TavrinTextStyle {
    double size;
    int weight;
    double letterSpacing;
    double lineHeight;
};

// The Material 3 type scale entries the frame's screens use.
struct TavrinTextTheme {
    TavrinTextStyle titleLarge{22, 400, 0, 28};
    TavrinTextStyle titleMedium{16, 500, 0.15, 24};
    TavrinTextStyle bodyLarge{16, 400, 0.5, 24};
    TavrinTextStyle bodyMedium{14, 400, 0.25, 20};
    TavrinTextStyle bodySmall{12, 400, 0.4, 16};
    TavrinTextStyle labelLarge{14, 500, 0.1, 20};
    TavrinTextStyle labelMedium{12, 500, 0.5, 16};
    TavrinTextStyle labelSmall{11, 500, 0.5, 16};
};

// One of the frame's two themes: the seed's colour scheme and the frame's settings over it.
struct TavrinTheme {
    TavrinColorScheme colorScheme;
    TavrinTextTheme textTheme;
    uint32_t pageBackground;    // the lowest surface container
    uint32_t appBarBackground;  // surface
    double appBarScrolledUnderElevation = 1;
    uint32_t cardColor;  // the low surface container
    double cardElevation = 0;
    double cardRadius = 12;
    uint32_t cardBorderColor;  // outline variant at half opacity
    double dividerSpace = 1;
    bool denseTextFields = true;
    double textFieldRadius = 10;  // outlined border
    double buttonRadius = 10;     // filled, outlined and text buttons

    static TavrinTheme baseTheme(Brightness brightness);
    static const TavrinTheme& light();
    static const TavrinTheme& dark();
};

// The colour with its alpha replaced by round(opacity * 255).
uint32_t withOpacity(uint32_t argb, double opacity);

}  // namespace tavrin
