#include "formats/psd/psd_channel.h"

#include <string>

#include "util/image_exception.h"
#include "util/pack_bits.h"

namespace codec {

namespace {

int bytesPerSample(int depth) {
    return depth == 16 ? 2 : 1;
}

}  // namespace

PsdChannel::PsdChannel(const PsdChannel& other) = default;
PsdChannel& PsdChannel::operator=(const PsdChannel& other) = default;

PsdChannel PsdChannel::read(InputBuffer& input, int id, int64_t width, int64_t height, int depth,
                            int compression, std::span<const uint16_t> lineLengths,
                            int planeNumber) {
    PsdChannel channel(id);
    channel.readPlane(input, width, height, depth, compression, lineLengths, planeNumber);
    return channel;
}

void PsdChannel::readPlane(InputBuffer& input, int64_t width, int64_t height, int depth,
                           std::optional<int> compression,
                           std::optional<std::span<const uint16_t>> lineLengths, int planeNumber) {
    if (input.length() < 2) return;
    const int mode = compression ? *compression : static_cast<int>(input.readUint16());
    const int64_t rowBytes = width * bytesPerSample(depth);
    const auto size = static_cast<size_t>(rowBytes * height);
    if (mode == 0) {
        hasData_ = true;
        if (input.length() < static_cast<int64_t>(size)) {
            // A plane cut short reads as white and leaves the position for the next plane.
            owned_.assign(size, 255);
            return;
        }
        view_ = input.readBytes(static_cast<int64_t>(size)).toUint8List();
        return;
    }
    if (mode != 1) throw ImageException("Unsupported compression: " + std::to_string(mode));
    std::vector<uint16_t> ownLengths;
    std::span<const uint16_t> lengths;
    if (lineLengths) {
        lengths = *lineLengths;
    } else {
        input.check(input.offset, 2 * height);  // before the table is allocated
        ownLengths.resize(static_cast<size_t>(height));
        for (auto& n : ownLengths) n = static_cast<uint16_t>(input.readUint16());
        lengths = ownLengths;
    }
    hasData_ = true;
    owned_.assign(size, 0);
    const std::span<uint8_t> out(owned_);
    for (int64_t r = 0; r < height; ++r) {
        const size_t index = static_cast<size_t>(planeNumber * height + r);
        if (index >= lengths.size()) throw std::out_of_range("PSD row byte count missing");
        const InputBuffer row = input.readBytes(lengths[index]);
        const auto bytes = row.length() > 0 ? row.toUint8List() : std::span<const uint8_t>();
        try {
            // A long row may run into the next row's place, which that row then overwrites.
            unpackBits(bytes, out.subspan(static_cast<size_t>(r * rowBytes)),
                       static_cast<size_t>(rowBytes), PackBitsMode::strict);
        } catch (const ImageException&) {
            // A row cut short, or the last row running past the plane, stops where it ran out.
        }
    }
}

}  // namespace codec
