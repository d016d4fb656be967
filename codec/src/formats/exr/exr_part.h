#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formats/decode_limits.h"
#include "formats/exr/exr_attribute.h"
#include "formats/exr/exr_channel.h"
#include "formats/exr/exr_compressor.h"
#include "image/image.h"
#include "util/input_buffer.h"

namespace codec {

// One part of an OpenEXR file: its header, its block or tile layout, its offset tables and the
// image its pixels are read into.
class ExrPart {
  public:
    virtual ~ExrPart() = default;

    int left() const { return dataWindow[0]; }
    int right() const { return dataWindow[2]; }
    int bottom() const { return dataWindow[3]; }
    int top() const { return dataWindow[1]; }

    // True when `channel` has samples on row `row` (counted from the data window's top): the
    // absolute row is a multiple of its y sampling.
    bool sampledRow(const ExrChannel& channel, int64_t row) const;

    // Stores `count` little-endian samples of channel `c` from `src` on row y, the first at
    // column x0 and each next one xStep columns further on.
    void storeSamples(size_t c, int64_t y, int64_t x0, int64_t xStep, const uint8_t* src,
                      int64_t count);

    // After the pixels are read: a luminance-chroma part's Y, RY and BY become R, G and B.
    void finishColor();

    std::optional<Image> framebuffer;
    std::vector<ExrChannel> channels;
    int numColorChannels = 0;
    std::map<std::string, ExrAttribute> attributes;
    std::array<int, 4> dataWindow{};  // xMin, yMin, xMax, yMax
    int width = 0;
    int height = 0;
    std::optional<std::array<float, 8>> chromaticities;
    ExrCompressorType compression = ExrCompressorType::none;
    std::vector<std::vector<uint64_t>> offsets;  // absolute file positions
    std::vector<int64_t> bytesPerLine;           // height + 1 entries
    std::unique_ptr<ExrCompressor> compressor;
    int linesInBuffer = 1;
    std::vector<int64_t> offsetInLineBuffer;  // height + 1 entries
    bool tiled = false;
    std::optional<uint32_t> tileWidth;
    std::optional<uint32_t> tileHeight;
    std::optional<int> tileLevelMode;
    std::optional<int> tileRoundingMode;
    std::vector<int64_t> numXTiles;
    std::vector<int64_t> numYTiles;
    int numXLevels = 0;
    int numYLevels = 0;
    int64_t bytesPerPixel = 0;
    int64_t maxBytesPerTileLine = 0;
    int64_t largestLineSize = 0;  // the largest entry of bytesPerLine

  protected:
    // Where each channel's samples go: a framebuffer channel, kExtra for its extra channel
    // (`planes_`), or kDropped for a colour channel beyond the framebuffer's channels.
    static constexpr int kExtra = -1;
    static constexpr int kDropped = -2;
    std::vector<int> target_;
    std::vector<std::shared_ptr<ImageData>> planes_;
    bool lumaChroma_ = false;  // Y, RY and BY without R, G or B
};

// The part as the decoder makes it: the constructor reads the header and prepares the tables.
class InternalExrPart : public ExrPart {
  public:
    // Reads the header at the cursor; the file fails unless it is a flat image within maxPixels.
    InternalExrPart(bool tiled, InputBuffer& input, int64_t maxPixels);

    // Reads the offset tables at the cursor (64-bit entries, the low 32 bits kept).
    void readOffsets(InputBuffer& input);
    // Fails when the framebuffer and the planes of the extra channels together pass the pixel
    // or image byte limits.
    void checkImage(const DecodeLimits& limits) const;
    // Fails unless every block or tile of the first table lies whole inside the file and has
    // the bytes its lines need at the part's compression: checked before the image is made, so
    // that its cost follows the data.
    void checkBlocks(const InputBuffer& input) const;
    // The framebuffer and the planes of the extra channels.
    void makeImage();

    // Bytes of the lines of the block that starts at `firstRow`, and of the tile whose first
    // pixel is (x0, y0), uncompressed.
    int64_t blockBytes(int64_t firstRow) const;
    int64_t tileBytes(int64_t x0, int64_t y0) const;

  private:
    struct ExtraChannel {
        std::string name;
        ExrChannelType type;
    };
    void readAttribute(const std::string& name, InputBuffer& value);
    void readChannels(InputBuffer& value);
    void assignTargets();
    void layOutLines(int64_t bytesAfterHeader);
    void layOutTiles(int64_t bytesAfterHeader, int64_t maxPixels);

    std::vector<ExtraChannel> extras_;
    Format format_ = Format::float16;
};

}  // namespace codec
