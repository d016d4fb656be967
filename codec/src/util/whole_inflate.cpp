/*
 * Inflates a whole zlib stream with one libdeflate call and keeps the result only if
 * zlibReadsAlike agrees. inflateWholeLimited sizes the caller's buffer by deflateReach, tries that
 * path first, and otherwise leaves the bytes or the exception to inflateLimited. Each thread
 * reuses its own decompressor.
 */
#include "util/whole_inflate.h"

#include <libdeflate.h>

#include <algorithm>
#include <memory>
#include <new>

#include "util/inflate.h"
#include "util/zlib_alike.h"

namespace codec {

namespace {

struct DecompressorDeleter {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// One decompressor per thread: it holds only tables that each call builds anew.
libdeflate_decompressor* decompressor() {
    thread_local const std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> d(
        libdeflate_alloc_decompressor());
    if (!d) throw std::bad_alloc();
    return d.get();
}

}  // namespace

size_t deflateReach(size_t compressedBytes) {
    // Compares by division, since the product itself could wrap.
    if (compressedBytes > (SIZE_MAX - kDeflateExpansionSlack) / kMaxDeflateExpansion) {
        return SIZE_MAX;
    }
    return compressedBytes * kMaxDeflateExpansion + kDeflateExpansionSlack;
}

std::optional<size_t> inflateWhole(std::span<const uint8_t> stream, std::span<uint8_t> out) {
    size_t produced = 0;
    const libdeflate_result result = libdeflate_zlib_decompress(
        decompressor(), stream.data(), stream.size(), out.data(), out.size(), &produced);
    if (result != LIBDEFLATE_SUCCESS || !zlibReadsAlike(stream)) return std::nullopt;
    return produced;
}

std::span<uint8_t> inflateWholeLimited(std::span<const uint8_t> stream, size_t maxLength,
                                       std::vector<uint8_t>& buffer) {
    // A 100-byte stream gets room for at most 100 * 1032 + 1024 = 104224 bytes, however large
    // maxLength is.
    const size_t room = std::min(maxLength, deflateReach(stream.size()));
    if (buffer.size() < room) buffer.resize(room);
    if (const std::optional<size_t> produced = inflateWhole(stream, {buffer.data(), room})) {
        return {buffer.data(), *produced};
    }
    // A stream longer than maxLength also ends here, as it does not fit the room; the assignment
    // replaces the buffer's old contents and size.
    buffer = inflateLimited(stream, maxLength).bytes;
    return buffer;
}

}  // namespace codec
