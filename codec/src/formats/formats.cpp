#include "formats/formats.h"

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
std::unique_ptr<Decoder> tryDecoder(std::span<const uint8_t> bytes) {
    auto decoder = std::make_unique<D>(Decoder::defaultMaxPixels);
    if (!decoder->isValidFile(bytes)) return nullptr;
    return decoder;
}

}  // namespace

std::unique_ptr<Decoder> findDecoderForData(std::span<const uint8_t> bytes) {
    using Try = std::unique_ptr<Decoder> (*)(std::span<const uint8_t>);
    static constexpr Try order[] = {
        tryDecoder<JpegDecoder>, tryDecoder<PngDecoder>,  tryDecoder<GifDecoder>,
        tryDecoder<WebPDecoder>, tryDecoder<TiffDecoder>, tryDecoder<PsdDecoder>,
        tryDecoder<ExrDecoder>,  tryDecoder<BmpDecoder>,  tryDecoder<PnmDecoder>,
        tryDecoder<TgaDecoder>,  tryDecoder<IcoDecoder>,  tryDecoder<PvrDecoder>,
    };
    for (Try t : order) {
        if (auto decoder = t(bytes)) return decoder;
    }
    return nullptr;
}

std::optional<Image> decodeImage(std::span<const uint8_t> bytes) {
    auto decoder = findDecoderForData(bytes);
    if (!decoder) return std::nullopt;
    return decoder->decode(bytes);
}

}  // namespace codec
