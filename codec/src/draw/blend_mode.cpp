/*
 * Computes one channel of each blend mode from normalised values, one channel per call and without
 * any state. Results are not clamped here: addition can exceed 1 and subtract can fall below 0.
 */
#include "draw/blend_mode.h"

#include <algorithm>
#include <cmath>

namespace codec {

std::string toString(BlendMode mode) {
    static const char* const kNames[] = {"direct",     "alpha",    "lighten",   "screen",
                                         "dodge",      "addition", "darken",    "multiply",
                                         "burn",       "overlay",  "softLight", "hardLight",
                                         "difference", "subtract", "divide"};
    return std::string("BlendMode.") + kNames[static_cast<int>(mode)];
}

namespace {

// The quotient is capped at 0.99 so that 1 - q cannot reach zero. With both alphas 1, o = 0.5 and
// b = 0.4 give 0.4 / 0.5 = 0.8, while b = 0.6 fails the test and gives the full oa * ba = 1.
double dodge(double o, double b, double oa, double ba) {
    double q = o / std::clamp(oa, 0.01, 1.0) * (oa >= 0 ? 1.0 : 0.0);
    q = std::clamp(q, 0.0, 0.99);
    const double r = o * (1 - ba) + b * (1 - oa);
    if (oa * ba >= o * ba + b * oa) return b * oa / (1 - q) + r;
    return oa * ba + r;
}

// The shared form of overlay and hard light; `low` picks the first branch.
double overlayForm(bool low, double o, double b, double oa, double ba) {
    // Both branches give the same value at the switching point, so the curve has no jump there.
    // With both alphas 1, o = 0.5 and b = 0.25 give 0.25 here.
    if (low) return 2 * o * b + o * (1 - ba) + b * (1 - oa);
    return oa * ba - 2 * (ba - b) * (oa - o) + o * (1 - ba) + b * (1 - oa);
}

}  // namespace

double blendChannel(BlendMode mode, double o, double b, double oa, double ba) {
    switch (mode) {
        case BlendMode::direct:
        case BlendMode::alpha:
            return o;
        case BlendMode::lighten:
            return std::max(b, o);
        case BlendMode::screen:
            return 1 - (1 - o) * (1 - b);
        case BlendMode::dodge:
            return dodge(o, b, oa, ba);
        case BlendMode::addition:
            return b + o;
        case BlendMode::darken:
            return std::min(b, o);
        case BlendMode::multiply:
            return b * o;
        case BlendMode::burn:
            // Zero is answered first to avoid the division. Small o can go negative: o = 0.5 and b
            // = 0.4 give -0.2.
            return o == 0 ? 0 : 1 - (1 - b) / o;
        case BlendMode::overlay:
            // Overlay picks its branch by the base channel, hard light by the overlay channel.
            return overlayForm(2 * b < ba, o, b, oa, ba);
        case BlendMode::softLight:
            // The formula divides by ba. With both alphas 1, o = 0.5 leaves b unchanged.
            if (ba == 0) return 0;
            return b * (oa * (b / ba) + 2 * o * (1 - b / ba)) + o * (1 - ba) + b * (1 - oa);
        case BlendMode::hardLight:
            return overlayForm(2 * o < oa, o, b, oa, ba);
        case BlendMode::difference:
            return std::abs(o - b);
        case BlendMode::subtract:
            return b - o;
        case BlendMode::divide:
            return o == 0 ? 0 : b / o;
    }
    return o;
}

}  // namespace codec
