#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "util/output_buffer.h"

namespace codec {

// The marker segments of the baseline JPEG file the encoder writes (big-endian output).

// The largest TIFF block one APP1 segment holds (65,535 minus length, "Exif\0\0").
inline constexpr size_t kJpegMaxExifBytes = 65527;
// The largest profile part one APP2 segment holds (65,535 minus length, "ICC_PROFILE\0" and the
// chunk number and count).
inline constexpr size_t kJpegMaxIccChunkBytes = 65519;
// Chunk numbers and counts are single bytes.
inline constexpr size_t kJpegMaxIccChunks = 255;
// SOF0 stores width and height in two bytes each.
inline constexpr int kJpegMaxSide = 65535;

void writeJpegMarker(OutputBuffer& out, uint8_t code);
void writeJpegApp0(OutputBuffer& out);
// Writes the APP1 segment; returns false, writing nothing, when the block does not fit into one.
bool writeJpegExif(OutputBuffer& out, std::span<const uint8_t> tiff);
// Writes the profile in APP2 segments numbered from 1; returns false, writing nothing, when it
// needs more than 255 segments.
bool writeJpegIccProfile(OutputBuffer& out, std::span<const uint8_t> profile);
void writeJpegDqt(OutputBuffer& out, const std::array<uint8_t, 64>& yQuant,
                  const std::array<uint8_t, 64>& uvQuant);
void writeJpegSof0(OutputBuffer& out, int width, int height);
void writeJpegDht(OutputBuffer& out);
void writeJpegSos(OutputBuffer& out);

}  // namespace codec
