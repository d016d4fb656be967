/*
 * Inflates separate input pieces as one zlib stream, on demand. read runs inflate until the
 * request is filled and calls feed whenever zlib has used up its input; feed moves piece_ and fed_
 * forwards only, so the data can be read just once. The pieces are views, so their bytes must
 * outlive the object.
 */
#include "formats/png/png_inflater.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <utility>

namespace codec {

namespace {

// zlib counts bytes in uInt, so longer runs are split into parts that fit.
constexpr size_t kMaxRun = 1u << 30;

}  // namespace

PngInflater::PngInflater(std::vector<std::span<const uint8_t>> pieces)
    : pieces_(std::move(pieces)) {
    // The zeroed stream_ selects zlib's default allocator and starts without input.
    const int rc = inflateInit(&stream_);
    if (rc == Z_MEM_ERROR) throw std::bad_alloc();
    if (rc != Z_OK) throw std::runtime_error("zlib inflateInit failed");
}

PngInflater::~PngInflater() {
    inflateEnd(&stream_);
}

bool PngInflater::feed() {
    // A loop, because several empty pieces may follow one another and none may be handed over as a
    // run of zero bytes.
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

PngInflater::Status PngInflater::read(uint8_t* out, size_t count) {
    while (count > 0) {
        // Tested only while bytes are still wanted, so a request filled exactly by the stream's
        // last bytes returns ok.
        if (ended_) return Status::truncated;
        // With no input left zlib may still deliver output it holds back.
        if (stream_.avail_in == 0) feed();
        const size_t room = std::min(count, kMaxRun);
        stream_.next_out = out;
        stream_.avail_out = static_cast<uInt>(room);
        const int rc = ::inflate(&stream_, Z_SYNC_FLUSH);
        const size_t produced = room - stream_.avail_out;
        out += produced;
        count -= produced;
        switch (rc) {
            case Z_OK:
                break;
            case Z_STREAM_END:
                ended_ = true;
                break;
            case Z_BUF_ERROR:
                // No progress with room left: the input is used up, unless more is to come.
                if (produced == 0 && !(stream_.avail_in == 0 && feed())) return Status::truncated;
                break;
            case Z_MEM_ERROR:
                throw std::bad_alloc();
            default:  // Z_DATA_ERROR, Z_NEED_DICT, Z_STREAM_ERROR
                return Status::damaged;
        }
    }
    return Status::ok;
}

}  // namespace codec
