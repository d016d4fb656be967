#include "formats/png/png_pixels.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <utility>

#include "formats/png/png_filter.h"
#include "formats/png/png_palette.h"
#include "image/row_writer.h"
#include "util/inflate.h"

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
    if (trns.size() < 2 * i + 2) throw std::out_of_range("tRNS chunk too short for its keys");
    return static_cast<uint16_t>((trns[2 * i] << 8) | trns[2 * i + 1]);
}

// Rows of one image or pass: inflate the filter byte and the row together, unfilter against
// the row before, store.
class RowDecoder {
  public:
    RowDecoder(Inflater& inflater, RowWriter& writer, int channels, int depth, int64_t maxWidth)
        : inflater_(inflater), writer_(writer), channels_(channels), depth_(depth) {
        bpp_ = std::max(1, (channels * depth + 7) / 8);
        const size_t bytes = rowBytes(maxWidth) + 1;
        rows_[0].resize(bytes);
        rows_[1].resize(bytes);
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
            uint8_t* row = rows_[current].data();
            const Inflater::Status status = inflater_.read(row, length + 1);
            if (status != Inflater::Status::ok) return status;
            if (row[0] > 4) {
                throw std::runtime_error("Invalid PNG filter type " + std::to_string(row[0]));
            }
            unfilterRow(static_cast<PngFilterType>(row[0]), row + 1, previous, length, bpp_);
            writer_.write(row + 1, j, width, {.x0 = x0, .dx = dx, .y0 = y0, .dy = dy});
            previous = row + 1;
            current ^= 1;
        }
        return Inflater::Status::ok;
    }

  private:
    Inflater& inflater_;
    RowWriter& writer_;
    int channels_;
    int depth_;
    int bpp_ = 1;
    std::array<std::vector<uint8_t>, 2> rows_;
};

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
                                     std::vector<std::span<const uint8_t>> compressed) {
    const int channels = pngChannels(info.colorType);
    const int depth = info.bitDepth;
    Inflater inflater(std::move(compressed));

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

    Image image(static_cast<int>(width), static_cast<int>(height),
                {.format = formatOfDepth(depth),
                 .numChannels = palette ? 1 : imageChannels,
                 .palette = palette});
    if (width == 0 || height == 0) return image;

    RowFormat format{.bitDepth = depth, .channels = channels, .bigEndian = true};
    if (truecolourKey || greyKey) format.key = std::array<uint16_t, 3>{key[0], key[1], key[2]};
    RowWriter writer(*image.data(), format);
    RowDecoder rows(inflater, writer, channels, std::max(depth, 1), width);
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
    return image;
}

}  // namespace codec
