#pragma once

namespace codec::jpeg_marker {

// The marker codes that the segment walks name (after the 0xFF).
inline constexpr int kSOI = 0xD8;
inline constexpr int kEOI = 0xD9;
inline constexpr int kSOS = 0xDA;
inline constexpr int kDHT = 0xC4;
inline constexpr int kDQT = 0xDB;
inline constexpr int kDRI = 0xDD;
inline constexpr int kAPP1 = 0xE1;
inline constexpr int kAPP14 = 0xEE;
inline constexpr int kCOM = 0xFE;
inline constexpr int kTEM = 0x01;

}  // namespace codec::jpeg_marker
