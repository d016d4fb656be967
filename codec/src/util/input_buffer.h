#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace codec {

// A non-owning cursor over bytes with a selectable byte order and cheap sub-views. The bytes
// belong to the creator and must outlive every view. Every read is checked against the
// underlying bytes: a read outside them throws std::out_of_range (which the decode guard turns
// into an ImageException) and never touches memory outside them. As with the views it is
// modelled on, reads are not tested against `end`: a read past `end` inside the bytes returns
// the bytes that follow. A bounded view (`bounded`, `readBounded`) is the exception: its bytes
// end where it ends, so a read past a chunk, segment or directory fails as a read past the file.
class InputBuffer {
  public:
    InputBuffer() = default;
    explicit InputBuffer(std::span<const uint8_t> bytes, bool bigEndian = false, int64_t offset = 0,
                         std::optional<int64_t> length = std::nullopt);
    // A view whose bytes may be written through `set`, `memcpy` and `memset`.
    static InputBuffer writable(std::span<uint8_t> bytes, bool bigEndian = false,
                                int64_t offset = 0, std::optional<int64_t> length = std::nullopt);

    // A second cursor over other's bytes: start = other.start, cursor = other.offset + offset.
    static InputBuffer from(const InputBuffer& other, int64_t offset = 0,
                            std::optional<int64_t> length = std::nullopt);

    int64_t start = 0;       // where this view begins; position counts from here
    int64_t end = 0;         // one past the last byte of this view
    int64_t offset = 0;      // the cursor (absolute index into the bytes)
    bool bigEndian = false;  // byte order of multi-byte reads

    int64_t length() const { return end - offset; }
    int64_t position() const { return offset - start; }
    bool atEnd() const { return offset >= end; }
    // The whole underlying byte list.
    std::span<const uint8_t> bytes() const { return {data_, size_}; }
    int64_t listLength() const { return static_cast<int64_t>(size_); }

    // A view of the `count` bytes from the cursor (cut at the end of the bytes) whose bytes end
    // with it: reading past it throws std::out_of_range. Views taken from it are bounded too.
    InputBuffer bounded(int64_t count) const;
    // The same view; the cursor moves past its bytes.
    InputBuffer readBounded(int64_t count);

    InputBuffer subset(int64_t count, std::optional<int64_t> position = std::nullopt,
                       int64_t offset = 0) const;
    InputBuffer peekBytes(int64_t count, int64_t offset = 0) const;
    InputBuffer readBytes(int64_t count);

    uint8_t readByte() {
        check(offset, 1);
        return data_[offset++];
    }
    uint32_t readUint16();
    uint32_t readUint24();
    uint32_t readUint32();
    int64_t readUint64();
    int16_t readInt16();
    int32_t readInt32();

    // One char per byte (Latin-1 code units). Without a length: up to a 0 byte, which is
    // consumed; reaching `end` first is an ImageException.
    std::string readString(std::optional<int64_t> length = std::nullopt);
    // Up to a 0 byte or the view's end, as UTF-8 with malformed sequences replaced by U+FFFD.
    std::string readStringUtf8();
    // Up to and including a line feed, or maxLength bytes, or the view's end.
    std::string readStringLine(int64_t maxLength = 256);

    void skip(int64_t count) { offset += count; }
    void rewind() { offset = start; }

    // The byte at cursor + index; the cursor does not move.
    uint8_t operator[](int64_t index) const {
        check(offset + index, 1);
        return data_[offset + index];
    }
    void set(int64_t index, uint8_t value);

    // `length` bytes (default: the view's length) from the cursor, sharing memory.
    std::span<const uint8_t> toUint8List(std::optional<int64_t> length = std::nullopt) const;
    std::span<const uint8_t> toList(int64_t length) const;
    // The whole little-endian 32-bit words from the cursor up to `end`, as a copy.
    std::vector<uint32_t> toUint32List() const;

    // Copies `length` bytes into this view's bytes at cursor + start.
    void memcpy(int64_t start, int64_t length, const InputBuffer& other, int64_t offset = 0);
    void memcpy(int64_t start, int64_t length, std::span<const uint8_t> other, int64_t offset = 0);
    void memset(int64_t start, int64_t length, uint8_t value);

    // Throws std::out_of_range unless [index, index + count) lies inside the bytes.
    void check(int64_t index, int64_t count) const {
        if (index < 0 || count < 0 || index > static_cast<int64_t>(size_) - count) {
            throwOutOfRange(index, count);
        }
    }

  private:
    [[noreturn]] void throwOutOfRange(int64_t index, int64_t count) const;
    void checkWritable() const;

    const uint8_t* data_ = nullptr;
    uint8_t* writable_ = nullptr;
    size_t size_ = 0;
};

}  // namespace codec
