#include "formats/pnm_decoder.h"

#include <cstring>
#include <limits>
#include <vector>

#include "formats/max_pixels.h"
#include "util/image_exception.h"

namespace codec {

namespace {

bool isWhitespace(uint8_t b) {
    return b == ' ' || (b >= 9 && b <= 13);
}

int64_t digitValue(char c, int base) {
    int64_t d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    return d;
}

// An optional sign, then decimal digits or hexadecimal digits after "0x" / "0X"; 0 for
// anything else, also for a value beyond 64 bits.
int64_t parseInteger(std::string_view t) {
    bool negative = false;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    int base = 10;
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        base = 16;
        t.remove_prefix(2);
    }
    if (t.empty()) return 0;
    uint64_t v = 0;
    for (char c : t) {
        const int64_t d = digitValue(c, base);
        if (d < 0) return 0;
        if (v > (static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) - d) / base) return 0;
        v = v * base + d;
    }
    return negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
}

// The channel format the samples are scaled into. Below 8 bits only where maxval is the
// format's own largest value: any other small maxval scaled to 1, 2 or 4 bits would round a
// second time on the way to 8 bits (1 of 7 is 2 of 15, then 34, not 36), so it takes 8 bits.
Format formatForMaxval(int64_t maxval) {
    if (maxval < 2) return Format::uint1;
    if (maxval == 3) return Format::uint2;
    if (maxval == 15) return Format::uint4;
    if (maxval < 256) return Format::uint8;
    return Format::uint16;
}

// v in 0..maxval (clamped) to 0..outMax, rounded to nearest.
uint16_t scaleSample(int64_t v, int64_t maxval, int64_t outMax) {
    if (v <= 0) return 0;
    if (v >= maxval) return static_cast<uint16_t>(outMax);
    if (maxval == outMax) return static_cast<uint16_t>(v);
    if (maxval <= (int64_t{1} << 40)) {
        return static_cast<uint16_t>((v * outMax * 2 + maxval) / (2 * maxval));
    }
    return static_cast<uint16_t>(
        static_cast<double>(v) * static_cast<double>(outMax) / static_cast<double>(maxval) + 0.5);
}

// One row of samples (already in the format's range) into the image's storage.
void storeRow(ImageData& data, int y, const uint16_t* samples, size_t count) {
    uint8_t* row = data.row(y);
    switch (data.format()) {
        case Format::uint8:
            for (size_t i = 0; i < count; ++i) row[i] = static_cast<uint8_t>(samples[i]);
            return;
        case Format::uint16:
            std::memcpy(row, samples, count * sizeof(uint16_t));
            return;
        default: {
            const int bits = data.bitsPerChannel();
            const size_t perByte = 8 / bits;
            std::memset(row, 0, data.rowStride());
            for (size_t i = 0; i < count; ++i) {
                const int shift = 8 - bits * static_cast<int>(i % perByte + 1);
                row[i / perByte] |= static_cast<uint8_t>(samples[i] << shift);
            }
            return;
        }
    }
}

}  // namespace

std::string toString(PnmFormat format) {
    static constexpr const char* names[] = {"pbm", "pgm2", "pgm5", "ppm3", "ppm6"};
    return std::string("PnmFormat.") + names[static_cast<int>(format)];
}

void PnmDecoder::skipSeparators() {
    const std::span<const uint8_t> b = input->bytes();
    int64_t& pos = input->offset;
    const int64_t end = input->end;
    while (pos < end) {
        if (isWhitespace(b[pos])) {
            ++pos;
        } else if (b[pos] == '#') {
            while (pos < end && b[pos] != '\n' && b[pos] != '\r') ++pos;
        } else {
            break;
        }
    }
}

std::string_view PnmDecoder::nextToken() {
    skipSeparators();
    const std::span<const uint8_t> b = input->bytes();
    int64_t& pos = input->offset;
    const int64_t begin = pos;
    while (pos < input->end && !isWhitespace(b[pos])) ++pos;
    return {reinterpret_cast<const char*>(b.data()) + begin, static_cast<size_t>(pos - begin)};
}

int64_t PnmDecoder::parseNextInt() {
    return parseInteger(nextToken());
}

void PnmDecoder::checkLength(int channels, int bytesPerSample) const {
    const int64_t area = info->width * info->height;  // within the pixel limit
    const int64_t perPixel = int64_t{channels} * bytesPerSample;
    if (area > std::numeric_limits<int64_t>::max() / perPixel ||
        input->length() < area * perPixel) {
        throw ImageException("Truncated PNM data");
    }
}

std::string_view PnmDecoder::magicNumber(std::span<const uint8_t> bytes) {
    input = InputBuffer(bytes);
    // Comment lines may stand before the magic number; a blank line may not.
    int64_t pos = 0;
    const int64_t end = static_cast<int64_t>(bytes.size());
    while (pos < end) {
        const uint8_t b = bytes[pos];
        if (b == '\n') return {};
        if (isWhitespace(b)) {
            ++pos;
        } else if (b == '#') {
            while (pos < end && bytes[pos] != '\n') ++pos;
            ++pos;
        } else {
            break;
        }
    }
    if (pos >= end) return {};
    input->offset = pos;
    const std::string_view t = nextToken();
    // P4 is taken so that it fails here with its own message: its bytes could otherwise pass a
    // later content test (TGA's) and be read as a huge noise image.
    if (t == "P1" || t == "P2" || t == "P3" || t == "P4" || t == "P5" || t == "P6") return t;
    return {};
}

bool PnmDecoder::isValidContent(std::span<const uint8_t> bytes) {
    return !magicNumber(bytes).empty();
}

const PnmInfo* PnmDecoder::startDecodeContent(std::span<const uint8_t> bytes) {
    info.reset();
    const std::string_view magic = magicNumber(bytes);
    if (magic.empty()) {
        input.reset();
        return nullptr;
    }
    if (magic == "P4") throw ImageException("Binary PBM (P4) is not supported");
    PnmInfo header;
    switch (magic[1]) {
        case '1':
            header.format = PnmFormat::pbm;
            break;
        case '2':
            header.format = PnmFormat::pgm2;
            break;
        case '5':
            header.format = PnmFormat::pgm5;
            break;
        case '3':
            header.format = PnmFormat::ppm3;
            break;
        default:
            header.format = PnmFormat::ppm6;
            break;
    }
    header.width = parseNextInt();
    header.height = parseNextInt();
    if (header.width < 1 || header.height < 1) {
        input.reset();
        return nullptr;
    }
    checkPixels(header.width, header.height, maxPixels);
    if (header.width > DecodeLimits::maxSide || header.height > DecodeLimits::maxSide) {
        throw ImageException("Invalid image dimensions " + std::to_string(header.width) + "x" +
                             std::to_string(header.height));
    }
    info = header;
    return &*info;
}

std::optional<Image> PnmDecoder::decodeFrameContent(int) {
    if (!info || !input) return std::nullopt;
    const int width = static_cast<int>(info->width);
    const int height = static_cast<int>(info->height);
    const std::span<const uint8_t> b = input->bytes();

    if (info->format == PnmFormat::pbm) {
        checkLength(1, 1);
        Image image(width, height, {.format = Format::uint1, .numChannels = 1});
        std::vector<uint16_t> row(static_cast<size_t>(width));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // One digit per sample: "1" is black; the end of the data reads as white.
                skipSeparators();
                uint16_t v = 1;
                if (!input->atEnd()) v = b[input->offset++] == '1' ? 0 : 1;
                row[static_cast<size_t>(x)] = v;
            }
            storeRow(*image.data(), y, row.data(), row.size());
        }
        return image;
    }

    const bool binary = info->format == PnmFormat::pgm5 || info->format == PnmFormat::ppm6;
    const int channels = info->format == PnmFormat::ppm3 || info->format == PnmFormat::ppm6 ? 3 : 1;
    const int64_t maxval = parseNextInt();
    if (maxval < 1) return std::nullopt;
    const int bytesPerSample = binary && maxval >= 256 ? 2 : 1;
    // The raster of a raw file starts after the single white-space byte that ends maxval.
    if (binary && !input->atEnd() && isWhitespace(b[input->offset])) ++input->offset;
    checkLength(channels, bytesPerSample);

    const Format format = formatForMaxval(maxval);
    Image image(width, height, {.format = format, .numChannels = channels});
    ImageData& data = *image.data();
    const int64_t outMax = (int64_t{1} << formatSize(format)) - 1;
    const size_t rowSamples = static_cast<size_t>(width) * channels;

    if (binary && maxval == outMax && format == Format::uint8) {
        // Samples already in range: the raster is the storage.
        std::memcpy(data.data(), b.data() + input->offset, data.length());
        input->offset += static_cast<int64_t>(data.length());
        return image;
    }

    std::vector<uint16_t> row(rowSamples);
    if (binary) {
        // Every stored sample value (8 or 16 bits) maps through one table.
        std::vector<uint16_t> table(bytesPerSample == 1 ? 256 : 65536);
        for (size_t v = 0; v < table.size(); ++v) {
            table[v] = scaleSample(static_cast<int64_t>(v), maxval, outMax);
        }
        const size_t rowBytes = rowSamples * bytesPerSample;
        for (int y = 0; y < height; ++y) {
            const uint8_t* src = b.data() + input->offset;
            if (bytesPerSample == 1) {
                for (size_t i = 0; i < rowSamples; ++i) row[i] = table[src[i]];
            } else {
                for (size_t i = 0; i < rowSamples; ++i) {
                    row[i] = table[static_cast<size_t>(src[2 * i] << 8 | src[2 * i + 1])];
                }
            }
            input->offset += static_cast<int64_t>(rowBytes);
            storeRow(data, y, row.data(), rowSamples);
        }
        return image;
    }

    for (int y = 0; y < height; ++y) {
        // A missing sample reads as 0.
        for (size_t i = 0; i < rowSamples; ++i)
            row[i] = scaleSample(parseNextInt(), maxval, outMax);
        storeRow(data, y, row.data(), rowSamples);
    }
    return image;
}

std::optional<Image> PnmDecoder::decodeContent(std::span<const uint8_t> bytes, std::optional<int>) {
    if (!startDecodeContent(bytes)) return std::nullopt;
    return decodeFrameContent(0);
}

}  // namespace codec
