/*
 * Writes the header segments of a baseline JPEG file: a marker, a two-byte length that counts
 * itself but not the marker, then the payload. The segments refer to each other by number, so the
 * table ids given in the DQT and DHT segments must match those that SOF0 and SOS name for the
 * components.
 */
#include "formats/jpeg/jpeg_encoder_segments.h"

#include <algorithm>

#include "formats/jpeg/jpeg_encoder_tables.h"

namespace codec {

namespace {

// The terminating zero is not written; callers whose identifier needs one add it.
void writeAscii(OutputBuffer& out, const char* text) {
    for (const char* p = text; *p; ++p) out.writeByte(static_cast<uint8_t>(*p));
}

// The high half of `classAndId` is the class (0 for DC, 1 for AC) and the low half the table id.
void writeHuffmanDefinition(OutputBuffer& out, uint8_t classAndId,
                            const JpegHuffmanDefinition& definition) {
    out.writeByte(classAndId);
    out.writeBytes(definition.counts);
    out.writeBytes({definition.symbols, static_cast<size_t>(definition.numSymbols)});
}

}  // namespace

void writeJpegMarker(OutputBuffer& out, uint8_t code) {
    out.writeByte(0xFF);
    out.writeByte(code);
}

void writeJpegApp0(OutputBuffer& out) {
    writeJpegMarker(out, 0xE0);
    out.writeUint16(16);
    writeAscii(out, "JFIF");
    out.writeByte(0);
    out.writeByte(1);  // version 1.1
    out.writeByte(1);
    out.writeByte(0);  // units: aspect ratio only
    out.writeUint16(1);
    out.writeUint16(1);
    out.writeByte(0);  // no thumbnail
    out.writeByte(0);
}

bool writeJpegExif(OutputBuffer& out, std::span<const uint8_t> tiff) {
    if (tiff.size() > kJpegMaxExifBytes) return false;
    writeJpegMarker(out, 0xE1);
    // 2 length bytes and 6 for the identifier; the largest block gives 65,527 + 8 = 65,535.
    out.writeUint16(static_cast<uint32_t>(tiff.size() + 8));
    writeAscii(out, "Exif");
    out.writeByte(0);
    out.writeByte(0);
    out.writeBytes(tiff);
    return true;
}

bool writeJpegIccProfile(OutputBuffer& out, std::span<const uint8_t> profile) {
    // Rounded up: 65,520 bytes take two chunks, of 65,519 and 1. An empty profile still gets one
    // segment, without data.
    const size_t chunks =
        std::max<size_t>(1, (profile.size() + kJpegMaxIccChunkBytes - 1) / kJpegMaxIccChunkBytes);
    if (chunks > kJpegMaxIccChunks) return false;
    for (size_t i = 0; i < chunks; ++i) {
        const size_t begin = i * kJpegMaxIccChunkBytes;
        const size_t size = std::min(kJpegMaxIccChunkBytes, profile.size() - begin);
        writeJpegMarker(out, 0xE2);
        out.writeUint16(static_cast<uint32_t>(size + 16));
        writeAscii(out, "ICC_PROFILE");
        out.writeByte(0);
        out.writeByte(static_cast<uint8_t>(i + 1));
        out.writeByte(static_cast<uint8_t>(chunks));
        out.writeBytes(profile.subspan(begin, size));
    }
    return true;
}

void writeJpegDqt(OutputBuffer& out, const std::array<uint8_t, 64>& yQuant,
                  const std::array<uint8_t, 64>& uvQuant) {
    writeJpegMarker(out, 0xDB);
    // 2 + 2 * (1 + 64).
    out.writeUint16(132);
    out.writeByte(0x00);
    out.writeBytes(yQuant);
    out.writeByte(0x01);
    out.writeBytes(uvQuant);
}

void writeJpegSof0(OutputBuffer& out, int width, int height) {
    writeJpegMarker(out, 0xC0);
    // 2 + 6 + 3 * 3, with the height stored before the width.
    out.writeUint16(17);
    out.writeByte(8);
    out.writeUint16(static_cast<uint32_t>(height));
    out.writeUint16(static_cast<uint32_t>(width));
    out.writeByte(3);
    // Component id, sampling factors (1x1, so no subsampling) and quantisation table.
    const uint8_t components[3][3] = {{1, 0x11, 0}, {2, 0x11, 1}, {3, 0x11, 1}};
    for (const auto& c : components) out.writeBytes(c);
}

void writeJpegDht(OutputBuffer& out) {
    writeJpegMarker(out, 0xC4);
    // 2 length bytes, 4 * 17 for the ids and counts, and 348 symbols; it must change if the
    // definitions do.
    out.writeUint16(418);
    writeHuffmanDefinition(out, 0x00, kDcLuminanceDefinition);
    writeHuffmanDefinition(out, 0x10, kAcLuminanceDefinition);
    writeHuffmanDefinition(out, 0x01, kDcChrominanceDefinition);
    writeHuffmanDefinition(out, 0x11, kAcChrominanceDefinition);
}

void writeJpegSos(OutputBuffer& out) {
    writeJpegMarker(out, 0xDA);
    out.writeUint16(12);
    out.writeByte(3);
    // Component id, then the DC table in the high half and the AC table in the low half.
    const uint8_t components[3][2] = {{1, 0x00}, {2, 0x11}, {3, 0x11}};
    for (const auto& c : components) out.writeBytes(c);
    // Coefficients 0 to 63 in one pass without successive approximation, as baseline requires.
    out.writeByte(0);
    out.writeByte(63);
    out.writeByte(0);
}

}  // namespace codec
