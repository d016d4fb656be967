#pragma once

#include <memory>
#include <optional>

#include "formats/bmp/bmp_info.h"
#include "formats/decoder.h"
#include "util/input_buffer.h"

namespace codec {

struct RowPlacement;

// Windows and OS/2 bitmaps: 1, 2, 4 and 8-bit colour tables (also run-length encoded at 4 and
// 8 bits), 16 and 32 bits through channel masks, 24 and 32-bit pixels.
class BmpDecoder : public Decoder {
  public:
    explicit BmpDecoder(int64_t maxPixels = defaultMaxPixels, bool forceRgba = false)
        : Decoder(maxPixels), forceRgba(forceRgba) {}

    // Expands palette indices and always gives 4 channels.
    bool forceRgba;
    std::unique_ptr<BmpInfo> info;

  protected:
    // The file and bitmap headers and the colour table; nothing when the content test fails.
    const BmpInfo* startDecodeContent(std::span<const uint8_t> bytes) override;
    // The pixels after startDecode (an image without pixels before it).
    std::optional<Image> decodeFrameContent(int frame) override;
    // Nothing for an empty width or height.
    std::optional<Image> decodeContent(std::span<const uint8_t> bytes,
                                       std::optional<int> frame) override;
    // "BM", at least 18 bytes, and a bitmap header size from 12 to 124.
    bool isValidContent(std::span<const uint8_t> bytes) override;

    InputBuffer input_;

  private:
    // The image's layout: RGBA when forced, else indices with the colour table, or RGB(A).
    ImageOptions imageOptions(const BmpInfo& h) const;
    // Run-length rows, row by row into the image.
    Image decodeRunRows(const BmpInfo& h, const ImageOptions& options,
                        const RowPlacement& placement);
    // Rows stored as they are, padded to 4 bytes: they must all be in the file.
    Image decodeStoredRows(const BmpInfo& h, const ImageOptions& options,
                           const RowPlacement& placement);
};

// The bitmap of an icon entry: no file header of its own; the header description (with the
// entry's pixel offset) is prepared by the icon decoder. Pixels always come out as 8-bit RGBA.
class DibDecoder : public BmpDecoder {
  public:
    DibDecoder(const InputBuffer& input, std::unique_ptr<BmpInfo> header,
               int64_t maxPixels = defaultMaxPixels);
};

}  // namespace codec
