/*
 * Decodes one LZW strip or tile into the caller's buffer by giving the shared decoder a single run
 * of bytes and turning its final status into a plain return or an exception. tiffLzwTile sets up a
 * view of the file at the tile's offset and runs a fresh decoder on it. Data that ends early is
 * accepted, so fewer bytes than the buffer holds may be written.
 */
#include "formats/tiff/tiff_lzw_decoder.h"

#include <algorithm>
#include <string>
#include <utility>

#include "formats/guard_decode.h"
#include "formats/tiff/tiff_tile.h"
#include "util/image_exception.h"

namespace codec {

namespace {

constexpr LzwOptions kTiffLzwOptions = {
    .bitOrder = BitOrder::msbFirst, .minCodeSize = 8, .earlyChange = true, .lenient = true};

// All the bytes from the start position to the end of the file, in one run.
class WholeSource : public LzwSource {
  public:
    explicit WholeSource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    // The first call hands over the whole run and leaves the member empty, so a later call returns
    // an empty span.
    std::span<const uint8_t> next() override { return std::exchange(bytes_, {}); }

  private:
    std::span<const uint8_t> bytes_;
};

const char* failure(LzwStatus status) {
    switch (status) {
        case LzwStatus::tableFull:
            return "LZW code table full without a Clear code";
        case LzwStatus::badString:
            return "LZW string longer than the code table";
        case LzwStatus::invalidCode:
            return "Invalid LZW code";
        default:
            return "LZW string past the end of its strip";
    }
}

}  // namespace

void TiffLzwDecoder::decode(const InputBuffer& input, std::span<uint8_t> out) {
    const std::span<const uint8_t> bytes = input.bytes();
    const auto at = static_cast<size_t>(std::max<int64_t>(input.offset, 0));
    // A position at or past the end gives an empty span instead of an invalid subspan.
    const std::span<const uint8_t> data = at < bytes.size() ? bytes.subspan(at) : bytes.last(0);
    if (data.size() >= 2 && data[0] == 0x00 && data[1] == 0x01) {
        throw ImageException("Invalid LZW Data");
    }
    lzw_.reset(kTiffLzwOptions);
    WholeSource source(data);
    size_t written = 0;
    const LzwStatus status = lzw_.read(source, out.data(), out.size(), written);
    if (status == LzwStatus::endCode || status == LzwStatus::endOfData) return;
    // A full buffer is accepted only with nothing pending: a string running across its end gets
    // the default text of failure().
    if (status == LzwStatus::ok && lzw_.pending() == 0 && lzw_.stopped() == LzwStatus::ok) return;
    throw invalidImageData(failure(status == LzwStatus::ok ? lzw_.stopped() : status));
}

void tiffLzwTile(const InputBuffer& input, int64_t offset, std::span<uint8_t> out) {
    InputBuffer at(input.bytes(), input.bigEndian);
    at.offset = offset;
    TiffLzwDecoder().decode(at, out);
}

}  // namespace codec
