/*
 * Reads one layer record of a PSD document and, in a later step, its pixels. The constructor takes
 * the fixed fields and channel records and hands the variable-length rest to readExtraData as a
 * buffer of its own. readImageData relies on the ids, lengths and rectangle stored by then and on
 * an input placed at this layer's first plane.
 */
#include "formats/psd/psd_layer.h"

#include <sstream>

#include "formats/psd/layer_data/psd_layer_additional_data.h"
#include "formats/psd/layer_data/psd_layer_section_divider.h"
#include "formats/psd/psd_blending_ranges.h"
#include "formats/psd/psd_image.h"
#include "formats/psd/psd_mask.h"
#include "util/image_exception.h"

namespace codec {

namespace {

constexpr uint32_t kBlendSignature = 0x3842494D;  // "8BIM"

std::string hex(uint32_t value) {
    std::ostringstream s;
    s << std::hex << value;
    return s.str();
}

}  // namespace

PsdLayer::PsdLayer(InputBuffer& input) {
    top = input.readInt32();
    left = input.readInt32();
    bottom = input.readInt32();
    right = input.readInt32();
    // Widened to 64 bits first, since the difference of two extreme 32-bit coordinates would
    // overflow int32_t.
    width = static_cast<int64_t>(right) - left;
    height = static_cast<int64_t>(bottom) - top;
    const uint32_t count = input.readUint16();
    for (uint32_t i = 0; i < count; ++i) {
        // The id is signed: values below -1 mark masks, which readImageData does not decode. Ids
        // and lengths are pushed together, so an index means the same channel in both lists.
        channels.emplace_back(input.readInt16());
        channelLengths.push_back(input.readUint32());
    }
    const uint32_t signature = input.readUint32();
    if (signature != kBlendSignature) {
        throw ImageException("Invalid PSD layer signature: " + hex(signature));
    }
    blendMode = input.readUint32();
    opacity = input.readByte();
    input.readByte();  // clipping
    flags = input.readByte();
    if (input.readByte() != 0) throw ImageException("Invalid PSD layer data");
    const uint32_t extraLength = input.readUint32();
    if (extraLength == 0) return;
    readExtraData(input.readBytes(extraLength));
}

void PsdLayer::readExtraData(InputBuffer extra) {
    if (const uint32_t length = extra.readUint32(); length > 0) {
        PsdMask mask(extra.readBytes(length));
    }
    if (const uint32_t length = extra.readUint32(); length > 0) {
        PsdBlendingRanges ranges(extra.readBytes(length));
    }
    // The name: a length byte and the name, padded to a multiple of 4.
    const uint32_t nameLength = extra.readByte();
    extra.readString(nameLength);
    // Length byte, name and this skip add up to a multiple of 4: a name of 5 bytes gives 1 + 5 + 2
    // = 8, one of 3 bytes gives 1 + 3 + 0 = 4.
    extra.skip(3 - nameLength % 4);
    while (extra.offset < extra.end) {
        const uint32_t signature = extra.readUint32();
        if (signature != kBlendSignature) {
            throw ImageException("PSD invalid signature for layer additional data: " +
                                 hex(signature));
        }
        const std::string key = extra.readString(4);
        const uint32_t length = extra.readUint32();
        const InputBuffer data = extra.readBytes(length);
        // A block of odd length is followed by a pad byte that its length leaves out; without the
        // skip the next signature would be read one byte early.
        if (length % 2 == 1) extra.skip(1);
        if (key == "lsct") {
            additionalData[key] = std::make_unique<PsdLayerSectionDivider>(data);
        } else {
            additionalData[key] = std::make_unique<PsdLayerAdditionalData>(data);
        }
        if (key == "lrFX") effects = readPsdEffects(data);
    }
}

void PsdLayer::readImageData(InputBuffer& input, const PsdImage& psd) {
    for (size_t i = 0; i < channels.size(); ++i) {
        // Taken for masks too, so that the input moves on to the next channel's plane.
        InputBuffer plane = input.readBytes(channelLengths[i]);
        // User masks have their own rectangle; they are carried without data.
        if (channels[i].id >= -1) {
            channels[i].readPlane(plane, width, height, static_cast<int>(psd.depth));
        }
    }
    layerImage = PsdImage::createImageFromChannels(psd.colorMode, static_cast<int>(psd.depth),
                                                   width, height, channels);
}

}  // namespace codec
