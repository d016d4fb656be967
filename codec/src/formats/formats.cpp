/*
 * Maps file bytes to a decoder by trying the content test of each row in a fixed table.
 * detectFormat does the search, findDecoderForData keeps only its decoder, and decodeImage runs
 * that decoder on the same bytes. The table is constant data, so the format pointers handed out
 * stay valid for the whole run.
 */
#include "formats/formats.h"

#include <algorithm>

#include "formats/bmp_decoder.h"
#include "formats/exr_decoder.h"
#include "formats/gif_decoder.h"
#include "formats/ico_decoder.h"
#include "formats/jpeg_decoder.h"
#include "formats/png_decoder.h"
#include "formats/pnm_decoder.h"
#include "formats/psd_decoder.h"
#include "formats/pvr_decoder.h"
#include "formats/tga_decoder.h"
#include "formats/tiff_decoder.h"
#include "formats/webp_decoder.h"

namespace codec {

namespace {

template <typename D>
std::unique_ptr<Decoder> make(int64_t maxPixels) {
    return std::make_unique<D>(maxPixels);
}

constexpr ImageFormat kFormats[] = {
    {"jpeg", "jpg jpeg jpe jfif", make<JpegDecoder>},
    {"png", "png apng", make<PngDecoder>},
    {"gif", "gif", make<GifDecoder>},
    {"webp", "webp", make<WebPDecoder>},
    {"tiff", "tif tiff", make<TiffDecoder>},
    {"psd", "psd", make<PsdDecoder>},
    {"exr", "exr", make<ExrDecoder>},
    {"bmp", "bmp dib", make<BmpDecoder>},
    {"pnm", "pbm pgm ppm pnm", make<PnmDecoder>},
    {"tga", "tga", make<TgaDecoder>},
    {"ico", "ico", make<IcoDecoder>},
    {"pvr", "pvr", make<PvrDecoder>},
};

}  // namespace

std::vector<std::string> ImageFormat::extensionList() const {
    std::vector<std::string> list;
    for (size_t at = 0; at < extensions.size();) {
        // After the last name find gives npos, which min turns into the length: for "tif tiff" the
        // ends are 3 and 8, and at becomes 4, then 9, which stops the loop.
        const size_t end = std::min(extensions.find(' ', at), extensions.size());
        list.emplace_back(extensions.substr(at, end - at));
        at = end + 1;
    }
    return list;
}

std::span<const ImageFormat> imageFormats() {
    return kFormats;
}

DetectedFormat detectFormat(std::span<const uint8_t> bytes) {
    for (const ImageFormat& format : kFormats) {
        // Each test gets a fresh decoder, and a rejected one is destroyed before the next is made.
        auto decoder = format.makeDecoder(Decoder::defaultMaxPixels);
        if (decoder->isValidFile(bytes)) return {&format, std::move(decoder)};
    }
    return {};
}

std::unique_ptr<Decoder> findDecoderForData(std::span<const uint8_t> bytes) {
    return detectFormat(bytes).decoder;
}

std::optional<Image> decodeImage(std::span<const uint8_t> bytes) {
    auto decoder = findDecoderForData(bytes);
    if (!decoder) return std::nullopt;
    return decoder->decode(bytes);
}

}  // namespace codec
