#pragma once

#include <string_view>

namespace tavrin {

// The packaged icon font the frame draws its symbols with.
inline constexpr std::string_view kTavrinIconFontFamily = "Material Icons";

// The code point of an icon of that font by its name ("language", "more_vert"), or 0 when the
// frame does not know the name. The code points are the font's own (its package's css lists
// them).
char32_t tavrinIconCodePoint(std::string_view name);

}  // namespace tavrin
