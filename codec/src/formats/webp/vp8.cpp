/*
 * Drives the decoding of one VP8 frame into a four-channel 8-bit image. decode reads the headers,
 * checks the size, allocates the output, and has initFrame set up the working state that
 * parseFrame then uses row by row. That order matters, because the buffer sizes and loop bounds
 * come from header values. decodePlanes runs the same path with planes_ set, so the Y, U and V
 * planes are returned beside the RGBA image.
 */
#include "formats/webp/vp8.h"

#include <cstring>

#include "exif/exif_data.h"
#include "formats/max_pixels.h"
#include "formats/webp/webp_alpha.h"

namespace codec {

VP8::VP8(InputBuffer input, WebPInfo& info, const DecodeLimits& limits)
    : input_(input), info_(info), limits_(limits) {
    input_.bigEndian = false;
}

VP8::~VP8() = default;

std::optional<Image> VP8::decode() {
    if (!getHeaders()) return std::nullopt;
    // A size of 0 or one beyond the limit is refused before the frame's memory is taken.
    checkPixels(width_, height_, limits_.maxPixels);
    // Every row is written whole, alpha included, before an image is returned.
    output_.emplace(width_, height_,
                    ImageOptions{.format = Format::uint8, .numChannels = 4, .uninitialised = true});
    initFrame();
    if (!parseFrame()) return std::nullopt;

    if (!info_.exif.empty()) {
        std::vector<uint8_t> bytes(info_.exif.begin(), info_.exif.end());
        InputBuffer exif(bytes);
        output_->setExif(ExifData::fromInputBuffer(exif, limits_.exif));
    }
    if (info_.iccp) {
        output_->setIccp(
            std::make_shared<IccProfile>("ICC_PROFILE", IccProfileCompression::none, *info_.iccp));
    }
    // Moving from an optional leaves it engaged, so the reset is what actually empties output_.
    std::optional<Image> result = std::move(output_);
    output_.reset();
    return result;
}

std::optional<VP8Planes> VP8::decodePlanes() {
    VP8Planes planes;
    planes_ = &planes;
    // The planes are sized once the headers are known, inside initFrame.
    std::optional<Image> image = decode();
    planes_ = nullptr;
    if (!image) return std::nullopt;
    planes.rgba = std::move(*image);
    return planes;
}

void VP8::initFrame() {
    if (info_.alphaData) alphaData_ = info_.alphaData;
    fStrengths_ = {};
    yuvT_.assign(mbWidth_, VP8TopSamples());
    yuvBlock_.fill(0);
    intraTop_.assign(4 * static_cast<size_t>(mbWidth_), 0);

    // The caches keep this many luma rows, and half as many chroma rows, ahead of the current
    // macroblock row. With extra at 8 and mbWidth_ at 10, the luma stride is 160 and the current
    // row starts at offset 1280.
    const int extra = kFilterExtraRows[filterType_];
    cacheYStride_ = 16 * mbWidth_;
    cacheUVStride_ = 8 * mbWidth_;
    cacheY_.assign(static_cast<size_t>(extra + 16) * cacheYStride_, 0);
    cacheYOffset_ = extra * cacheYStride_;
    cacheU_.assign(static_cast<size_t>(extra / 2 + 8) * cacheUVStride_, 0);
    cacheV_.assign(cacheU_.size(), 0);
    cacheUVOffset_ = (extra / 2) * cacheUVStride_;
    tmpY_.assign(width_, 0);
    tmpU_.assign((width_ + 1) / 2, 0);
    tmpV_.assign((width_ + 1) / 2, 0);

    tlMbX_ = 0;
    tlMbY_ = 0;
    // Rounds up to whole macroblocks: cropBottom_ 90 with extra 8 gives 113 / 16 = 7 rows, where
    // 90 alone would give 6.
    brMbY_ = std::min(mbHeight_, (cropBottom_ + extra + 15) / 16);
    brMbX_ = std::min(mbWidth_, (cropRight_ + extra + 15) / 16);

    mbInfo_.assign(mbWidth_ + 1, VP8MB());
    mbData_.assign(mbWidth_, VP8MBData());
    fInfo_.assign(mbWidth_, VP8FInfo());
    precomputeFilterStrengths();
    dsp_ = vp8KernelSets().best();

    if (planes_) {
        // Odd sizes round up, so a 5x3 frame has 3x2 chroma samples.
        const size_t uvSize = static_cast<size_t>((width_ + 1) / 2) * ((height_ + 1) / 2);
        planes_->width = width_;
        planes_->height = height_;
        planes_->y.assign(static_cast<size_t>(width_) * height_, 0);
        planes_->u.assign(uvSize, 0);
        planes_->v.assign(uvSize, 0);
    }
}

bool VP8::parseFrame() {
    for (mbY_ = 0; mbY_ < brMbY_; ++mbY_) {
        // Rows cycle through the token partitions.
        VP8BitReader& reader = partitions_[mbY_ & (numPartitions_ - 1)];
        // The mask above works as a modulo only while numPartitions_ is a power of two: with 4
        // partitions, row 6 reads partition 2. The whole row is parsed before reconstructRow runs.
        for (mbX_ = 0; mbX_ < mbWidth_; ++mbX_) decodeMB(reader);
        mbInfo_[0] = VP8MB();
        intraLeft_.fill(0);
        mbX_ = 0;
        reconstructRow();
        const bool filter = filterType_ > 0 && mbY_ >= tlMbY_ && mbY_ <= brMbY_;
        if (!finishRow(filter)) return false;
    }
    return true;
}

}  // namespace codec
