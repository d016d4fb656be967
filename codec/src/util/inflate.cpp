#include "util/inflate.h"

#include <zlib.h>

#include <algorithm>
#include <string>

#include "util/image_exception.h"

namespace codec {

namespace {

// Releases the zlib decoder on every path.
struct InflateStream {
    z_stream z{};
    bool open = false;
    InflateStream() { open = inflateInit(&z) == Z_OK; }
    ~InflateStream() {
        if (open) inflateEnd(&z);
    }
};

}  // namespace

InflateResult inflateLimited(std::span<const uint8_t> bytes, size_t maxLength) {
    InflateResult result;
    InflateStream s;
    if (!s.open) throw ImageException("inflate: cannot initialise zlib");
    s.z.next_in = const_cast<Bytef*>(bytes.data());
    s.z.avail_in = static_cast<uInt>(std::min<size_t>(bytes.size(), UINT32_MAX));
    size_t remainingIn = bytes.size() - s.z.avail_in;

    constexpr size_t kChunk = 64 * 1024;
    while (result.bytes.size() < maxLength) {
        const size_t want = std::min(kChunk, maxLength - result.bytes.size());
        const size_t before = result.bytes.size();
        result.bytes.resize(before + want);
        s.z.next_out = result.bytes.data() + before;
        s.z.avail_out = static_cast<uInt>(want);
        const int rc = ::inflate(&s.z, Z_NO_FLUSH);
        result.bytes.resize(before + want - s.z.avail_out);
        if (rc == Z_STREAM_END) {
            result.complete = true;
            return result;
        }
        if (rc == Z_BUF_ERROR && s.z.avail_in == 0 && remainingIn > 0) {
            const size_t consumed = bytes.size() - remainingIn;
            s.z.next_in = const_cast<Bytef*>(bytes.data() + consumed);
            s.z.avail_in = static_cast<uInt>(std::min<size_t>(remainingIn, UINT32_MAX));
            remainingIn -= s.z.avail_in;
            continue;
        }
        if (rc != Z_OK) {
            if (rc == Z_BUF_ERROR) throw ImageException("inflate: truncated zlib stream");
            throw ImageException(std::string("inflate: ") + (s.z.msg ? s.z.msg : "damaged data"));
        }
        if (s.z.avail_in == 0 && remainingIn == 0 && s.z.avail_out != 0) {
            throw ImageException("inflate: truncated zlib stream");
        }
    }
    return result;
}

}  // namespace codec
