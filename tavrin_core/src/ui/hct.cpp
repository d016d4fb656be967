/*
 * Converts between ARGB colours and hue, chroma and tone, where hue and chroma come from the CAM16
 * colour model and tone is the CIE lightness L*. Reading goes from sRGB channels to linear light
 * and XYZ, then to CAM16 for hue and chroma and to L* for tone. Writing searches instead: it
 * bisects the CAM16 lightness J until the luminance matches the tone, and lowers the chroma when
 * sRGB cannot hold the colour. Both directions share one set of viewing conditions. Linear light
 * and XYZ are on a scale of 0 to 100, not 0 to 1.
 */
#include "ui/hct.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace tavrin {

namespace {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

// The middle row gives the luminance Y; its weights add up to 1, so white has Y 100.
constexpr Mat3 kSrgbToXyz = {{{0.41233895, 0.35762064, 0.18051042},
                              {0.2126, 0.7152, 0.0722},
                              {0.01932141, 0.11916382, 0.95034478}}};
// Inverse of kSrgbToXyz. The two must change together, or colours would shift in a round trip.
constexpr Mat3 kXyzToSrgb = {{{3.2413774792388685, -1.5376652402851851, -0.49885366846268053},
                              {-0.9691452513005321, 1.8758853451067872, 0.04156585616912061},
                              {0.05562093689691305, -0.20395524564742123, 1.0571799111220335}}};
constexpr Mat3 kXyzToCam16Rgb = {{{0.401288, 0.650173, -0.051461},
                                  {-0.250268, 1.204414, 0.045854},
                                  {-0.002079, 0.048952, 0.953127}}};
// Inverse of kXyzToCam16Rgb, rounded; the same holds for this pair.
constexpr Mat3 kCam16RgbToXyz = {{{1.8620678, -1.0112547, 0.14918678},
                                  {0.38752654, 0.62144744, -0.00897398},
                                  {-0.01584150, -0.03412294, 1.0499644}}};
constexpr Vec3 kWhitePointD65 = {95.047, 100.0, 108.883};

Vec3 multiply(const Mat3& m, const Vec3& v) {
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2],
            m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

double degrees(double radians) {
    return radians * 180.0 / std::numbers::pi;
}
double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// fmod keeps the sign of its input, so -30 stays -30 and needs the added 360 to become 330.
double sanitizeDegrees(double degrees) {
    degrees = std::fmod(degrees, 360.0);
    return degrees < 0 ? degrees + 360.0 : degrees;
}

// Constants of the CIE L* curve: a cube root above kEpsilon and a straight line below it, which
// meet at L* 8.
constexpr double kEpsilon = 216.0 / 24389.0;
constexpr double kKappa = 24389.0 / 27.0;

double labF(double t) {
    return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0) / 116.0;
}

double labInvF(double ft) {
    const double ft3 = ft * ft * ft;
    return ft3 > kEpsilon ? ft3 : (116.0 * ft - 16.0) / kKappa;
}

// L* 50 gives (50 + 16) / 116 = 0.569, whose cube is 0.184, so Y is about 18.4.
double yFromLstar(double lstar) {
    return 100.0 * labInvF((lstar + 16.0) / 116.0);
}
double lstarFromY(double y) {
    return 116.0 * labF(y / 100.0) - 16.0;
}

// sRGB channel (0..255) to linear light (0..100).
double linearized(int channel) {
    const double n = channel / 255.0;
    return (n <= 0.040449936 ? n / 12.92 : std::pow((n + 0.055) / 1.055, 2.4)) * 100.0;
}

// Linear light (0..100) to an sRGB channel (0..255).
int delinearized(double linear) {
    const double n = linear / 100.0;
    const double v = n <= 0.0031308 ? n * 12.92 : 1.055 * std::pow(n, 1.0 / 2.4) - 0.055;
    // The clamp keeps a value out of range from spilling into the neighbouring channel when
    // argbFromLinear shifts it.
    return std::clamp(static_cast<int>(std::lround(v * 255.0)), 0, 255);
}

// The result is opaque whatever the source was: xyzFromArgb drops the alpha byte, so a round trip
// loses transparency.
uint32_t argbFromLinear(const Vec3& linear) {
    return 0xFF000000u | (static_cast<uint32_t>(delinearized(linear[0])) << 16) |
           (static_cast<uint32_t>(delinearized(linear[1])) << 8) |
           static_cast<uint32_t>(delinearized(linear[2]));
}

Vec3 xyzFromArgb(uint32_t argb) {
    return multiply(kSrgbToXyz, {linearized((argb >> 16) & 0xFF), linearized((argb >> 8) & 0xFF),
                                 linearized(argb & 0xFF)});
}

// CAM16 viewing conditions: the standard ones of the Material colour system.
struct ViewingConditions {
    // make() fills these by position, so their order must match its return statement, where nbb
    // also serves as ncb and f as nc.
    double n, aw, nbb, ncb, c, nc, fl, flRoot, z;
    Vec3 rgbD;

    static const ViewingConditions& standard() {
        // Built on first use, once even when several threads arrive together, and only read
        // afterwards.
        static const ViewingConditions conditions = make();
        return conditions;
    }

  private:
    static ViewingConditions make() {
        // About 11.73: 200 / pi is 63.66, times 18.42 / 100.
        const double adaptingLuminance = (200.0 / std::numbers::pi) * yFromLstar(50.0) / 100.0;
        const double backgroundLstar = 50.0;
        const double surround = 2.0;
        const Vec3 rgbW = multiply(kXyzToCam16Rgb, kWhitePointD65);
        // A surround of 2 gives f = 1.0 and, through the first branch, c = 0.69.
        const double f = 0.8 + surround / 10.0;
        const double c = f >= 0.9 ? 0.59 + (0.69 - 0.59) * ((f - 0.9) * 10.0)
                                  : 0.525 + (0.59 - 0.525) * ((f - 0.8) * 10.0);
        // The degree of adaptation to the white point, about 0.85 here; at 1 the white would be
        // discounted fully, at 0 not at all.
        const double d = std::clamp(
            f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0)), 0.0, 1.0);
        const Vec3 rgbD = {d * (100.0 / rgbW[0]) + 1.0 - d, d * (100.0 / rgbW[1]) + 1.0 - d,
                           d * (100.0 / rgbW[2]) + 1.0 - d};
        const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
        const double k4 = k * k * k * k;
        const double k4F = 1.0 - k4;
        const double fl =
            k4 * adaptingLuminance + 0.1 * k4F * k4F * std::cbrt(5.0 * adaptingLuminance);
        const double n = yFromLstar(backgroundLstar) / kWhitePointD65[1];
        const double z = 1.48 + std::sqrt(n);
        const double nbb = 0.725 / std::pow(n, 0.2);
        Vec3 rgbA;
        for (int i = 0; i < 3; ++i) {
            const double af = std::pow(fl * rgbD[i] * rgbW[i] / 100.0, 0.42);
            rgbA[i] = 400.0 * af / (af + 27.13);
        }
        // The response to white. cam16FromXyz divides by it, which puts white at J 100.
        const double aw = (2.0 * rgbA[0] + rgbA[1] + 0.05 * rgbA[2]) * nbb;
        return {n, aw, nbb, nbb, c, f, fl, std::pow(fl, 0.25), z, rgbD};
    }
};

struct Cam16 {
    double hue, chroma, j;
};

Cam16 cam16FromXyz(const Vec3& xyz) {
    const ViewingConditions& vc = ViewingConditions::standard();
    const Vec3 rgbC = multiply(kXyzToCam16Rgb, xyz);
    Vec3 rgbA;
    for (int i = 0; i < 3; ++i) {
        // The adapted value can be negative, and pow of a negative base with exponent 0.42 is NaN.
        // The magnitude is compressed and the sign put back.
        const double d = vc.rgbD[i] * rgbC[i];
        const double af = std::pow(vc.fl * std::abs(d) / 100.0, 0.42);
        rgbA[i] = std::copysign(400.0 * af / (af + 27.13), d);
    }
    const double a = (11.0 * rgbA[0] - 12.0 * rgbA[1] + rgbA[2]) / 11.0;
    const double b = (rgbA[0] + rgbA[1] - 2.0 * rgbA[2]) / 9.0;
    const double u = (20.0 * rgbA[0] + 20.0 * rgbA[1] + 21.0 * rgbA[2]) / 20.0;
    const double p2 = (40.0 * rgbA[0] + 20.0 * rgbA[1] + rgbA[2]) / 20.0;
    const double hue = sanitizeDegrees(degrees(std::atan2(b, a)));
    const double ac = p2 * vc.nbb;
    const double j = 100.0 * std::pow(ac / vc.aw, vc.c * vc.z);
    // The added 360 leaves the cosine below unchanged, which is why xyzFromJch can use the hue as
    // it is.
    const double huePrime = hue < 20.14 ? hue + 360.0 : hue;
    const double eHue = 0.25 * (std::cos(radians(huePrime) + 2.0) + 3.8);
    const double p1 = 50000.0 / 13.0 * eHue * vc.nc * vc.ncb;
    const double t = p1 * std::hypot(a, b) / (u + 0.305);
    const double alpha = std::pow(t, 0.9) * std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
    return {hue, alpha * std::sqrt(j / 100.0), j};
}

Vec3 xyzFromJch(double j, double chroma, double hue) {
    const ViewingConditions& vc = ViewingConditions::standard();
    // The test for J 0 avoids a division by zero. With alpha 0, t and gamma become 0 too, and the
    // result is a grey.
    const double alpha = (chroma == 0.0 || j == 0.0) ? 0.0 : chroma / std::sqrt(j / 100.0);
    const double t = std::pow(alpha / std::pow(1.64 - std::pow(0.29, vc.n), 0.73), 1.0 / 0.9);
    const double hRad = radians(hue);
    const double eHue = 0.25 * (std::cos(hRad + 2.0) + 3.8);
    const double ac = vc.aw * std::pow(j / 100.0, 1.0 / vc.c / vc.z);
    const double p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
    const double p2 = ac / vc.nbb;
    const double hSin = std::sin(hRad);
    const double hCos = std::cos(hRad);
    // Solves the formula for t in cam16FromXyz for the length of (a, b), whose direction the hue
    // already gives.
    const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * hCos + 108.0 * t * hSin);
    const double a = gamma * hCos;
    const double b = gamma * hSin;
    // Undoes the sums for p2, a and b in cam16FromXyz; a change to either function needs its
    // counterpart in the other.
    const Vec3 rgbA = {(460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0,
                       (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0,
                       (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0};
    Vec3 rgbF;
    for (int i = 0; i < 3; ++i) {
        // The forward compression stays below 400. A response beyond that makes the quotient
        // negative, and max turns it into 0 before pow can yield NaN.
        const double base = std::max(0.0, 27.13 * std::abs(rgbA[i]) / (400.0 - std::abs(rgbA[i])));
        rgbF[i] = std::copysign(100.0 / vc.fl * std::pow(base, 1.0 / 0.42), rgbA[i]) / vc.rgbD[i];
    }
    return multiply(kCam16RgbToXyz, rgbF);
}

// The linear sRGB colour of this hue and chroma whose luminance is y, when sRGB holds it.
bool solveAtChroma(double hue, double chroma, double y, Vec3& linear) {
    // Luminance grows with J at a fixed hue and chroma: bisect J.
    double lo = 0.0;
    // White has J 100, so this leaves room above it. Forty halvings shrink the interval of 150 to
    // about 1.4e-10.
    double hi = 150.0;
    for (int i = 0; i < 40; ++i) {
        const double mid = (lo + hi) / 2.0;
        (xyzFromJch(mid, chroma, hue)[1] < y ? lo : hi) = mid;
    }
    linear = multiply(kXyzToSrgb, xyzFromJch((lo + hi) / 2.0, chroma, hue));
    // Absorbs rounding at the edge of the gamut without a visible effect: a linear -0.01 makes a
    // channel of -0.33, which rounds to 0.
    constexpr double kSlack = 0.01;
    return std::all_of(linear.begin(), linear.end(),
                       [](double v) { return v >= -kSlack && v <= 100.0 + kSlack; });
}

}  // namespace

double lstarFromArgb(uint32_t argb) {
    return lstarFromY(xyzFromArgb(argb)[1]);
}

Hct Hct::fromArgb(uint32_t argb) {
    const Vec3 xyz = xyzFromArgb(argb);
    const Cam16 cam = cam16FromXyz(xyz);
    // Tone is taken from the luminance, not from cam.j, so toArgb has to search for the J that
    // fits it.
    return {cam.hue, cam.chroma, lstarFromY(xyz[1])};
}

uint32_t Hct::toArgb() const {
    const double y = yFromLstar(tone);
    Vec3 linear{y, y, y};
    // Greys, black and white need no search, as equal linear channels already have the luminance
    // y. A tone outside 0 to 100 also ends here and is clamped to black or white.
    if (chroma < 1e-4 || tone < 1e-4 || tone > 99.9999) return argbFromLinear(linear);
    if (solveAtChroma(hue, chroma, y, linear)) return argbFromLinear(linear);
    // Out of gamut: the largest chroma that fits, by bisection (grey always fits).
    double lo = 0.0;
    double hi = chroma;
    // Starts as the grey of this tone, which remains the answer if no tried chroma fits.
    Vec3 best{y, y, y};
    for (int i = 0; i < 30; ++i) {
        // From a chroma of 120 the first try is 60, then 90 if that fitted or 30 if not. This
        // relies on smaller chromas fitting whenever a larger one does. Each try repeats the whole
        // search for J, so a colour out of gamut costs over 1,200 conversions.
        const double mid = (lo + hi) / 2.0;
        Vec3 candidate;
        if (solveAtChroma(hue, mid, y, candidate)) {
            lo = mid;
            best = candidate;
        } else {
            hi = mid;
        }
    }
    return argbFromLinear(best);
}

}  // namespace tavrin
