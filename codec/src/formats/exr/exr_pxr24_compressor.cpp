/*
 * Inflates a PXR24 block and rebuilds its samples from byte planes of differences, row by row and
 * channel by channel. The inflated bytes go to planes_ and the little-endian samples to output_,
 * which the returned span views until the next call.
 */
#include "formats/exr/exr_pxr24_compressor.h"

#include <stdexcept>

#include "formats/exr/exr_part.h"
#include "util/whole_inflate.h"

namespace codec {

std::span<const uint8_t> InternalExrPxr24Compressor::uncompress(InputBuffer& input, int x, int y,
                                                                std::optional<int> width,
                                                                std::optional<int> height) {
    const BlockBounds bounds = setBounds(x, y, width, height);
    const size_t limit = static_cast<size_t>(maxScanLineSize) * lines_;
    const std::span<const uint8_t> planes =
        inflateWholeLimited(input.toUint8List(), limit, planes_);
    output_.clear();
    output_.reserve(limit);
    size_t p = 0;
    for (int r = y; r <= bounds.maxY; ++r) {
        for (const ExrChannel& channel : part->channels) {
            if (!part->sampledRow(channel, r)) continue;
            const int64_t n = numSamples(channel.xSampling, x, bounds.maxX);
            if (n <= 0) continue;
            // Floats are stored in 3 bytes but written out as 4, so p and the output advance at
            // different rates.
            const int numPlanes = channel.dataType == ExrChannelType::uint   ? 4
                                  : channel.dataType == ExrChannelType::half ? 2
                                                                             : 3;
            const size_t un = static_cast<size_t>(n);
            if (p + numPlanes * un > planes.size()) {
                throw std::out_of_range("PXR24 block shorter than its samples");
            }
            // The planes of a row follow one another, highest byte first: three half samples are
            // stored as three high bytes, then three low bytes.
            const uint8_t* b0 = planes.data() + p;
            const uint8_t* b1 = b0 + un;
            const uint8_t* b2 = b1 + un;
            const uint8_t* b3 = b2 + un;
            p += numPlanes * un;
            // The sum restarts for every channel and row, so the first difference is the sample
            // itself.
            uint32_t acc = 0;
            for (size_t i = 0; i < un; ++i) {
                uint32_t diff = 0;
                switch (channel.dataType) {
                    case ExrChannelType::uint:
                        diff = (uint32_t{b0[i]} << 24) | (uint32_t{b1[i]} << 16) |
                               (uint32_t{b2[i]} << 8) | b3[i];
                        break;
                    case ExrChannelType::half:
                        diff = (uint32_t{b0[i]} << 8) | b1[i];
                        break;
                    case ExrChannelType::float32:
                        diff = (uint32_t{b0[i]} << 24) | (uint32_t{b1[i]} << 16) |
                               (uint32_t{b2[i]} << 8);
                        break;
                }
                // Unsigned wrap-around makes negative steps work: for half samples, 0x0102
                // followed by a difference of 0xFFFF sums to 0x10101, whose low 16 bits, 0x0101,
                // are written. A float's lowest byte stays 0, as its differences have none.
                acc += diff;
                output_.push_back(static_cast<uint8_t>(acc));
                output_.push_back(static_cast<uint8_t>(acc >> 8));
                if (channel.dataType != ExrChannelType::half) {
                    output_.push_back(static_cast<uint8_t>(acc >> 16));
                    output_.push_back(static_cast<uint8_t>(acc >> 24));
                }
            }
        }
    }
    return output_;
}

}  // namespace codec
