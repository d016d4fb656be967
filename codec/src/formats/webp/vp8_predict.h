#pragma once

#include <cstdint>

namespace codec {

// The row stride of the work block in which macroblocks are predicted and reconstructed. Every
// predictor reads the row above (and, for sub-blocks, 4 samples above-right) and the column to
// the left of the block at `dst`, and writes the block.
inline constexpr int kVP8Bps = 32;

using VP8PredictFunc = void (*)(uint8_t* dst);

// 16 x 16 luma, in mode order: DC, TrueMotion, vertical, horizontal, DC without the row above,
// DC without the left column, DC without either.
void dc16(uint8_t* dst);
void tm16(uint8_t* dst);
void ve16(uint8_t* dst);
void he16(uint8_t* dst);
void dc16NoTop(uint8_t* dst);
void dc16NoLeft(uint8_t* dst);
void dc16NoTopLeft(uint8_t* dst);

// 8 x 8 chroma, the same modes.
void dc8uv(uint8_t* dst);
void tm8uv(uint8_t* dst);
void ve8uv(uint8_t* dst);
void he8uv(uint8_t* dst);
void dc8uvNoTop(uint8_t* dst);
void dc8uvNoLeft(uint8_t* dst);
void dc8uvNoTopLeft(uint8_t* dst);

// 4 x 4 luma sub-blocks, in mode order DC, TM, VE, HE, RD, VR, LD, VL, HD, HU.
void dc4(uint8_t* dst);
void tm4(uint8_t* dst);
void ve4(uint8_t* dst);
void he4(uint8_t* dst);
void rd4(uint8_t* dst);
void vr4(uint8_t* dst);
void ld4(uint8_t* dst);
void vl4(uint8_t* dst);
void hd4(uint8_t* dst);
void hu4(uint8_t* dst);

inline constexpr VP8PredictFunc kPredLuma16[7] = {dc16,      tm16,       ve16,         he16,
                                                  dc16NoTop, dc16NoLeft, dc16NoTopLeft};
inline constexpr VP8PredictFunc kPredChroma8[7] = {dc8uv,      tm8uv,       ve8uv,         he8uv,
                                                   dc8uvNoTop, dc8uvNoLeft, dc8uvNoTopLeft};
inline constexpr VP8PredictFunc kPredLuma4[10] = {dc4, tm4, ve4, he4, rd4, vr4, ld4, vl4, hd4, hu4};

}  // namespace codec
