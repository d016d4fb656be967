// Side by side in one run: area-average resize of a 14.7-megapixel RGB image to 2048 pixels on
// its longer side, and flattening a 14.7-megapixel RGBA image onto white, against ImageMagick's
// -scale and -background white -alpha remove through Magick++ on the same raw pixels (no file
// codec is timed). ImageMagick runs with its default threads and again with one thread; ours
// runs on one thread. Prints the median of several runs and the ratios.
#include <Magick++.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include "draw/composite_image.h"
#include "exif/exif_data.h"
#include "image/image.h"
#include "kernel_level.h"
#include "transform/copy_resize.h"

namespace {

constexpr int kWidth = 4700;
constexpr int kHeight = 3128;  // 14.7 megapixels
constexpr int kRuns = 7;

// Smooth content with noise, so that neither side sees constant data.
std::vector<uint8_t> photo(int channels) {
    std::vector<uint8_t> bytes(static_cast<size_t>(kWidth) * kHeight * channels);
    std::mt19937 rng(1);
    size_t i = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int n = static_cast<int>(rng() % 32);
            bytes[i++] = static_cast<uint8_t>((x * 255 / kWidth + n) & 255);
            if (channels >= 2) bytes[i++] = static_cast<uint8_t>((y * 255 / kHeight + n) & 255);
            if (channels >= 3) bytes[i++] = static_cast<uint8_t>(((x + y) / 37 + n) & 255);
            // Alpha: a third transparent, a third opaque, a third in between.
            if (channels >= 4) {
                const int band = (x / 97 + y / 89) % 3;
                bytes[i++] = static_cast<uint8_t>(band == 0 ? 0 : band == 1 ? 255 : rng() % 256);
            }
        }
    }
    return bytes;
}

double medianMs(const std::function<void()>& prepare, const std::function<void()>& run) {
    std::vector<double> times;
    prepare();
    run();  // one untimed run first, so that neither side pays for first use of memory
    for (int i = 0; i < kRuns; ++i) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        run();
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void report(const char* what, double ours, double magick, double magick1) {
    std::printf(
        "%-34s ours %8.1f ms | ImageMagick %8.1f ms (ratio %.2f) | ImageMagick 1 thread "
        "%8.1f ms (ratio %.2f)\n",
        what, ours, magick, magick / ours, magick1, magick1 / ours);
}

// Makes `work` own its pixels now: ImageMagick shares a copied image's pixel cache until the
// first write, and that deep copy must not be timed as part of the operation.
void ownCopy(Magick::Image& work) {
    work.modifyImage();
    work.getPixels(0, 0, 1, 1);
    work.syncPixels();
}

codec::Image toImage(const std::vector<uint8_t>& bytes, int channels) {
    codec::Image image(kWidth, kHeight, {.numChannels = channels});
    std::copy(bytes.begin(), bytes.end(), image.toUint8List().begin());
    return image;
}

}  // namespace

int main(int /*argc*/, char** argv) {
    bench::printKernelLevel();
    Magick::InitializeMagick(argv[0]);
    const int threads = static_cast<int>(Magick::ResourceLimits::thread());
    std::printf(
        "ratio = ImageMagick time / our time (above 1: ours is faster); median of %d "
        "runs; ImageMagick default threads: %d\n",
        kRuns, threads);

    {
        const auto rgb = photo(3);
        const codec::Image image = toImage(rgb, 3);
        const int outW = 2048;
        const int outH = static_cast<int>(std::lround(2048.0 * kHeight / kWidth));
        codec::Image result;
        const double ours = medianMs([] {}, [&] { result = codec::copyResize(image, outW, 0); });
        const Magick::Image source(kWidth, kHeight, "RGB", Magick::CharPixel, rgb.data());
        Magick::Image work;
        const Magick::Geometry size(outW, outH);
        auto prepare = [&] {
            work = source;
            ownCopy(work);
        };
        const double magick = medianMs(prepare, [&] { work.scale(size); });
        Magick::ResourceLimits::thread(1);
        const double magick1 = medianMs(prepare, [&] { work.scale(size); });
        Magick::ResourceLimits::thread(threads);
        if (result.width() != static_cast<int>(work.columns()) ||
            result.height() != static_cast<int>(work.rows())) {
            std::printf("size mismatch: ours %dx%d, ImageMagick %zux%zu\n", result.width(),
                        result.height(), work.columns(), work.rows());
        }
        report("resize 4700x3128 RGB to 2048 (avg)", ours, magick, magick1);

        // A photo that needs a quarter turn: ours reads through the orientation while
        // averaging; ImageMagick turns the image upright first.
        codec::Image turned = image;
        turned.exif()["ifd0"].set(codec::IfdDirectory::kOrientationTag,
                                  codec::IfdValueShort(uint16_t{6}));
        const double oursTurned =
            medianMs([] {}, [&] { result = codec::copyResize(turned, outH, 0); });
        const Magick::Geometry turnedSize(outH, outW);
        auto prepareTurned = [&] {
            work = source;
            ownCopy(work);
            work.orientation(Magick::RightTopOrientation);
        };
        auto runTurned = [&] {
            work.autoOrient();
            work.scale(turnedSize);
        };
        const double magickTurned = medianMs(prepareTurned, runTurned);
        Magick::ResourceLimits::thread(1);
        const double magickTurned1 = medianMs(prepareTurned, runTurned);
        Magick::ResourceLimits::thread(threads);
        report("same, EXIF orientation 6", oursTurned, magickTurned, magickTurned1);
    }
    {
        const auto rgba = photo(4);
        const codec::Image image = toImage(rgba, 4);
        // Ours draws onto a white image made and cleared outside the timing, as ImageMagick
        // works on a copy made outside it; the second figure includes making the white image,
        // as the workflow does.
        codec::Image white;
        const double ours = medianMs(
            [&] {
                white = codec::Image(kWidth, kHeight);
                white.clear(codec::ColorRgb8(255, 255, 255));
            },
            [&] { codec::compositeImage(white, image); });
        const double oursWhole = medianMs([] {},
                                          [&] {
                                              codec::Image fresh(kWidth, kHeight);
                                              fresh.clear(codec::ColorRgb8(255, 255, 255));
                                              codec::compositeImage(fresh, image);
                                          });
        const Magick::Image source(kWidth, kHeight, "RGBA", Magick::CharPixel, rgba.data());
        Magick::Image work;
        auto prepare = [&] {
            work = source;
            ownCopy(work);
        };
        auto run = [&] {
            work.backgroundColor(Magick::Color("white"));
            work.alphaChannel(Magick::RemoveAlphaChannel);
        };
        const double magick = medianMs(prepare, run);
        Magick::ResourceLimits::thread(1);
        const double magick1 = medianMs(prepare, run);
        Magick::ResourceLimits::thread(threads);
        report("flatten 4700x3128 RGBA onto white", ours, magick, magick1);
        report("same, making the white image too", oursWhole, magick, magick1);
    }
    return 0;
}
