#include "formats/png/png_pixels.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "formats/guard_decode.h"
#include "formats/png/png_filter.h"
#include "formats/png/png_palette.h"
#include "image/row_writer.h"
#include "util/inflate.h"
#include "util/whole_inflate.h"

namespace codec {

namespace {

struct Adam7Pass {
    int x0, y0, dx, dy;
};

// Pass sizes follow from the origins and steps: (w - x0 + dx - 1) div dx, likewise for rows.
constexpr std::array<Adam7Pass, 7> kAdam7 = {{
    {0, 0, 8, 8},
    {4, 0, 8, 8},
    {0, 4, 4, 8},
    {2, 0, 4, 4},
    {0, 2, 2, 4},
    {1, 0, 2, 2},
    {0, 1, 1, 2},
}};

Format formatOfDepth(int depth) {
    switch (depth) {
        case 1:
            return Format::uint1;
        case 2:
            return Format::uint2;
        case 4:
            return Format::uint4;
        case 16:
            return Format::uint16;
        default:
            return Format::uint8;
    }
}

uint16_t key16(const std::vector<uint8_t>& trns, size_t i) {
    if (trns.size() < 2 * i + 2) throw invalidImageData("tRNS chunk too short for its keys");
    return static_cast<uint16_t>((trns[2 * i] << 8) | trns[2 * i + 1]);
}

// The image and its row writer, made when the first row has inflated: a file whose data cannot
// fill one row costs no more than the data itself.
class LazyCanvas {
  public:
    LazyCanvas(int64_t width, int64_t height, const ImageOptions& options, const RowFormat& format)
        : width_(width), height_(height), options_(options), format_(format) {}

    RowWriter& writer() {
        if (!writer_) {
            image_.emplace(static_cast<int>(width_), static_cast<int>(height_), options_);
            writer_.emplace(*image_->data(), format_);
        }
        return *writer_;
    }
    std::optional<Image> take() {
        writer_.reset();
        return std::move(image_);
    }

  private:
    int64_t width_, height_;
    ImageOptions options_;
    RowFormat format_;
    std::optional<Image> image_;
    std::optional<RowWriter> writer_;
};

// Rows of one image or pass: inflate the filter byte and the row together, unfilter against
// the row before, store.
class RowDecoder {
  public:
    RowDecoder(Inflater& inflater, LazyCanvas& canvas, int channels, int depth, int64_t maxWidth)
        : inflater_(inflater), canvas_(canvas), channels_(channels), depth_(depth) {
        bpp_ = std::max(1, (channels * depth + 7) / 8);
        // Left uninitialised: only inflated bytes are ever read, and untouched memory costs
        // nothing until data arrives.
        const size_t bytes = rowBytes(maxWidth) + 1;
        rows_[0].reset(new uint8_t[bytes]);
        rows_[1].reset(new uint8_t[bytes]);
    }

    size_t rowBytes(int64_t width) const {
        return static_cast<size_t>((int64_t{channels_} * depth_ * width + 7) / 8);
    }

    Inflater::Status run(int64_t width, int64_t height, int64_t x0, int64_t y0, int64_t dx,
                         int64_t dy) {
        const size_t length = rowBytes(width);
        const uint8_t* previous = nullptr;
        int current = 0;
        for (int64_t j = 0; j < height; ++j) {
            uint8_t* row = rows_[current].get();
            const Inflater::Status status = inflater_.read(row, length + 1);
            if (status != Inflater::Status::ok) return status;
            if (row[0] > 4) {
                throw invalidImageData("Invalid PNG filter type " + std::to_string(row[0]));
            }
            unfilterRow(static_cast<PngFilterType>(row[0]), row + 1, previous, length, bpp_);
            canvas_.writer().write(row + 1, j, width, {.x0 = x0, .dx = dx, .y0 = y0, .dy = dy});
            previous = row + 1;
            current ^= 1;
        }
        return Inflater::Status::ok;
    }

  private:
    Inflater& inflater_;
    LazyCanvas& canvas_;
    int channels_;
    int depth_;
    int bpp_ = 1;
    std::array<std::unique_ptr<uint8_t[]>, 2> rows_;
};

// The rows of an image that is not interlaced, of 8-bit samples or palette indices without a
// transparency key (rows the storage holds byte for byte), inflated whole into one buffer that
// becomes the image's storage: each row is moved up over the filter bytes before it and
// unfiltered there, so the peak is the image and a byte a row (and a copy of the compressed
// data when it comes in several chunks). Nothing when the data is not read that way: a buffer
// over the limit, data too short to fill it, or a stream that inflateWhole does not read whole;
// the rows then stream as before, which decides how such a stream fails or ends.
std::optional<Image> inflateWholeRows(const std::vector<std::span<const uint8_t>>& compressed,
                                      int64_t width, int64_t height, int channels,
                                      const ImageOptions& options, int64_t maxBufferBytes) {
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(channels);
    size_t filtered = 0;
    if (__builtin_mul_overflow(rowBytes + 1, static_cast<size_t>(height), &filtered) ||
        (maxBufferBytes > 0 && filtered > static_cast<uint64_t>(maxBufferBytes))) {
        return std::nullopt;
    }
    size_t total = 0;
    for (const std::span<const uint8_t> piece : compressed) total += piece.size();
    if (total == 0 || deflateReach(total) < filtered) return std::nullopt;
    std::vector<uint8_t> joined;
    std::span<const uint8_t> stream = compressed.front();
    if (compressed.size() > 1) {
        joined.reserve(total);
        for (const std::span<const uint8_t> piece : compressed) {
            joined.insert(joined.end(), piece.begin(), piece.end());
        }
        stream = joined;
    }
    // Left uninitialised: it is used only when the stream filled it.
    ImageData::Bytes rows(filtered);
    if (inflateWhole(stream, {rows.data(), rows.size()}) != filtered) return std::nullopt;
    std::vector<uint8_t>().swap(joined);
    for (size_t j = 0; j < static_cast<size_t>(height); ++j) {
        const uint8_t* source = rows.data() + j * (rowBytes + 1);
        const uint8_t type = source[0];
        if (type > 4) throw invalidImageData("Invalid PNG filter type " + std::to_string(type));
        uint8_t* row = rows.data() + j * rowBytes;
        std::memmove(row, source + 1, rowBytes);
        unfilterRow(static_cast<PngFilterType>(type), row, j == 0 ? nullptr : row - rowBytes,
                    rowBytes, channels);
    }
    Image image(static_cast<int>(width), static_cast<int>(height), options);
    image.data()->adopt(std::move(rows));
    return image;
}

}  // namespace

int pngChannels(int colorType) {
    switch (colorType) {
        case 0:
            return 1;
        case 2:
            return 3;
        case 3:
            return 1;
        case 4:
            return 2;
        case 6:
            return 4;
        default:
            return 3;
    }
}

std::optional<Image> decodePngPixels(const PngInfo& info, int64_t width, int64_t height,
                                     std::vector<std::span<const uint8_t>> compressed,
                                     int64_t maxBufferBytes) {
    const int channels = pngChannels(info.colorType);
    const int depth = info.bitDepth;

    std::shared_ptr<Palette> palette = makePngPalette(info);
    const bool trns = info.transparency.has_value();
    const bool truecolourKey = trns && info.colorType == 2;
    const bool greyKey = trns && info.colorType == 0 && depth == 16;
    uint16_t key[3] = {0, 0, 0};
    if (truecolourKey) {
        for (size_t i = 0; i < 3; ++i) key[i] = key16(*info.transparency, i);
    } else if (greyKey) {
        key[0] = key16(*info.transparency, 0);
    }
    const int imageChannels = (truecolourKey || greyKey) ? 4 : channels;

    // An image is returned only when every row of every pass was stored, and rows of 8 and 16
    // bits (samples or palette indices) cover their bytes whole: that storage needs no zero-fill.
    // (Rows of 1, 2 and 4 bits leave the padding bits of their last byte, which stay zero.)
    const ImageOptions options{.format = formatOfDepth(depth),
                               .numChannels = palette ? 1 : imageChannels,
                               .palette = palette,
                               .uninitialised = depth >= 8};
    if (width == 0 || height == 0) {
        return Image(static_cast<int>(width), static_cast<int>(height), options);
    }

    RowFormat format{.bitDepth = depth, .channels = channels, .bigEndian = true};
    if (truecolourKey || greyKey) format.key = std::array<uint16_t, 3>{key[0], key[1], key[2]};
    if (info.interlaceMethod == 0 && depth == 8 && !format.key && !compressed.empty()) {
        std::optional<Image> whole =
            inflateWholeRows(compressed, width, height, channels, options, maxBufferBytes);
        if (whole) return whole;
    }
    Inflater inflater(std::move(compressed));
    LazyCanvas canvas(width, height, options, format);
    RowDecoder rows(inflater, canvas, channels, std::max(depth, 1), width);
    Inflater::Status status = Inflater::Status::ok;
    if (info.interlaceMethod == 0) {
        status = rows.run(width, height, 0, 0, 1, 1);
    } else {
        for (const Adam7Pass& pass : kAdam7) {
            const int64_t pw = (width - pass.x0 + pass.dx - 1) / pass.dx;
            const int64_t ph = (height - pass.y0 + pass.dy - 1) / pass.dy;
            if (pw <= 0 || ph <= 0) continue;
            status = rows.run(pw, ph, pass.x0, pass.y0, pass.dx, pass.dy);
            if (status != Inflater::Status::ok) break;
        }
    }
    if (status != Inflater::Status::ok) return std::nullopt;
    return canvas.take();
}

}  // namespace codec
