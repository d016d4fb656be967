/*
 * Recognises three kinds of PVR texture and decodes the first image of each. startDecodeContent
 * tries the header readers in turn and keeps the matching header in info and the bytes in data;
 * decodeFrameContent then chooses the decoder by the header's type. PVRTC data from all three
 * kinds ends in decodePvrtc4bpp, while the plain pixel types of version 2 files go through
 * decodePvr2Pixels. A type that is not supported gives no image, but data too short for its PVRTC
 * packets throws.
 */
#include "formats/pvr_decoder.h"

#include <vector>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "formats/max_pixels.h"
#include "formats/pvr/pvr_info.h"
#include "formats/pvr/pvr_packet.h"
#include "util/input_buffer.h"

namespace codec {

namespace {

// Finds the side from the file length alone. A square texture of side 16 << i at 4 bits per pixel
// takes 2^(7 + 2i) bytes: 128 bytes give side 16, 512 give 32, and the last step, 2^25 bytes,
// gives 8192. The caller passes only lengths that are powers of two, so a single bit is set and
// the first hit decides.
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
            // Replaces the two words read above, which are pixel data in a file without header.
            info->width = info->height = 16u << i;
            return info;
        }
    }
    return nullptr;
}

std::unique_ptr<DecodeInfo> pvr3Header(std::span<const uint8_t> bytes) {
    // The fields below take 13 words, or 52 bytes; a shorter file is turned down before any of
    // them is read.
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
    // A version 2 header starts with its own size. The tag that confirms it comes only as the
    // twelfth word, so it is tested after the fields have been read.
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

constexpr uint32_t kCubeMap = 0x1000;

// Joins the bytes low one first, so the result does not depend on the byte order of the machine.
uint32_t readLe16(const uint8_t* p) {
    return p[0] | static_cast<uint32_t>(p[1]) << 8;
}

// Bytes a pixel takes in the file and channels it decodes to, for a plain pixel type of a
// version 2 file.
struct Pvr2PixelLayout {
    int bytesPerPixel = 0;
    int channels = 0;
};

// These numbers set how far decodePvr2Pixels moves its pointers per pixel, so they must agree with
// what storePvr2Pixel reads and writes for the same type. A type added to one switch needs its
// case in the other.
std::optional<Pvr2PixelLayout> pvr2PixelLayout(uint32_t type) {
    switch (type) {
        case 16:
        case 17:
        case 23:
            return Pvr2PixelLayout{2, 4};
        case 18:
            return Pvr2PixelLayout{4, 4};
        case 19:
        case 20:
            return Pvr2PixelLayout{2, 3};
        case 21:
            return Pvr2PixelLayout{3, 3};
        case 22:
            return Pvr2PixelLayout{1, 1};
        default:
            return std::nullopt;
    }
}

// One pixel of a plain type to its 8-bit channels.
void storePvr2Pixel(uint32_t type, const uint8_t* in, int bytesPerPixel, uint8_t* out) {
    // Only the two-byte types use v. The others take their bytes straight from the input, so no
    // second byte is read for a one-byte pixel at the end of the data.
    const uint32_t v = bytesPerPixel == 2 ? readLe16(in) : 0;
    switch (type) {
        case 16:  // 4:4:4:4, red in the top bits
            // Fields are scaled by a plain factor, here 16, so the largest value, 15, becomes 240.
            // With 5 bits the top is 31 × 8 = 248, with 6 bits 63 × 4 = 252.
            out[0] = static_cast<uint8_t>(((v >> 12) & 15) * 16);
            out[1] = static_cast<uint8_t>(((v >> 8) & 15) * 16);
            out[2] = static_cast<uint8_t>(((v >> 4) & 15) * 16);
            out[3] = static_cast<uint8_t>((v & 15) * 16);
            break;
        case 17:  // 5:5:5:1
            out[0] = static_cast<uint8_t>(((v >> 11) & 31) * 8);
            out[1] = static_cast<uint8_t>(((v >> 6) & 31) * 8);
            out[2] = static_cast<uint8_t>(((v >> 1) & 31) * 8);
            // The single alpha bit is either fully transparent or fully opaque.
            out[3] = (v & 1) ? 255 : 0;
            break;
        case 18:
            std::copy(in, in + 4, out);
            break;
        case 19:  // 5:6:5
            out[0] = static_cast<uint8_t>(((v >> 11) & 31) * 8);
            out[1] = static_cast<uint8_t>(((v >> 5) & 63) * 4);
            out[2] = static_cast<uint8_t>((v & 31) * 8);
            break;
        case 20:  // 5:5:5, red in the low bits
            out[0] = static_cast<uint8_t>((v & 31) * 8);
            out[1] = static_cast<uint8_t>(((v >> 5) & 31) * 8);
            out[2] = static_cast<uint8_t>(((v >> 10) & 31) * 8);
            break;
        case 21:
            std::copy(in, in + 3, out);
            break;
        case 22:
            out[0] = in[0];
            break;
        case 23:  // luminance, then alpha, as luminance-alpha textures store them
            out[0] = out[1] = out[2] = in[0];
            out[3] = in[1];
            break;
    }
}

// The plain pixel types of a version 2 file, from offset 52; nothing for another type.
std::optional<Image> decodePvr2Pixels(const Pvr2Info& info, std::span<const uint8_t> bytes) {
    const uint32_t type = info.flags & 0xFF;
    const std::optional<Pvr2PixelLayout> layout = pvr2PixelLayout(type);
    if (!layout) return std::nullopt;
    const int bytesPerPixel = layout->bytesPerPixel;
    const int channels = layout->channels;
    const int width = static_cast<int>(info.width);
    const int height = static_cast<int>(info.height);
    // Multiplied in 64 bits, so that the product of two int sizes cannot overflow.
    const int64_t count = static_cast<int64_t>(width) * height;
    // The header's bit count may understate the type: check the bytes the type reads.
    InputBuffer(bytes).check(52, count * bytesPerPixel);
    Image image(width, height, {.numChannels = channels});
    uint8_t* out = image.toUint8List().data();
    const uint8_t* in = bytes.data() + 52;
    // Treats the image as one run of pixels: the output moves on by the channels alone, which
    // needs rows that follow each other without padding.
    for (int64_t i = 0; i < count; ++i, in += bytesPerPixel, out += channels) {
        storePvr2Pixel(type, in, bytesPerPixel, out);
    }
    return image;
}

std::optional<Image> decodePvr2(const Pvr2Info& info, std::span<const uint8_t> bytes) {
    const uint64_t length = bytes.size();
    if (length < 52) return std::nullopt;
    // A surface count, when given, must be 1, and the cube map flag is then not looked at. Only a
    // count of 0 leaves the decision to the flag.
    if (info.numSurfaces > 0 ? info.numSurfaces != 1 : (info.flags & kCubeMap) != 0) {
        return std::nullopt;
    }
    // Computed as double because three 32-bit factors can exceed even 64 bits, and a wrapped
    // product could pass the test. A 256 × 256 texture at 4 bits needs 32,768 bytes after the
    // header.
    const double needed = static_cast<double>(info.width) * info.height * info.bitCount / 8;
    if (needed > static_cast<double>(length - 52)) return std::nullopt;
    if ((info.flags & 0xFF) == 25) {
        const auto texture = bytes.subspan(52);
        const int w = static_cast<int>(info.width);
        const int h = static_cast<int>(info.height);
        // The type is the same with and without transparency; a nonzero alpha mask is what selects
        // four channels.
        return info.alphaMask != 0 ? PvrDecoder::decodeRgba4bpp(w, h, texture)
                                   : PvrDecoder::decodeRgb4bpp(w, h, texture);
    }
    return decodePvr2Pixels(info, bytes);
}

std::optional<Image> decodePvr3(const Pvr3Info& info, std::span<const uint8_t> bytes) {
    // Another format gives no image, whereas a metadata size that does not fit the file throws
    // below.
    if (info.order[0] != 0 || (info.format != 2 && info.format != 3)) return std::nullopt;
    // Added in 64 bits: a metadata size near 2^32 would wrap in 32 bits and put the start back
    // inside the file.
    const uint64_t start = 52 + static_cast<uint64_t>(info.metaDataSize);
    if (start > bytes.size()) throw std::out_of_range("PVR metadata runs past the end of the data");
    const auto texture = bytes.subspan(start);
    const int w = static_cast<int>(info.width);
    const int h = static_cast<int>(info.height);
    return info.format == 3 ? PvrDecoder::decodeRgba4bpp(w, h, texture)
                            : PvrDecoder::decodeRgb4bpp(w, h, texture);
}

// PVRTC 4 bits per pixel. Every 4 × 4 block has a packet of two endpoint colours and a 2-bit
// modulation per pixel; each pixel's endpoints are interpolated bilinearly from the four
// blocks around it (wrapping at the edges), then mixed by its modulation.
template <bool Alpha>
Image decodePvrtc4bpp(int width, int height, std::span<const uint8_t> data) {
    constexpr int channels = Alpha ? 4 : 3;
    Image image(width, height, {.numChannels = channels});
    // At least two blocks each way: smaller textures are stored padded to 8 pixels.
    const uint32_t xBlocks = std::max(2, width / 4);
    const uint32_t yBlocks = std::max(2, height / 4);
    const uint64_t packets = static_cast<uint64_t>(xBlocks) * yBlocks;
    // Each packet has 8 bytes, so a 16 × 16 texture with its 4 × 4 blocks needs 128. Passing this
    // test does not settle every access: setIndex still checks each packet number, since numbers
    // can exceed the block count.
    if (packets * 8 > data.size()) {
        throw std::out_of_range("PVRTC data holds " + std::to_string(data.size() / 8) +
                                " packets, the texture needs " + std::to_string(packets));
    }
    // Weights of the left (or upper) and right (or lower) neighbour by pixel position.
    static constexpr int kNear[4][2] = {{2, 2}, {1, 3}, {4, 0}, {3, 1}};
    // wA, wB, alpha A, alpha B per modulation row (rows 4 to 7 with punch-through).
    static constexpr int kModulation[8][4] = {{8, 0, 8, 0}, {5, 3, 5, 3}, {3, 5, 3, 5},
                                              {0, 8, 0, 8}, {8, 0, 8, 0}, {4, 4, 4, 4},
                                              {4, 4, 0, 0}, {0, 8, 0, 8}};
    // The packets work over a copy of the texture data: theirs to change, the file's not.
    std::vector<uint8_t> packetData(data.begin(), data.end());
    // Two cursors on the same data: neighbour is moved four times for each quarter of a block,
    // while own stays on the block being drawn.
    PvrPacket own(packetData);
    PvrPacket neighbour(packetData);
    uint8_t* pixels = image.toUint8List().data();
    const size_t stride = image.rowStride();
    for (uint32_t by = 0; by < yBlocks; ++by) {
        for (uint32_t bx = 0; bx < xBlocks; ++bx) {
            // Must come before the modulation word and the punch-through flag are read, as both
            // belong to the packet selected here.
            own.setIndex(pvrtcPacketIndex(bx, by, xBlocks, yBlocks));
            const uint32_t modulation = own.modulationData();
            // The flag moves the lookup to rows 4 to 7. There modulation 2 mixes the colours half
            // and half with both alpha weights 0, so that pixel becomes fully transparent when
            // alpha is written.
            const int rowBase = own.usePunchthroughAlpha() ? 4 : 0;
            // The four neighbours are the same for each 2 × 2 quarter of the block.
            for (int qy = 0; qy < 2; ++qy) {
                for (int qx = 0; qx < 2; ++qx) {
                    // A block's own colour sits at its pixel (2, 2), so the left and upper halves
                    // blend with the block before and the other halves with the block after.
                    // Adding the count before taking 1 off keeps the unsigned value from wrapping
                    // below zero: in a row of 8 blocks, block 0 gets 7.
                    const uint32_t x0 = qx == 0 ? (bx + xBlocks - 1) % xBlocks : bx;
                    const uint32_t y0 = qy == 0 ? (by + yBlocks - 1) % yBlocks : by;
                    const uint32_t xs[2] = {x0, (x0 + 1) % xBlocks};
                    const uint32_t ys[2] = {y0, (y0 + 1) % yBlocks};
                    PvrColorRgba colorsA[4];
                    PvrColorRgba colorsB[4];
                    // Bit 0 of n picks the column and bit 1 the row. The weights below use the
                    // same numbering, so both must change together.
                    for (int n = 0; n < 4; ++n) {
                        neighbour.setIndex(
                            pvrtcPacketIndex(xs[n & 1], ys[n >> 1], xBlocks, yBlocks));
                        colorsA[n] = neighbour.getColorRgbaA();
                        colorsB[n] = neighbour.getColorRgbaB();
                    }
                    for (int py = 2 * qy; py < 2 * qy + 2; ++py) {
                        const int64_t y = 4 * static_cast<int64_t>(by) + py;
                        // A texture smaller than 8 pixels still has two blocks each way; of a 4 ×
                        // 4 texture only the first block's pixels are written and the rest is left
                        // out here.
                        if (y >= height) continue;
                        for (int px = 2 * qx; px < 2 * qx + 2; ++px) {
                            const int64_t x = 4 * static_cast<int64_t>(bx) + px;
                            if (x >= width) continue;
                            int sa[4] = {0, 0, 0, 0};
                            int sb[4] = {0, 0, 0, 0};
                            for (int n = 0; n < 4; ++n) {
                                // The two weights of each direction add up to 4, so the four
                                // products add up to 16. Pixel (1, 3) has 1 and 3 across, 3 and 1
                                // down, which gives 3, 9, 1 and 3.
                                const int w = kNear[px][n & 1] * kNear[py][n >> 1];
                                sa[0] += w * colorsA[n].r;
                                sa[1] += w * colorsA[n].g;
                                sa[2] += w * colorsA[n].b;
                                sa[3] += w * colorsA[n].a;
                                sb[0] += w * colorsB[n].r;
                                sb[1] += w * colorsB[n].g;
                                sb[2] += w * colorsB[n].b;
                                sb[3] += w * colorsB[n].a;
                            }
                            const int k = 4 * py + px;
                            // Pixel k has its modulation at bits 2k and 2k + 1, the first pixel
                            // lowest: pixel (3, 1) is k = 7 and uses bits 14 and 15.
                            const int* m = kModulation[rowBase + ((modulation >> (2 * k)) & 3)];
                            uint8_t* out = pixels + static_cast<size_t>(y) * stride +
                                           static_cast<size_t>(x) * channels;
                            for (int c = 0; c < 3; ++c) {
                                // The sums are 16 times a channel and the two modulation weights
                                // add up to 8, so the shift by 7 divides by 128. With A at 255, B
                                // at 0 and weights 5 and 3 this is 4080 × 5 / 128, rounded down to
                                // 159. The largest result is 4080 × 8 / 128 = 255, so the cast
                                // loses nothing.
                                out[c] = static_cast<uint8_t>((sa[c] * m[0] + sb[c] * m[1]) >> 7);
                            }
                            if constexpr (Alpha) {
                                // Alpha has weights of its own, which may add up to 0 instead of
                                // 8.
                                out[3] = static_cast<uint8_t>((sa[3] * m[2] + sb[3] * m[3]) >> 7);
                            }
                        }
                    }
                }
            }
        }
    }
    return image;
}

}  // namespace

// Ignores the endpoints' alpha: a punch-through pixel keeps its mixed colour here.
Image PvrDecoder::decodeRgb4bpp(int width, int height, std::span<const uint8_t> texture) {
    return decodePvrtc4bpp<false>(width, height, texture);
}

// Also used for textures without header, where nothing tells whether alpha is present.
Image PvrDecoder::decodeRgba4bpp(int width, int height, std::span<const uint8_t> texture) {
    return decodePvrtc4bpp<true>(width, height, texture);
}

const DecodeInfo* PvrDecoder::startDecodeContent(std::span<const uint8_t> bytes) {
    const uint64_t length = bytes.size();
    std::unique_ptr<DecodeInfo> header;
    // A power of two has no bit in common with the number below it, as in 128 & 127 = 0. Zero
    // would pass that test too and is ruled out first.
    if (length != 0 && (length & (length - 1)) == 0) header = appleHeader(bytes);
    if (!header) header = pvr3Header(bytes);
    if (!header) header = pvr2Header(bytes);
    if (!header) return nullptr;
    // Both members are set only after a header has matched, so a failed call leaves the earlier
    // texture in place.
    data = bytes;
    info = std::move(header);
    return info.get();
}

// Not a mere test: on success it replaces info and data just as a start call does.
bool PvrDecoder::isValidContent(std::span<const uint8_t> bytes) {
    return startDecodeContent(bytes) != nullptr;
}

std::optional<Image> PvrDecoder::decodeFrameContent(int) {
    if (!info || data.empty()) return std::nullopt;
    if (const auto* apple = dynamic_cast<const PvrAppleInfo*>(info.get())) {
        // The size is checked before the casts to int and before an image is made, here and for
        // the other two kinds.
        checkPixels(apple->width, apple->height, maxPixels);
        return decodeRgba4bpp(static_cast<int>(apple->width), static_cast<int>(apple->height),
                              data);
    }
    if (const auto* v3 = dynamic_cast<const Pvr3Info*>(info.get())) {
        checkPixels(v3->width, v3->height, maxPixels);
        return decodePvr3(*v3, data);
    }
    // The header readers make three types and two are ruled out by now. The reference cast would
    // throw std::bad_cast for a further type, so a new header kind needs its own branch above.
    const auto& v2 = dynamic_cast<const Pvr2Info&>(*info);
    checkPixels(v2.width, v2.height, maxPixels);
    return decodePvr2(v2, data);
}

std::optional<Image> PvrDecoder::decodeContent(std::span<const uint8_t> bytes, std::optional<int>) {
    // Stopping here matters: info may still hold an earlier texture, which the frame call would
    // then decode instead.
    if (!startDecodeContent(bytes)) return std::nullopt;
    return decodeFrameContent(0);
}

}  // namespace codec
