#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "util/input_buffer.h"

namespace codec {

class ExrPart;

// A part's compression; the file's codes 0 to 7.
enum class ExrCompressorType : uint8_t { none, rle, zips, zip, piz, pxr24, b44, b44a };

// "ExrCompressorType.zip"
std::string toString(ExrCompressorType type);

// The most bytes `size` stored bytes of a block can expand to at this compression, bounded by
// each coding's longest output per input byte (deflate's about 1032 : 1, a run of 128 from two
// bytes, a flat B44A block of 32 bytes from 3); PIZ's run codes have no useful bound, so any
// PIZ block with data may reach any size.
int64_t exrBlockReach(ExrCompressorType type, int64_t size);

// Expands the blocks or tiles of one part. The uncompressed data of a block is row after row;
// within a row the channels in header order, each with its samples from left to right,
// little-endian.
class ExrCompressor {
  public:
    virtual ~ExrCompressor() = default;

    // Makes the compressor of `type` for `part`; numScanLines defaults to the type's lines per
    // block. "none" and unknown types fail with "Invalid compression type: <type>".
    static std::unique_ptr<ExrCompressor> create(ExrCompressorType type, const ExrPart& part,
                                                 int64_t maxScanLineSize,
                                                 std::optional<int> numScanLines = std::nullopt);
    // Lines per block of a compression: 1 for rle and zips, 16 for zip and pxr24, 32 for the
    // others.
    static int linesPerBlock(ExrCompressorType type);

    virtual int numScanLines() const = 0;
    // Expands exactly one block's or tile's bytes. x and y are its first sample counted from the
    // data window's top-left corner; width defaults to the part's width and height to its lines
    // per block. The result belongs to the compressor and stays valid until the next call.
    virtual std::span<const uint8_t> uncompress(InputBuffer& input, int x, int y,
                                                std::optional<int> width = std::nullopt,
                                                std::optional<int> height = std::nullopt) = 0;
    virtual std::string toString() const = 0;

    int decodedWidth = 0;
    int decodedHeight = 0;
    const ExrPart* part;

  protected:
    explicit ExrCompressor(const ExrPart& part) : part(&part) {}
};

// What the implementations share: the largest line's bytes, the lines per block, the block
// bounds and the sample counts. A new compression derives from this and adds its uncompress.
class InternalExrCompressor : public ExrCompressor {
  public:
    int numScanLines() const override { return lines_; }
    std::string toString() const override { return std::to_string(maxScanLineSize); }

    // The samples that a channel of this sampling has between min and max inclusive.
    static int64_t numSamples(int64_t sampling, int64_t min, int64_t max);

    int64_t maxScanLineSize;

  protected:
    InternalExrCompressor(const ExrPart& part, int64_t maxScanLineSize, int numScanLines)
        : ExrCompressor(part), maxScanLineSize(maxScanLineSize), lines_(numScanLines) {}

    int lines_;

    struct BlockBounds {
        int maxX;
        int maxY;
    };
    // Clips the block to the part and sets decodedWidth and decodedHeight.
    BlockBounds setBounds(int x, int y, std::optional<int> width, std::optional<int> height);
};

}  // namespace codec
