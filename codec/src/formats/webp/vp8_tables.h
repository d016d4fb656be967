#pragma once

#include <cstdint>

namespace codec {

// The fixed tables of the key-frame format. The sub-block mode probabilities are arranged for the
// mode numbering of VP8Mode: [mode above][mode to the left][tree node].
extern const uint8_t kCoeffUpdateProbs[4][8][3][11];
extern const uint8_t kDefaultCoeffProbs[4][8][3][11];
extern const uint8_t kSubBlockModeProbs[10][10][9];
extern const int32_t kDcTable[128];
extern const int32_t kAcTable[128];

// The band of each coefficient position, with a band for position 16 so that looking one past
// the last coefficient stays inside the table (its value is never used).
inline constexpr uint8_t kCoeffBands[17] = {0, 1, 2, 3, 6, 4, 5, 6, 6, 6, 6, 6, 6, 6, 6, 7, 0};
// Raster position of each coefficient in decoding order.
inline constexpr uint8_t kZigzag[16] = {0, 1, 4, 8, 5, 2, 3, 6, 9, 12, 13, 10, 7, 11, 14, 15};

// The extra-bit probabilities of the large-value categories 3 to 6, each ended by 0.
inline constexpr uint8_t kCat3[] = {173, 148, 140, 0};
inline constexpr uint8_t kCat4[] = {176, 155, 140, 135, 0};
inline constexpr uint8_t kCat5[] = {180, 157, 141, 134, 130, 0};
inline constexpr uint8_t kCat6[] = {254, 254, 243, 230, 196, 177, 153, 140, 133, 130, 129, 0};

}  // namespace codec
