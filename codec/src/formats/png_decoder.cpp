/*
 * Walks the chunks of a PNG file into a header record, then decodes frames from chunk positions
 * noted on the way. startDecodeContent has to run first: it resets info and input_, and readChunk
 * fills info until IEND. Compressed pixel data is only located during the walk; decodeFrameContent
 * returns to those positions, gathers the pieces and passes them to decodePngPixels. decodeContent
 * joins both steps and leaves an animated file with no chosen frame to composePngAnimation. A file
 * that is declined gives an empty result, while broken chunk content throws.
 */
#include "formats/png_decoder.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include <zlib.h>

#include "formats/guard_decode.h"
#include "formats/max_pixels.h"
#include "formats/png/png_animation.h"
#include "formats/png/png_pixels.h"
#include "util/image_exception.h"

namespace codec {

namespace {

constexpr std::array<uint8_t, 8> kSignature = {137, 80, 78, 71, 13, 10, 26, 10};

// Fixed sizes of the animation chunks' data.
constexpr int64_t kActlLength = 8;
// The fields readFrameControl reads: a 4-byte sequence number, four 4-byte sizes and offsets, two
// 2-byte delay parts and two single bytes, 4 + 16 + 4 + 2.
constexpr int64_t kFctlLength = 26;
constexpr int64_t kFdatSequenceLength = 4;

// Packs the letters most significant first, as a type field reads in the file, so "IEND" becomes
// 0x49454E44. Being constexpr, the result can serve as a case label.
constexpr uint32_t chunkType(const char (&name)[5]) {
    return (uint32_t{static_cast<uint8_t>(name[0])} << 24) |
           (uint32_t{static_cast<uint8_t>(name[1])} << 16) |
           (uint32_t{static_cast<uint8_t>(name[2])} << 8) | uint32_t{static_cast<uint8_t>(name[3])};
}

// The inverse of chunkType, for error messages.
std::string chunkName(uint32_t type) {
    std::string name(4, ' ');
    for (int i = 0; i < 4; ++i) name[i] = static_cast<char>((type >> (24 - 8 * i)) & 0xFF);
    return name;
}

// A pair refused here makes readHeader return false, so the file is declined without an exception.
bool allowedBitDepth(int colorType, int depth) {
    switch (colorType) {
        case 0:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case 3:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case 2:
        case 4:
        case 6:
            return depth == 8 || depth == 16;
        default:
            return false;
    }
}

// The data of a chunk whose content is read: it must lie inside the file.
std::span<const uint8_t> chunkData(const InputBuffer& input, int64_t start, int64_t length) {
    // The length comes straight from the file, and subspan has undefined behaviour for a range
    // outside the span, so the check has to come first.
    input.check(start, length);
    return input.bytes().subspan(static_cast<size_t>(start), static_cast<size_t>(length));
}

// CRC-32 over the type bytes and the data, against the stored value that follows the data.
void testCrc(const InputBuffer& input, uint32_t type, int64_t dataStart, int64_t length) {
    const std::span<const uint8_t> data = chunkData(input, dataStart, length);
    InputBuffer stored(input.bytes(), true, dataStart + length);
    const uint32_t expected = stored.readUint32();
    const std::array<uint8_t, 4> typeBytes = {
        static_cast<uint8_t>(type >> 24), static_cast<uint8_t>(type >> 16),
        static_cast<uint8_t>(type >> 8), static_cast<uint8_t>(type)};
    // The CRC is a running one: each call continues from the value so far, so cutting the data
    // into pieces does not alter the result. For an empty chunk the type bytes alone make up the
    // sum.
    uLong crc = crc32(0L, typeBytes.data(), 4);
    // crc32 takes 32-bit lengths; feed long data in pieces.
    for (size_t at = 0; at < data.size();) {
        const size_t piece = std::min<size_t>(data.size() - at, 1u << 30);
        crc = crc32(crc, data.data() + at, static_cast<uInt>(piece));
        at += piece;
    }
    if (static_cast<uint32_t>(crc) != expected) {
        throw ImageException("Invalid " + chunkName(type) + " checksum");
    }
}

std::string dimensions(int64_t width, int64_t height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

// IHDR: the size against the limits, the pixel layout; false for a layout the decoder does not
// accept.
bool readHeader(InputBuffer in, InternalPngInfo& info, int64_t maxPixels) {
    // Held in 64 bits, a side above 2^31 - 1 stays positive and is caught by the limit test below.
    const int64_t width = in.readUint32();
    const int64_t height = in.readUint32();
    // Sides are 32-bit unsigned in the file; the format allows at most 2^31 - 1.
    if (width > DecodeLimits::maxSide || height > DecodeLimits::maxSide) {
        throw ImageException("Invalid image dimensions " + dimensions(width, height));
    }
    checkPixels(width, height, maxPixels);
    info.width = width;
    info.height = height;
    info.bitDepth = in.readByte();
    info.colorType = in.readByte();
    in.readByte();  // compression method: deflate is the only one
    info.filterMethod = in.readByte();
    info.interlaceMethod = in.readByte();
    const int ct = info.colorType;
    if (ct != 0 && ct != 2 && ct != 3 && ct != 4 && ct != 6) return false;
    if (info.filterMethod != 0) return false;
    return allowedBitDepth(ct, info.bitDepth);
}

// bKGD: only an indexed background becomes the background colour, through PLTE and tRNS.
void readBackground(InputBuffer in, InternalPngInfo& info) {
    switch (info.colorType) {
        case 0:
        case 4:
            in.readUint16();
            break;
        case 2:
        case 6:
            in.readUint16();
            in.readUint16();
            in.readUint16();
            break;
        case 3: {
            // The lookup happens now, not at the end of the walk, so PLTE must come before this
            // chunk, and a tRNS that comes after it does not affect the background's alpha.
            const size_t index = in.readByte();
            if (!info.palette) throw invalidImageData("bKGD before PLTE");
            const std::vector<uint8_t>& plte = *info.palette;
            // The last byte of the triple must exist: index 3 uses bytes 9 to 11, so the palette
            // needs at least 12.
            if (3 * index + 2 >= plte.size()) {
                throw invalidImageData("bKGD index beyond the palette");
            }
            const uint8_t r = plte[3 * index], g = plte[3 * index + 1], b = plte[3 * index + 2];
            if (!info.transparency) {
                info.backgroundColor = ColorRgb8(r, g, b);
            } else {
                const std::vector<uint8_t>& trns = *info.transparency;
                // An index past the end of tRNS is opaque, the same rule as in makePngPalette.
                info.backgroundColor = ColorRgba8(r, g, b, index < trns.size() ? trns[index] : 255);
            }
            break;
        }
        default:
            break;
    }
}

// tEXt: keyword, a zero byte, the text; a later entry of the same keyword replaces the earlier.
void readText(std::span<const uint8_t> data, InternalPngInfo& info) {
    const auto zero = std::find(data.begin(), data.end(), uint8_t{0});
    // Without the separator the keyword cannot be told from the text; the chunk is ignored and the
    // walk goes on.
    if (zero == data.end()) return;
    std::string keyword(data.begin(), zero);
    // If the zero is the last byte, this range is empty and so is the text.
    std::string text(zero + 1, data.end());
    TextData entry = {{std::move(keyword), std::move(text)}};
    bool replaced = false;
    for (auto& [k, v] : info.textData) {
        if (k == entry[0].first) {
            // Overwriting in place keeps the keyword at its first position in the list.
            v = entry[0].second;
            replaced = true;
        }
    }
    if (!replaced) info.textData.push_back(std::move(entry[0]));
}

// fcTL: one animation frame's place, timing, disposal and blending.
void readFrameControl(InputBuffer in, InternalPngInfo& info) {
    in.readUint32();  // sequence number: not used
    InternalPngFrame frame;
    frame.width = in.readUint32();
    frame.height = in.readUint32();
    frame.xOffset = in.readUint32();
    frame.yOffset = in.readUint32();
    frame.delayNum = static_cast<int>(in.readUint16());
    frame.delayDen = static_cast<int>(in.readUint16());
    const int dispose = in.readByte();
    const int blend = in.readByte();
    // The casts below would accept out-of-range numbers, so both values are tested before they
    // become enum values.
    if (dispose > 2) throw invalidImageData("Invalid fcTL dispose " + std::to_string(dispose));
    if (blend > 1) throw invalidImageData("Invalid fcTL blend " + std::to_string(blend));
    frame.dispose = static_cast<PngDisposeMode>(dispose);
    frame.blend = static_cast<PngBlendMode>(blend);
    // Nothing may be drawn outside the canvas.
    if (frame.xOffset + frame.width > info.width || frame.yOffset + frame.height > info.height) {
        throw invalidImageData("fcTL frame " + dimensions(frame.width, frame.height) + " at (" +
                               std::to_string(frame.xOffset) + ", " +
                               std::to_string(frame.yOffset) + ") outside the " +
                               dimensions(info.width, info.height) + " canvas");
    }
    // The index in this vector is the frame number decodeFrameContent takes, and later fdAT chunks
    // attach to the last entry. Before IHDR the canvas is still 0x0, so a frame with a non-zero
    // size fails the test above.
    info.frames.push_back(std::move(frame));
}

}  // namespace

// The size test must come first, because std::equal reads eight bytes from bytes without a bound
// of its own.
bool PngDecoder::isValidContent(std::span<const uint8_t> bytes) {
    return bytes.size() >= kSignature.size() &&
           std::equal(kSignature.begin(), kSignature.end(), bytes.begin());
}

// Returns a pointer to the decoder's own info, whose contents the next call replaces. Null means a
// wrong signature, a chunk that readChunk declined or a walk that ended without IEND. The reset
// comes before the signature test, so a failed start leaves no frames or positions from an earlier
// file.
const PngInfo* PngDecoder::startDecodeContent(std::span<const uint8_t> bytes) {
    info = InternalPngInfo();
    input_ = InputBuffer(bytes, true);
    if (!isValidFile(bytes)) return nullptr;
    input_.skip(kSignature.size());
    do {
        // This is the position of the length field, from which the other positions in the chunk
        // are counted. The 12 bytes besides the data are length, type and checksum: a 13-byte IHDR
        // at 8 puts the next chunk at 33.
        const int64_t start = input_.offset;
        const int64_t length = input_.readUint32();
        const uint32_t type = input_.readUint32();
        if (type == chunkType("IEND")) return &info;
        if (!readChunk(type, start, length)) return nullptr;
        // Every chunk ends at the length it declares, whatever its handler read.
        input_.offset = start + 12 + length;
    } while (input_.offset < input_.end);
    return nullptr;  // no IEND
}

// False declines the whole file; broken content throws. A repeated PLTE, tRNS, iCCP or acTL
// replaces the earlier one, while IDAT, fcTL and fdAT positions or records accumulate.
bool PngDecoder::readChunk(uint32_t type, int64_t start, int64_t length) {
    const int64_t dataStart = start + 8;
    // Handlers get a buffer over this chunk's data alone, with offsets from 0, so their reads
    // leave the position of input_ unchanged.
    auto content = [&]() { return InputBuffer(chunkData(input_, dataStart, length), true); };
    switch (type) {
        case chunkType("IHDR"):
            // The layout is judged before the checksum, so an unaccepted one is declined even if
            // its checksum is wrong too.
            if (!readHeader(content(), info, maxPixels)) return false;
            testCrc(input_, type, dataStart, length);
            return true;
        case chunkType("PLTE"): {
            const auto data = chunkData(input_, dataStart, length);
            info.palette.emplace(data.begin(), data.end());
            testCrc(input_, type, dataStart, length);
            return true;
        }
        case chunkType("tRNS"): {
            const auto data = chunkData(input_, dataStart, length);
            info.transparency.emplace(data.begin(), data.end());
            testCrc(input_, type, dataStart, length);
            return true;
        }
        case chunkType("IDAT"):
            // Only the position of the length field is kept; range and checksum are tested when
            // decodeFrameContent reads the data.
            info.idat.push_back(start);
            return true;
        case chunkType("gAMA"):
            if (length != 4) throw ImageException("Invalid gAMA chunk");
            content().readUint32();  // the gamma is not applied
            return true;
        case chunkType("bKGD"):
            readBackground(content(), info);
            return true;
        case chunkType("iCCP"): {
            InputBuffer in = content();
            info.iccpName = in.readString();
            in.readByte();  // compression method: deflate is the only one
            // The 2 stands for the name's terminator and the method byte: an 11-character name in
            // a 200-byte chunk leaves 187 bytes of profile.
            const int64_t rest = length - static_cast<int64_t>(info.iccpName.size()) - 2;
            if (rest < 0) throw invalidImageData("iCCP chunk too short");
            // The offset of in counts from the chunk's data; adding dataStart turns it into a
            // position in the whole input.
            const auto data = chunkData(input_, in.offset + dataStart, rest);
            info.iccpData.emplace(data.begin(), data.end());
            return true;
        }
        case chunkType("tEXt"):
            readText(chunkData(input_, dataStart, length), info);
            return true;
        case chunkType("acTL"): {
            if (length < kActlLength) throw invalidImageData("acTL chunk too short");
            InputBuffer in = content();
            // The declared count is stored unchecked against the fcTL chunks; isAnimated and the
            // frame number test go by the frames read.
            info.numFrames = in.readUint32();
            in.readUint32();  // number of plays: not used
            return true;
        }
        case chunkType("fcTL"):
            if (length < kFctlLength) throw invalidImageData("fcTL chunk too short");
            readFrameControl(content(), info);
            return true;
        case chunkType("fdAT"):
            // Calling back() on an empty vector is undefined, so a frame must exist before data
            // can attach to it.
            if (info.frames.empty()) throw invalidImageData("fdAT before fcTL");
            if (length < kFdatSequenceLength) throw invalidImageData("fdAT chunk too short");
            content().readUint32();  // sequence number: not used
            // Data belongs to the latest fcTL, so chunk order alone ties it to its frame.
            info.frames.back().fdat.push_back(start);
            return true;
        default:  // pHYs, cICP and every other chunk: not used
            return true;
    }
}

// Works from the info and input_ that startDecodeContent left. Frame 0 is read from IDAT at canvas
// size, and so is whatever number is passed for a file without fcTL; later frames use their own
// size and fdAT chunks.
std::optional<Image> PngDecoder::decodeFrameContent(int frame) {
    int64_t width = info.width;
    int64_t height = info.height;
    std::vector<std::span<const uint8_t>> compressed;
    if (info.isAnimated() && frame != 0) {
        if (frame < 0 || static_cast<size_t>(frame) >= info.frames.size()) {
            throw ImageException("Invalid Frame Number: " + std::to_string(frame));
        }
        const InternalPngFrame& control = info.frames[frame];
        checkPixels(control.width, control.height, maxPixels);
        width = control.width;
        height = control.height;
        for (const int64_t position : control.fdat) {
            InputBuffer in(input_.bytes(), true, position);
            const int64_t length = in.readUint32();
            in.skip(4 + kFdatSequenceLength);  // type, sequence number
            // The sequence number must be left out, or the pieces would not join into one zlib
            // stream: a 100-byte fdAT gives 96 bytes. readChunk has already ensured that the
            // length is at least 4.
            compressed.push_back(chunkData(in, in.offset, length - kFdatSequenceLength));
        }
    } else {
        for (const int64_t position : info.idat) {
            InputBuffer in(input_.bytes(), true, position);
            const int64_t length = in.readUint32();
            const uint32_t type = in.readUint32();
            compressed.push_back(chunkData(in, in.offset, length));
            // The walk skipped this checksum, so it is tested here; a mismatch throws before
            // inflating starts.
            testCrc(in, type, in.offset, length);
        }
    }
    std::optional<Image> image =
        decodePngPixels(info, width, height, std::move(compressed), limits.maxBufferBytes);
    // A damaged or short stream gives no image, so there is nothing to attach metadata to.
    if (!image) return image;
    if (info.iccpData) {
        // The profile is handed over still compressed, labelled as deflate.
        image->setIccp(IccProfile(info.iccpName, IccProfileCompression::deflate, *info.iccpData));
    }
    if (!info.textData.empty()) image->addTextData(info.textData);
    return image;
}

std::optional<Image> PngDecoder::decodeContent(std::span<const uint8_t> bytes,
                                               std::optional<int> frame) {
    if (!startDecodeContent(bytes)) return std::nullopt;
    // An explicit frame, even 0, yields that frame by itself without composition; a still file
    // needs no number and falls back to 0.
    if (!info.isAnimated() || frame) return decodeFrameContent(frame.value_or(0));
    // The callback reads info and input_, so the decoder must not be restarted while frames are
    // being composed.
    return composePngAnimation(info, maxPixels, [this](int i) { return decodeFrameContent(i); });
}

}  // namespace codec
