/*
 * Inflates a zlib stream whose input may be split over several spans, writing into buffers the
 * caller supplies. The decoder keeps its place in the input and a running output total between
 * calls, so output can be drawn in portions of any size. A one-shot helper draws chunks from it
 * until the stream ends or a length cap is reached.
 */
#include "util/inflate.h"

#include <algorithm>
#include <new>
#include <string>
#include <utility>

#include "util/image_exception.h"

namespace codec {

namespace {

// zlib counts available bytes in a uInt, so larger inputs and outputs are handed over in runs of
// at most 1 GiB.
constexpr size_t kMaxRun = 1u << 30;

}  // namespace

Inflater::Inflater(std::vector<std::span<const uint8_t>> pieces, size_t limit)
    : pieces_(std::move(pieces)), limit_(limit) {
    const int rc = inflateInit(&stream_);
    if (rc == Z_MEM_ERROR) throw std::bad_alloc();
    if (rc != Z_OK) throw ImageException("inflate: cannot initialise zlib");
}

Inflater::~Inflater() {
    inflateEnd(&stream_);
}

// Skips used-up and empty pieces, then points zlib at the next run. It overwrites next_in, so it
// may be called only once avail_in is 0; false means no input is left.
bool Inflater::feed() {
    while (piece_ < pieces_.size() && fed_ >= pieces_[piece_].size()) {
        ++piece_;
        fed_ = 0;
    }
    if (piece_ >= pieces_.size()) return false;
    const std::span<const uint8_t> piece = pieces_[piece_];
    const size_t run = std::min(piece.size() - fed_, kMaxRun);
    // zlib does not write through next_in.
    stream_.next_in = const_cast<Bytef*>(piece.data() + fed_);
    stream_.avail_in = static_cast<uInt>(run);
    fed_ += run;
    return true;
}

Inflater::Status Inflater::readSome(uint8_t* out, size_t count, size_t& produced) {
    produced = 0;
    while (produced < count) {
        // The stream ended before count bytes were delivered; a stream that ends exactly at count
        // leaves the loop and returns ok.
        if (ended_) return Status::truncated;
        // With no input left zlib may still deliver output it holds back.
        if (stream_.avail_in == 0) feed();
        const size_t room = std::min(count - produced, kMaxRun);
        stream_.next_out = out + produced;
        stream_.avail_out = static_cast<uInt>(room);
        const int rc = ::inflate(&stream_, Z_SYNC_FLUSH);
        // Output is counted before rc is examined, so produced and total_ include bytes delivered
        // ahead of an error.
        const size_t got = room - stream_.avail_out;
        produced += got;
        total_ += got;
        switch (rc) {
            case Z_OK:
                break;
            case Z_STREAM_END:
                ended_ = true;
                break;
            case Z_BUF_ERROR:
                // No progress with room left: the input is used up, unless more is to come.
                if (got == 0 && !(stream_.avail_in == 0 && feed())) return Status::truncated;
                break;
            case Z_MEM_ERROR:
                throw std::bad_alloc();
            default:  // Z_DATA_ERROR, Z_NEED_DICT, Z_STREAM_ERROR
                return Status::damaged;
        }
    }
    return Status::ok;
}

Inflater::Status Inflater::read(uint8_t* out, size_t count) {
    // Refused before anything is written. Subtracting from the limit avoids the overflow that
    // total_ + count could have.
    if (count > limit_ - total_) return Status::limit;
    size_t produced = 0;
    return readSome(out, count, produced);
}

InflateResult inflateLimited(std::span<const uint8_t> bytes, size_t maxLength) {
    InflateResult result;
    Inflater inflater(bytes);
    constexpr size_t kChunk = 64 * 1024;
    while (result.bytes.size() < maxLength) {
        const size_t want = std::min(kChunk, maxLength - result.bytes.size());
        const size_t before = result.bytes.size();
        // Grown to the full chunk for zlib to write into, then cut back to what arrived. A cap of
        // 100000 takes chunks of 65536 and 34464.
        result.bytes.resize(before + want);
        size_t produced = 0;
        const Inflater::Status status =
            inflater.readSome(result.bytes.data() + before, want, produced);
        result.bytes.resize(before + produced);
        // Tested before status, because a stream that ends partway through a chunk reports
        // truncated although it is whole.
        if (inflater.ended()) {
            result.complete = true;
            return result;
        }
        if (status == Inflater::Status::damaged) {
            const char* msg = inflater.message();
            throw ImageException(std::string("inflate: ") + (msg ? msg : "damaged data"));
        }
        if (status == Inflater::Status::truncated) {
            throw ImageException("inflate: truncated zlib stream");
        }
    }
    // The cap was reached without seeing the end of the stream, so complete is not set; this is
    // not an error.
    return result;
}

}  // namespace codec
