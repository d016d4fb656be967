#pragma once

#include <cmath>
#include <optional>

#include "color/color.h"
#include "color/format.h"
#include "image/palette.h"
#include "util/color_util.h"

// The conversion of a whole colour or pixel to another format and channel count. It sits in
// image/ rather than beside the channel-value conversions in util/ because a palette pixel's
// values are in its palette's format.

namespace codec {

namespace color_detail {

// The format the channel values of c are in: a palette pixel's values are its palette's.
template <typename C>
Format sourceFormat(const C& c) {
    return c.palette() != nullptr ? c.palette()->format() : c.format();
}

// Fills `to` (n = to.length() channels of to.format()) from c.
template <typename Src, typename Dst>
void fillConverted(const Src& c, Dst& to, double alpha) {
    const Format from = sourceFormat(c);
    const Format target = to.format();
    const int n = to.length();
    const int cn = c.length();
    auto conv = [&](double v) { return convertFormatValue(v, from, target); };
    // The grey value of a one- or two-channel target: whole units unless the source is real.
    auto grey = [&] {
        const double v = cn < 3 ? c[0] : c.luminance();
        return isFloatFormat(from) ? v : std::floor(v);
    };
    if (n == 1) {
        to.set(0, conv(grey()));
    } else if (n == 2) {
        to.set(0, conv(grey()));
        to.set(1, conv(cn == 2 ? c[1] : c.a()));
    } else if (n >= 3 && cn >= n) {
        for (int i = 0; i < n; ++i) to.set(i, conv(c[i]));
    } else if (n >= 3 && cn == 2) {
        const double v = conv(c[0]);
        to.set(0, v);
        to.set(1, v);
        to.set(2, v);
        if (n == 4) to.set(3, conv(c[1]));
    } else {
        for (int i = 0; i < cn; ++i) to.set(i, conv(c[i]));
        const double first = cn >= 1 ? conv(c[0]) : 0;
        for (int i = cn; i < n; ++i) to.set(i, i == 3 ? alpha : (cn == 1 ? first : 0));
    }
}

}  // namespace color_detail

// c (a colour or a pixel; a palette pixel through its palette) converted into `to` (a colour
// or pixel whose format and channel count are the target's); returns `to`. Every value goes
// through convertFormatValue; `alpha` fills a fourth channel the source lacks, unconverted.
template <typename Src, typename Dst>
Dst& convertColor(const Src& c, Dst& to, double alpha = 0) {
    if (color_detail::sourceFormat(c) == to.format() && to.length() == c.length()) {
        for (int i = 0; i < c.length(); ++i) to.set(i, c[i]);
        return to;
    }
    color_detail::fillConverted(c, to, alpha);
    return to;
}

// c converted into a new colour of `format` with numChannels channels (default: c's count).
template <typename Src>
Color convertColor(const Src& c, Format format, std::optional<int> numChannels = std::nullopt,
                   double alpha = 0) {
    Color to(format, numChannels.value_or(c.length()));
    return convertColor(c, to, alpha);
}

}  // namespace codec
