#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "formats/decode_limits.h"
#include "formats/webp/vp8l_bit_reader.h"
#include "formats/webp/vp8l_color_cache.h"
#include "formats/webp/vp8l_transform.h"
#include "formats/webp/webp_huffman.h"
#include "formats/webp/webp_info.h"
#include "image/image.h"
#include "util/input_buffer.h"

namespace codec {

// The lossless bitstream decoder: a whole image into RGBA, or (for an ALPH chunk) the green
// channel of a lossless stream into an alpha plane, a band of rows at a time.
class VP8L {
  public:
    // Reads from the input's cursor to its end; `info` must outlive the decoder. The image's
    // EXIF data is read within the limits' EXIF limits.
    VP8L(const InputBuffer& input, WebPInfo& info, const DecodeLimits& limits = {});

    // The 5-byte header: sets the info's format, size and alpha hint; false for a wrong
    // signature or version.
    bool decodeHeader();
    // The whole image; nothing when its pixels cannot be decoded.
    std::optional<Image> decode();

    // The alpha-plane side (used by WebPAlpha).
    // Reads the main stream's transforms, colour cache and codes for a plane of this size.
    void decodeImageStream(int xsize, int ysize);
    // The only transform is colour indexing and every group's index sits in green alone.
    bool is8bOptimizable() const;
    bool hasOnlyColorIndexing() const;
    void allocateInternalBuffers32b(int finalWidth);
    void allocateInternalBuffers8b();
    // Decodes plane rows up to lastRow into the plane given by setAlphaOutput.
    bool decodeAlphaData8b(int lastRow);
    bool decodeAlphaData32b(int lastRow);
    void setAlphaOutput(uint8_t* plane) { alphaOutput_ = plane; }

    // Test hooks: the transforms read, and the value of a length or distance prefix symbol.
    const std::vector<VP8LTransform>& transforms() const { return transforms_; }
    int colorCacheSize() const { return colorCacheSize_; }
    int getCopyDistance(int symbol);

  private:
    enum class RowSink { none, image, alpha };

    static int copyDistance(int symbol, VP8LBitReader& br);

    std::vector<uint32_t> decodeImageStreamAt(int xsize, int ysize, bool isLevel0);
    bool readTransform(int& xsize, int ysize);
    bool readHuffmanCodes(int xsize, int ysize, int colorCacheBits, bool isLevel0);
    bool readHuffmanCodesHelper(int colorCacheBits, int numHtreeGroups, int numHtreeGroupsMax,
                                const std::vector<int>& mapping);
    const HTreeGroup* groupForPos(int x, int y) const;
    bool decodeImageData(uint32_t* data, int width, int height, int lastRow, RowSink sink);
    void processRows(RowSink sink, int row, bool isCheckpoint);
    void processImageRows(int row);
    void extractAlphaRows(int row);
    void extractPalettedAlphaRows(int row);
    void applyInverseTransforms(int startRow, int numRows, size_t startOffset);

    VP8LBitReader br_;
    WebPInfo& info_;
    DecodeLimits limits_;
    std::optional<Image> image_;
    int lastPixel_ = 0;
    int lastRow_ = 0;
    int colorCacheSize_ = 0;
    std::optional<VP8LColorCache> colorCache_;
    uint32_t huffmanMask_ = 0;
    int huffmanSubsampleBits_ = 0;
    int huffmanXsize_ = 0;
    std::vector<uint32_t> huffmanImage_;
    int numHtreeGroups_ = 0;
    std::vector<HTreeGroup> htreeGroups_;
    std::unique_ptr<HuffmanTables> huffmanTables_;
    std::vector<VP8LTransform> transforms_;
    int transformsSeen_ = 0;
    // Decoded pixels, a spare row, then the 16-row output cache; left uninitialised, as every
    // pixel is written before it is read (a stream cut short decodes zero bits to its end).
    std::unique_ptr<uint32_t[]> pixels_;
    std::vector<uint8_t> pixels8_;  // the 8-bit alpha path's index bytes
    size_t argbCache_ = 0;
    uint8_t* alphaOutput_ = nullptr;
    int ioWidth_ = 0;
    int ioHeight_ = 0;
    // Size of the stream being decoded: the width after colour-index packing.
    int decodedWidth_ = 0;
    int decodedHeight_ = 0;
};

}  // namespace codec
