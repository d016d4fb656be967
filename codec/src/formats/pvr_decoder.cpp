#include "formats/pvr_decoder.h"

#include "formats/guard_decode.h"
#include "formats/pvr/pvr_info.h"
#include "util/input_buffer.h"

namespace codec {

namespace {

std::unique_ptr<DecodeInfo> appleHeader(std::span<const uint8_t> bytes) {
    InputBuffer input(bytes);
    if (input.readUint32() != 0) return nullptr;
    auto info = std::make_unique<PvrAppleInfo>();
    info->height = input.readUint32();
    info->width = input.readUint32();
    for (int i = 3; i < 10; ++i) input.readUint32();
    info->magic = input.readUint32();
    if (info->magic == Pvr2Info::kTag) return nullptr;
    const uint64_t length = bytes.size();
    for (int i = 0; i < 10; ++i) {
        if ((length >> (6 + 2 * i)) & 1) return nullptr;  // a 2-bit texture
        if ((length >> (7 + 2 * i)) & 1) {
            info->width = info->height = 16u << i;
            return info;
        }
    }
    return nullptr;
}

std::unique_ptr<DecodeInfo> pvr3Header(std::span<const uint8_t> bytes) {
    if (bytes.size() < 52) return nullptr;
    InputBuffer input(bytes);
    if (input.readUint32() != Pvr3Info::kVersion) return nullptr;
    auto info = std::make_unique<Pvr3Info>();
    input.readUint32();  // flags
    info->format = input.readUint32();
    for (auto& b : info->order) b = input.readByte();
    input.readUint32();  // colour space
    input.readUint32();  // channel type
    info->height = input.readUint32();
    info->width = input.readUint32();
    for (int i = 0; i < 4; ++i) input.readUint32();  // depth, surfaces, faces, mip maps
    info->metaDataSize = input.readUint32();
    return info;
}

std::unique_ptr<DecodeInfo> pvr2Header(std::span<const uint8_t> bytes) {
    InputBuffer input(bytes);
    if (input.readUint32() != 52) return nullptr;
    auto info = std::make_unique<Pvr2Info>();
    info->height = input.readUint32();
    info->width = input.readUint32();
    input.readUint32();  // mip maps
    info->flags = input.readUint32();
    input.readUint32();  // data size
    info->bitCount = input.readUint32();
    for (int i = 0; i < 3; ++i) input.readUint32();  // colour masks
    info->alphaMask = input.readUint32();
    info->magic = input.readUint32();
    info->numSurfaces = input.readUint32();
    if (info->magic != Pvr2Info::kTag) return nullptr;
    return info;
}

}  // namespace

const DecodeInfo* PvrDecoder::startDecode(std::span<const uint8_t> bytes) {
    return guardDecode([&]() -> const DecodeInfo* {
        const uint64_t length = bytes.size();
        std::unique_ptr<DecodeInfo> header;
        if (length != 0 && (length & (length - 1)) == 0) header = appleHeader(bytes);
        if (!header) header = pvr3Header(bytes);
        if (!header) header = pvr2Header(bytes);
        if (!header) return nullptr;
        data = bytes;
        info = std::move(header);
        return info.get();
    });
}

bool PvrDecoder::isValidContent(std::span<const uint8_t> bytes) {
    return startDecode(bytes) != nullptr;
}

std::optional<Image> PvrDecoder::decode(std::span<const uint8_t>, std::optional<int>) {
    return std::nullopt;
}

}  // namespace codec
