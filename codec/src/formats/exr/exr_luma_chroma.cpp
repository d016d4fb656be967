#include "formats/exr/exr_luma_chroma.h"

#include <algorithm>
#include <vector>

#include "image/pixel.h"

namespace codec {

namespace {

// Where each pixel falls between two stored samples along one axis: the samples' positions and
// the weight of the second. Before the first stored sample and after the last, that one alone.
struct Between {
    int64_t first = -1;  // -1: the plane stores no sample on this axis
    int64_t second = -1;
    double weight = 0;
};

std::vector<Between> betweenSamples(const std::vector<int64_t>& stored, int64_t size) {
    std::vector<Between> out(static_cast<size_t>(size));
    if (stored.empty()) return out;
    size_t k = 0;
    for (int64_t i = 0; i < size; ++i) {
        while (k + 1 < stored.size() && stored[k + 1] <= i) ++k;
        Between& b = out[static_cast<size_t>(i)];
        b.first = b.second = stored[k];
        if (i > stored[k] && k + 1 < stored.size()) {
            b.second = stored[k + 1];
            b.weight =
                static_cast<double>(i - stored[k]) / static_cast<double>(stored[k + 1] - stored[k]);
        }
    }
    return out;
}

// Columns are counted from the data window's left edge (a line holds width / xSampling samples
// at 0, xSampling, 2 xSampling...); rows from the file's origin, on which the sampling counts.
std::vector<int64_t> storedColumns(int64_t width, int64_t sampling) {
    std::vector<int64_t> stored;
    for (int64_t k = 0; k < width / sampling; ++k) stored.push_back(k * sampling);
    return stored;
}

std::vector<int64_t> storedRows(int64_t height, int64_t sampling, int64_t top) {
    std::vector<int64_t> stored;
    for (int64_t r = 0; r < height; ++r) {
        if (((top + r) % sampling + sampling) % sampling == 0) stored.push_back(r);
    }
    return stored;
}

// A plane read at every pixel: subsampled samples are interpolated linearly between the stored
// ones on each axis.
class PlaneReader {
  public:
    PlaneReader(const ExrSampledPlane& plane, int64_t width, int64_t height, int64_t top)
        : data_(*plane.data),
          columns_(betweenSamples(storedColumns(width, plane.xSampling), width)),
          rows_(betweenSamples(storedRows(height, plane.ySampling, top), height)),
          pixel_(plane.data->getPixel(0, 0)) {}

    double at(int64_t x, int64_t y) {
        const Between& c = columns_[static_cast<size_t>(x)];
        const Between& r = rows_[static_cast<size_t>(y)];
        if (c.first < 0 || r.first < 0) return 0;
        const double top = mix(sample(c.first, r.first), sample(c.second, r.first), c.weight);
        if (r.weight == 0) return top;
        const double bottom = mix(sample(c.first, r.second), sample(c.second, r.second), c.weight);
        return mix(top, bottom, r.weight);
    }

  private:
    static double mix(double a, double b, double w) { return w == 0 ? a : a + (b - a) * w; }
    double sample(int64_t x, int64_t y) { return data_.getPixel(x, y, pixel_)[0]; }

    ImageData& data_;
    std::vector<Between> columns_;
    std::vector<Between> rows_;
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
