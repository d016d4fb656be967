#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace codec {

// BT.601 luma of r, g, b in their own units. A grey (v, v, v) gives exactly v: the weighted
// sum in floating point can land just below v, which a later floor would turn into v - 1.
double getLuminance(double r, double g, double b);

// Ink amounts 0..255 (0 = no ink) to RGB; writes the first three elements of `rgb`.
void cmykToRgb(int c, int m, int y, int k, std::span<int> rgb);
std::array<int, 3> cmykToRgb(int c, int m, int y, int k);

// CIE L*a*b* (D65) to 8-bit sRGB.
std::array<int, 3> labToRgb(double l, double a, double b);

// The luminance of a colour or pixel: getLuminance(r, g, b) of its channels.
template <typename C>
double getLuminance(const C& c) {
    return getLuminance(c.r(), c.g(), c.b());
}

}  // namespace codec
