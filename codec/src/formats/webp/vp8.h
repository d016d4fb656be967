#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "formats/decode_limits.h"
#include "formats/webp/vp8_bit_reader.h"
#include "formats/webp/vp8_filter.h"
#include "formats/webp/vp8_types.h"
#include "formats/webp/webp_info.h"
#include "image/image.h"
#include "util/input_buffer.h"

namespace codec {

class WebPAlpha;

// The Y, U and V samples of a decoded frame after loop filtering, as the rows leave the row
// cache: width x height luma, ((width + 1) / 2) x ((height + 1) / 2) for each chroma plane.
struct VP8Planes {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> y;
    std::vector<uint8_t> u;
    std::vector<uint8_t> v;
    Image rgba;  // what decode returned
};

// The decoder of one lossy key frame (the payload of a "VP8 " chunk) into an RGBA image. One
// instance serves one decodeHeader or one decode; it runs inside its caller's decode guard: a
// read outside the bytes throws, and so does a partition that runs out.
class VP8 {
  public:
    // `input` is positioned at the payload's first byte; `info` receives the frame size and
    // supplies the alpha data, EXIF text and ICC bytes. The frame's size is checked against the
    // limits' maxPixels (below 1: no limit) before anything is allocated for it; its EXIF data
    // is read within their EXIF limits.
    VP8(InputBuffer input, WebPInfo& info, const DecodeLimits& limits = {});
    ~VP8();
    VP8(const VP8&) = delete;
    VP8& operator=(const VP8&) = delete;

    // Reads the frame tag, start code and size; true for a shown key frame of version 0 to 3.
    bool decodeHeader();
    // The frame as a 4-channel uint8 image; nothing when the headers are rejected or a row
    // cannot be finished.
    std::optional<Image> decode();
    // decode, also keeping the filtered Y, U and V planes (for tests against reference
    // decoders); nothing when decode gives nothing.
    std::optional<VP8Planes> decodePlanes();

  private:
    // Headers and partitions.
    bool getHeaders();
    void parseSegmentHeader();
    void parseFilterHeader();
    bool parsePartitions();
    void parseQuant();
    void parseProba();

    // The frame.
    void initFrame();
    bool parseFrame();

    // Macroblocks.
    void decodeMB(VP8BitReader& reader);
    void parseIntraMode();
    bool parseResiduals(VP8MB& top, VP8MB& left, VP8BitReader& reader);
    int getCoeffs(VP8BitReader& reader, const VP8BandProbas* const* bands, int ctx,
                  const std::array<int32_t, 2>& dq, int n, int16_t* out) const;
    static int getLargeValue(VP8BitReader& reader, const uint8_t* p);

    // Reconstruction.
    void reconstructRow();
    void doTransform(uint32_t bits, const int16_t* src, uint8_t* dst) const;

    // Filtering and output.
    void precomputeFilterStrengths();
    bool finishRow(bool filter);
    void filterRow();
    void doFilter(int mbX, int mbY);
    bool put(int yStart, int width, int numLines);
    int emitFancyRGB(int yStart, int width, int numLines);
    void emitAlphaRGB(int yStart, int width, int numLines);
    const uint8_t* decompressAlphaRows(int row, int numRows);
    void keepPlanes(int yStart, int numLines);

    InputBuffer input_;
    WebPInfo& info_;
    DecodeLimits limits_;
    VP8BitReader br_;
    std::optional<Image> output_;
    VP8Filter dsp_;
    VP8FrameHeader frameHeader_;
    VP8FilterHeader filterHeader_;
    VP8SegmentHeader segmentHeader_;
    int width_ = 0;
    int height_ = 0;
    int cropLeft_ = 0, cropRight_ = 0, cropTop_ = 0, cropBottom_ = 0;
    int mbWidth_ = 0, mbHeight_ = 0;
    int tlMbX_ = 0, tlMbY_ = 0, brMbX_ = 0, brMbY_ = 0;
    int numPartitions_ = 1;
    std::array<VP8BitReader, 8> partitions_{};
    std::array<VP8QuantMatrix, 4> quantMatrices_{};
    VP8Proba proba_;
    // For each block type, the band probabilities of each coefficient position (17 entries:
    // one past the last position).
    std::array<std::array<const VP8BandProbas*, 17>, 4> bandProbas_{};
    bool useSkipProba_ = false;
    int skipP_ = 0;
    std::vector<uint8_t> intraTop_;
    std::array<uint8_t, 4> intraLeft_{};
    int segment_ = 0;

    std::vector<VP8TopSamples> yuvT_;
    std::vector<VP8MB> mbInfo_;
    std::vector<VP8FInfo> fInfo_;
    std::array<uint8_t, 832> yuvBlock_{};

    // The row cache: the current macroblock row at the offsets, the lines of the row above
    // that the filter still changes before them.
    std::vector<uint8_t> cacheY_, cacheU_, cacheV_;
    int cacheYOffset_ = 0, cacheUVOffset_ = 0;
    int cacheYStride_ = 0, cacheUVStride_ = 0;
    std::vector<uint8_t> tmpY_, tmpU_, tmpV_;
    // The first line of the band being emitted.
    const uint8_t* y_ = nullptr;
    const uint8_t* u_ = nullptr;
    const uint8_t* v_ = nullptr;
    const uint8_t* alphaRows_ = nullptr;

    int mbX_ = 0, mbY_ = 0;
    std::vector<VP8MBData> mbData_;
    int filterType_ = 0;
    // Lines of the row above that the filter of each type still changes.
    static constexpr int kFilterExtraRows[3] = {0, 2, 8};
    std::array<std::array<VP8FInfo, 2>, 4> fStrengths_{};

    std::optional<InputBuffer> alphaData_;
    std::unique_ptr<WebPAlpha> alphaDecoder_;
    std::vector<uint8_t> alphaPlane_;

    VP8Planes* planes_ = nullptr;
};

}  // namespace codec
