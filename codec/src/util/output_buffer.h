#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

namespace codec {

// A growing byte writer with a selectable byte order. Growth is geometric (three times, with
// at least 8192 bytes of headroom), so byte-by-byte writing costs amortised constant time.
class OutputBuffer {
  public:
    explicit OutputBuffer(bool bigEndian = false, size_t size = 8192)
        : bigEndian(bigEndian), buffer_(size) {}

    bool bigEndian;

    size_t length() const { return length_; }
    size_t capacity() const { return buffer_.size(); }

    void writeByte(uint8_t value) {
        if (length_ == buffer_.size()) expandBuffer(length_ + 1);
        buffer_[length_++] = value;
    }
    void writeBytes(std::span<const uint8_t> bytes) {
        if (bytes.empty()) return;
        if (buffer_.size() < length_ + bytes.size()) expandBuffer(length_ + bytes.size());
        std::memcpy(buffer_.data() + length_, bytes.data(), bytes.size());
        length_ += bytes.size();
    }
    void writeUint16(uint32_t value);
    void writeUint32(uint32_t value);
    void writeFloat32(double value);
    void writeFloat64(double value);

    // The bytes written so far, without a copy; valid until the next write that grows.
    std::span<const uint8_t> getBytes() const { return {buffer_.data(), length_}; }
    // A copy of the bytes written so far.
    std::vector<uint8_t> takeBytes() const { return {buffer_.begin(), buffer_.begin() + length_}; }
    // The bytes written so far, moved out without a copy (in storage of the buffer's capacity);
    // the buffer is left empty.
    std::vector<uint8_t> releaseBytes() {
        buffer_.resize(length_);
        length_ = 0;
        return std::move(buffer_);
    }
    void rewind() { length_ = 0; }

    // Ensures room for `required` bytes in all: capacity becomes the larger of required + 8192
    // and three times the current capacity.
    void expandBuffer(size_t required);

    // Raw access for writers that reserve room with expandBuffer and then fill it.
    uint8_t* data() { return buffer_.data(); }
    void setLength(size_t length) { length_ = length; }

  private:
    size_t length_ = 0;
    std::vector<uint8_t> buffer_;
};

}  // namespace codec
