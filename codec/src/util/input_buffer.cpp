/*
 * Makes views and decodes values over bytes that belong to someone else. View makers copy the
 * cursor object, not the bytes, then move start, offset and end in the copy. The fixed-size
 * readers check their range first and advance the cursor after, so a failed one leaves it where it
 * was. Writes use a second pointer that is null unless the view came from writable() or was copied
 * from such a view.
 */
#include "util/input_buffer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "util/bit_utils.h"
#include "util/image_exception.h"

namespace codec {

namespace {

// A count reaching past the list is cut there: 10 bytes, first 8 and count 5 give min(10, 13) =
// 10.
int64_t capEnd(int64_t listLength, int64_t first, std::optional<int64_t> count) {
    if (!count) return listLength;
    return std::min(listLength, first + *count);
}

}  // namespace

InputBuffer::InputBuffer(std::span<const uint8_t> bytes, bool bigEndian, int64_t offset,
                         std::optional<int64_t> length)
    : start(offset),
      end(capEnd(static_cast<int64_t>(bytes.size()), offset, length)),
      offset(offset),
      bigEndian(bigEndian),
      data_(bytes.data()),
      size_(bytes.size()) {}

InputBuffer InputBuffer::writable(std::span<uint8_t> bytes, bool bigEndian, int64_t offset,
                                  std::optional<int64_t> length) {
    InputBuffer b(std::span<const uint8_t>(bytes), bigEndian, offset, length);
    // The constructor sees const bytes and leaves this pointer null. Views copied from b inherit
    // it, so they can write too.
    b.writable_ = bytes.data();
    return b;
}

InputBuffer InputBuffer::from(const InputBuffer& other, int64_t offset,
                              std::optional<int64_t> length) {
    InputBuffer b = other;
    const int64_t listLength = other.listLength();
    b.start = std::min(other.start, listLength);
    b.offset = std::min(other.offset + offset, listLength);
    // The length counts from the new cursor, not from start, and is cut at the list, not at
    // other.end. With other.offset 4, offset 2 and length 3, the cursor is 6 and the end 9.
    b.end = length ? std::min(other.offset + offset + *length, listLength)
                   : std::min(other.end, listLength);
    return b;
}

InputBuffer InputBuffer::bounded(int64_t count) const {
    InputBuffer b = *this;
    // skip() moves the cursor unchecked, so it may lie outside the list; clamping it first keeps
    // the upper bound of the next clamp from going negative.
    const int64_t first = std::clamp<int64_t>(offset, 0, listLength());
    // Clamping the count before adding it means a huge count cannot overflow the sum. With 100
    // bytes and the cursor at 90, a count of 50 ends at 100; a negative count gives an empty view.
    const int64_t last = first + std::clamp<int64_t>(count, 0, listLength() - first);
    b.start = first;
    b.offset = first;
    b.end = last;
    // The smaller size is what makes check() fail at the view's end. data_ stays put, so absolute
    // indexes mean the same in both views.
    b.size_ = static_cast<size_t>(last);
    return b;
}

InputBuffer InputBuffer::readBounded(int64_t count) {
    InputBuffer b = bounded(count);
    offset = b.end;
    return b;
}

InputBuffer InputBuffer::subset(int64_t count, std::optional<int64_t> position,
                                int64_t offset) const {
    // A given position counts from start, otherwise the cursor is the base; offset then shifts
    // either one. The underlying size is kept, so this view does not stop reads at its end.
    int64_t first = position ? start + *position : this->offset;
    first += offset;
    InputBuffer b = *this;
    b.start = first;
    b.offset = first;
    b.end = std::min(listLength(), first + count);
    return b;
}

InputBuffer InputBuffer::peekBytes(int64_t count, int64_t offset) const {
    return subset(count, std::nullopt, offset);
}

InputBuffer InputBuffer::readBytes(int64_t count) {
    InputBuffer b = subset(count);
    // Moves by the length after the cut: asking for 10 with 4 left moves 4. A cursor already past
    // the list gives a negative length, which must not move it back.
    offset += std::max<int64_t>(b.length(), 0);
    return b;
}

uint32_t InputBuffer::readUint16() {
    check(offset, 2);
    const uint32_t b1 = data_[offset];
    const uint32_t b2 = data_[offset + 1];
    offset += 2;
    return bigEndian ? (b1 << 8) | b2 : (b2 << 8) | b1;
}

uint32_t InputBuffer::readUint24() {
    check(offset, 3);
    const uint32_t b1 = data_[offset];
    const uint32_t b2 = data_[offset + 1];
    const uint32_t b3 = data_[offset + 2];
    offset += 3;
    // Bytes 01 02 03 give 0x010203 big-endian and 0x030201 little-endian.
    return bigEndian ? (b1 << 16) | (b2 << 8) | b3 : (b3 << 16) | (b2 << 8) | b1;
}

uint32_t InputBuffer::readUint32() {
    check(offset, 4);
    const uint8_t* p = data_ + offset;
    offset += 4;
    if (bigEndian) {
        return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    }
    return (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}

int64_t InputBuffer::readUint64() {
    check(offset, 8);
    const uint8_t* p = data_ + offset;
    offset += 8;
    // Each step shifts the earlier bytes up, so the byte taken first ends on top. Values from 2^63
    // up come out negative.
    uint64_t v = 0;
    if (bigEndian) {
        for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
    } else {
        for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    }
    return static_cast<int64_t>(v);
}

int16_t InputBuffer::readInt16() {
    return uint16ToInt16(readUint16());
}
int32_t InputBuffer::readInt32() {
    return uint32ToInt32(readUint32());
}

std::string InputBuffer::readString(std::optional<int64_t> length) {
    if (length) {
        // With a length, 0 bytes are kept in the string, and a length past the list gives a
        // shorter string instead of an error.
        InputBuffer b = readBytes(*length);
        auto bytes = b.toUint8List();
        return std::string(bytes.begin(), bytes.end());
    }
    std::string s;
    while (true) {
        if (offset >= end) {
            throw ImageException("EOF reached without finding string terminator (length: null)");
        }
        const uint8_t c = readByte();
        if (c == 0) break;
        s.push_back(static_cast<char>(c));
    }
    return s;
}

std::string InputBuffer::readStringUtf8() {
    std::vector<uint8_t> raw;
    // A missing terminator is no error here, unlike in readString.
    while (offset < end) {
        const uint8_t c = readByte();
        if (c == 0) break;
        raw.push_back(c);
    }
    // Decode, replacing each malformed sequence with U+FFFD.
    std::string out;
    const char replacement[] = "\xEF\xBF\xBD";
    size_t i = 0;
    while (i < raw.size()) {
        const uint8_t c = raw[i];
        int n = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
            // Leads 0xC0 and 0xC1 could only start overlong forms, so they fall through to the
            // replacement branch with stray continuation bytes.
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            cp = c & 0x07;
        } else {
            out += replacement;
            ++i;
            continue;
        }
        // j counts the lead and the continuation bytes accepted. A byte that breaks the sequence
        // is left to be decoded afresh: E2 82 41 gives one U+FFFD, then "A".
        size_t j = 1;
        for (; j <= static_cast<size_t>(n) && i + j < raw.size(); ++j) {
            const uint8_t cc = raw[i + j];
            if ((cc & 0xC0) != 0x80) break;
            cp = (cp << 6) | (cc & 0x3F);
        }
        const bool complete = j == static_cast<size_t>(n) + 1;
        // Rejects overlong forms (E0 80 80 gives 0), surrogates (ED A0 80 gives 0xD800) and values
        // past Unicode (F4 90 80 80 gives 0x110000).
        const bool valid = complete && !(n == 2 && cp < 0x800) && !(n == 3 && cp < 0x10000) &&
                           cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        if (valid) {
            out.append(reinterpret_cast<const char*>(raw.data() + i), n + 1);
            i += n + 1;
        } else {
            out += replacement;
            i += std::max<size_t>(j, 1);
        }
    }
    return out;
}

std::string InputBuffer::readStringLine(int64_t maxLength) {
    std::string s;
    while (offset < end) {
        const uint8_t c = readByte();
        s.push_back(static_cast<char>(c));
        // Tested after the byte is stored, so the line feed stays in the result.
        if (c == 10 || static_cast<int64_t>(s.size()) >= maxLength) break;
    }
    return s;
}

void InputBuffer::set(int64_t index, uint8_t value) {
    checkWritable();
    check(offset + index, 1);
    writable_[offset + index] = value;
}

std::span<const uint8_t> InputBuffer::toUint8List(std::optional<int64_t> length) const {
    // The default length is 0 when the cursor is past end. A given length is checked against the
    // bytes only, not against end.
    const int64_t n = length ? *length : std::max<int64_t>(this->length(), 0);
    check(offset, n);
    return {data_ + offset, static_cast<size_t>(n)};
}

std::span<const uint8_t> InputBuffer::toList(int64_t length) const {
    // Zero or a negative length selects the default, the rest of the view.
    return toUint8List(length > 0 ? std::optional<int64_t>(length) : std::nullopt);
}

std::vector<uint32_t> InputBuffer::toUint32List() const {
    const int64_t avail = std::max<int64_t>(std::min(end, listLength()) - offset, 0);
    // One to three bytes left over are dropped: 11 bytes give 2 words. The view's byte order plays
    // no part.
    const int64_t words = avail / 4;
    std::vector<uint32_t> out(static_cast<size_t>(words));
    if (words > 0) {
        check(offset, words * 4);
        for (int64_t i = 0; i < words; ++i) {
            const uint8_t* p = data_ + offset + i * 4;
            out[i] = uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) |
                     (uint32_t{p[3]} << 24);
        }
    }
    return out;
}

void InputBuffer::memcpy(int64_t start, int64_t length, const InputBuffer& other, int64_t offset) {
    // Passes the whole list of other, so the source index is absolute and not held to other.end.
    memcpy(start, length, other.bytes(), other.offset + offset);
}

void InputBuffer::memcpy(int64_t start, int64_t length, std::span<const uint8_t> other,
                         int64_t offset) {
    checkWritable();
    check(this->offset + start, length);
    // Both ranges are checked before a byte moves. Subtracting length from the size avoids
    // overflow in offset + length.
    if (offset < 0 || length < 0 || offset > static_cast<int64_t>(other.size()) - length) {
        throw std::out_of_range("InputBuffer.memcpy: source range outside the list");
    }
    // Two views may share the same bytes, so the ranges can overlap, which memmove allows.
    if (length > 0) std::memmove(writable_ + this->offset + start, other.data() + offset, length);
}

void InputBuffer::memset(int64_t start, int64_t length, uint8_t value) {
    checkWritable();
    check(offset + start, length);
    if (length > 0) std::memset(writable_ + offset + start, value, length);
}

void InputBuffer::throwOutOfRange(int64_t index, int64_t count) const {
    // In a bounded view size_ is the view's end, so the message reports that limit.
    throw std::out_of_range("RangeError: index " + std::to_string(index) + " (count " +
                            std::to_string(count) + ") outside 0.." + std::to_string(size_));
}

void InputBuffer::checkWritable() const {
    // std::out_of_range derives from std::logic_error, so a handler for the latter catches range
    // failures too.
    if (writable_ == nullptr) throw std::logic_error("InputBuffer: the bytes are read-only");
}

}  // namespace codec
