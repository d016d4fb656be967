#include "formats/jpeg/jpeg_encoder.h"

#include "formats/jpeg/jpeg_encoder_file.h"
#include "formats/jpeg/jpeg_encoder_image.h"
#include "image/image.h"
#include "util/image_exception.h"

namespace codec {

void checkEncode(const Image& image) {
    if (image.data() == nullptr || image.width() < 1 || image.height() < 1) {
        throw ImageException("Cannot encode an empty image");
    }
}

JpegEncoder::JpegEncoder(int quality) {
    setQuality(quality);
}

void JpegEncoder::setQuality(int quality) {
    quality = clampQuality(quality);
    if (tables_ && tables_->quality() == quality) return;
    tables_.emplace(quality);
}

std::vector<uint8_t> JpegEncoder::encode(const Image& image) {
    checkJpegEncodable(image);
    JpegImageRows rows(image);
    return encodeJpegFile(rows, jpegMetadata(image), *tables_);
}

std::vector<uint8_t> encodeJpg(const Image& image, int quality) {
    return JpegEncoder(quality).encode(image);
}

}  // namespace codec
