#pragma once

#include <cstdint>
#include <vector>

#include "formats/exr/exr_compressor.h"
#include "formats/exr/exr_huffman.h"

namespace codec {

// PIZ blocks: a bitmap of the values used, Huffman-coded wavelet coefficients of the values'
// indices, one wavelet plane per channel and 16-bit word.
class InternalExrPizCompressor final : public InternalExrCompressor {
  public:
    InternalExrPizCompressor(const ExrPart& part, int64_t maxScanLineSize, int numScanLines);

    std::span<const uint8_t> uncompress(InputBuffer& input, int x, int y,
                                        std::optional<int> width = std::nullopt,
                                        std::optional<int> height = std::nullopt) override;

    // Enters into `lut`, from index 0, every value whose bit is set in the 8192-byte bitmap
    // (and 0); the rest become 0. Returns the largest index entered.
    static int reverseLutFromBitmap(std::span<const uint8_t> bitmap, std::span<uint16_t> lut);

  private:
    struct PizChannelData {
        int64_t start = 0;
        int64_t end = 0;
        int64_t nx = 0;
        int64_t ny = 0;
        int64_t ys = 1;
        int64_t size = 1;  // 16-bit words per sample
    };

    std::vector<PizChannelData> channelData_;
    std::vector<uint16_t> tmpBuffer_;
    std::vector<uint8_t> output_;
    // Per-block tables, made anew for every block in content; their memory is kept.
    std::vector<uint16_t> lut_;
    ExrHuffmanTables huffman_;
};

using ExrPizCompressor = InternalExrPizCompressor;

}  // namespace codec
