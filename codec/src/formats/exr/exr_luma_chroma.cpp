#include "formats/exr/exr_luma_chroma.h"

#include <algorithm>
#include <vector>

namespace codec {

namespace {

// The column and row of each pixel's sample in a plane: the nearest stored one at or before
// it, else the first one; -1 when the plane stores none.
std::vector<int64_t> sampleIndex(int64_t size, int64_t sampling, int64_t origin) {
    std::vector<int64_t> index(static_cast<size_t>(size), -1);
    int64_t last = -1;
    for (int64_t i = 0; i < size; ++i) {
        const int64_t r = (origin + i) % sampling;
        if ((r + sampling) % sampling == 0) last = i;
        index[static_cast<size_t>(i)] = last;
    }
    const auto first = std::find_if(index.begin(), index.end(), [](int64_t v) { return v >= 0; });
    if (first != index.end()) std::fill(index.begin(), first, *first);
    return index;
}

// Columns are counted from the data window's left edge: a line holds width / xSampling samples
// at 0, xSampling, 2 xSampling...
std::vector<int64_t> columnIndex(int64_t width, int64_t sampling) {
    std::vector<int64_t> index(static_cast<size_t>(width), -1);
    const int64_t count = width / sampling;
    if (count == 0) return index;
    for (int64_t x = 0; x < width; ++x) {
        index[static_cast<size_t>(x)] = std::min(x / sampling, count - 1) * sampling;
    }
    return index;
}

class PlaneReader {
  public:
    PlaneReader(const ExrSampledPlane& plane, int64_t width, int64_t height, int64_t top)
        : data_(*plane.data),
          columns_(columnIndex(width, plane.xSampling)),
          rows_(sampleIndex(height, plane.ySampling, top)),
          pixel_(plane.data->getPixel(0, 0)) {}

    double at(int64_t x, int64_t y) {
        const int64_t c = columns_[static_cast<size_t>(x)];
        const int64_t r = rows_[static_cast<size_t>(y)];
        if (c < 0 || r < 0) return 0;
        return data_.getPixel(c, r, pixel_)[0];
    }

  private:
    ImageData& data_;
    std::vector<int64_t> columns_;
    std::vector<int64_t> rows_;
    Pixel pixel_;
};

// Solves the 3 x 3 system m x = v by Cramer's rule.
std::array<double, 3> solve(const std::array<std::array<double, 3>, 3>& m,
                            const std::array<double, 3>& v) {
    const auto det = [](const std::array<std::array<double, 3>, 3>& a) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
               a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    const double d = det(m);
    std::array<double, 3> x{};
    for (int k = 0; k < 3; ++k) {
        auto a = m;
        for (int r = 0; r < 3; ++r) a[r][k] = v[r];
        x[k] = det(a) / d;
    }
    return x;
}

}  // namespace

std::array<double, 3> exrLuminanceWeights(
    const std::optional<std::array<float, 8>>& chromaticities) {
    // ITU-R BT.709 primaries and the D65 white point.
    constexpr std::array<float, 8> kStandard = {0.64f, 0.33f, 0.30f,   0.60f,
                                                0.15f, 0.06f, 0.3127f, 0.3290f};
    const std::array<float, 8>& c = chromaticities.value_or(kStandard);
    for (int i = 1; i < 8; i += 2) {
        if (!(c[i] > 0)) return exrLuminanceWeights(std::nullopt);
    }
    // The primaries' XYZ at luminance 1 in the columns; the scales that add them up to the
    // white point are the luminance of each primary in white.
    std::array<std::array<double, 3>, 3> m{};
    for (int k = 0; k < 3; ++k) {
        const double x = c[2 * k], y = c[2 * k + 1];
        m[0][k] = x / y;
        m[1][k] = 1;
        m[2][k] = (1 - x - y) / y;
    }
    const double wx = c[6], wy = c[7];
    std::array<double, 3> w = solve(m, {wx / wy, 1, (1 - wx - wy) / wy});
    const double sum = w[0] + w[1] + w[2];
    if (!(sum > 0) || !(w[1] != 0)) return exrLuminanceWeights(std::nullopt);
    for (double& v : w) v /= sum;
    return w;
}

void exrLumaChromaToRgb(const ExrSampledPlane& y, const ExrSampledPlane& ry,
                        const ExrSampledPlane& by, int64_t top,
                        const std::array<double, 3>& weights, ImageData& rgb) {
    const int64_t width = rgb.width();
    const int64_t height = rgb.height();
    PlaneReader luma(y, width, height, top);
    PlaneReader red(ry, width, height, top);
    PlaneReader blue(by, width, height, top);
    for (int64_t row = 0; row < height; ++row) {
        for (int64_t x = 0; x < width; ++x) {
            const double l = luma.at(x, row);
            const double cr = red.at(x, row);
            const double cb = blue.at(x, row);
            double r = l, g = l, b = l;
            if (cr != 0 || cb != 0) {
                r = (cr + 1) * l;
                b = (cb + 1) * l;
                g = (l - r * weights[0] - b * weights[2]) / weights[1];
            }
            rgb.setPixelRgb(x, row, r, g, b);
        }
    }
}

}  // namespace codec
