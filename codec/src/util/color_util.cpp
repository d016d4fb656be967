/*
 * Reduces colours to a luma value and turns ink amounts and Lab coordinates into RGB integers.
 * Each conversion works in floating point and rounds once, at the end.
 */
#include "util/color_util.h"

#include <cmath>
#include <stdexcept>

namespace codec {

double getLuminance(double r, double g, double b) {
    if (r == g && g == b) return r;
    return 0.299 * r + 0.587 * g + 0.114 * b;
}

namespace {

// Round half away from zero.
int roundHalfAway(double v) {
    return static_cast<int>(std::round(v));
}

}  // namespace

std::array<int, 3> cmykToRgb(int c, int m, int y, int k) {
    // Black scales all three channels alike: c = 51, k = 51 gives red 0.8 * 255 * 0.8 = 163.2, so
    // 163, and k = 255 gives 0 everywhere.
    const double kf = 1.0 - k / 255.0;
    return {roundHalfAway((1.0 - c / 255.0) * 255.0 * kf),
            roundHalfAway((1.0 - m / 255.0) * 255.0 * kf),
            roundHalfAway((1.0 - y / 255.0) * 255.0 * kf)};
}

void cmykToRgb(int c, int m, int y, int k, std::span<int> rgb) {
    if (rgb.size() < 3) throw std::out_of_range("cmykToRgb: output needs three elements");
    const auto v = cmykToRgb(c, m, y, k);
    rgb[0] = v[0];
    rgb[1] = v[1];
    rgb[2] = v[2];
}

std::array<int, 3> labToRgb(double l, double a, double b) {
    double fy = (l + 16.0) / 116.0;
    double fx = a / 500.0 + fy;
    double fz = fy - b / 200.0;
    auto f = [](double t) {
        const double t3 = t * t * t;
        // Inverse of the Lab curve: a cube, with a straight line near black where the two meet at
        // about t = 0.207.
        return t3 > 0.008856 ? t3 : (t - 16.0 / 116.0) / 7.787;
    };
    // Scaling by the white point makes l = 100, a = b = 0 come out as white, about 1.0 in each
    // linear channel.
    const double x = f(fx) * 95.047 / 100.0;
    const double yy = f(fy) * 100.0 / 100.0;
    const double z = f(fz) * 108.883 / 100.0;
    double r = 3.240454836 * x - 1.53713885 * yy - 0.498531547 * z;
    double g = -0.96926639 * x + 1.87601093 * yy + 0.041556082 * z;
    double bb = 0.05564342 * x - 0.20402585 * yy + 1.05722516 * z;
    auto gamma = [](double v) {
        return v > 0.0031308 ? 1.055 * std::pow(v, 1.0 / 2.4) - 0.055 : 12.92 * v;
    };
    auto out = [](double v) {
        double s = v * 255.0;
        // Lab reaches colours outside sRGB, whose channels fall below 0 or above 255, so they are
        // clamped before rounding.
        s = s < 0 ? 0 : (s > 255 ? 255 : s);
        return roundHalfAway(s);
    };
    return {out(gamma(r)), out(gamma(g)), out(gamma(bb))};
}

}  // namespace codec
