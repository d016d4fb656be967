/*
 * Checks the byte-level layer: views that read or write a byte list, a growing output buffer, and
 * zlib decompression with a size limit. Most input views are built over a vector whose bytes equal
 * their indices, so a value read back shows which position was read. A view has a start, a moving
 * offset and an end, and the tests separate plain views, which may read past their end while
 * inside the list, from bounded ones, which may not. The inflate tests compress their own data
 * first, then shorten, corrupt or limit it.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <numeric>
#include <stdexcept>
#include <vector>

#include "util/image_exception.h"
#include "util/inflate.h"
#include "util/input_buffer.h"
#include "util/output_buffer.h"

namespace codec {
namespace {

// Byte i holds i modulo 256, so for the sizes used here, at most 200, each byte equals its own
// index.
std::vector<uint8_t> iota(size_t n) {
    std::vector<uint8_t> v(n);
    std::iota(v.begin(), v.end(), 0);
    return v;
}

TEST(InputBuffer, ViewsAreCappedAtTheList) {
    const auto data = iota(100);
    InputBuffer b(data, false, 10, 1000);
    EXPECT_EQ(b.start, 10);
    EXPECT_EQ(b.end, 100);
    EXPECT_EQ(b.length(), 90);

    InputBuffer c(data, false, 80);
    // Only 20 bytes remain after offset 80, so the request for 50 is cut to 20 and the source's
    // offset stops at 100 instead of 130.
    const InputBuffer r = c.readBytes(50);
    EXPECT_EQ(r.length(), 20);
    EXPECT_EQ(c.offset, 100);
    EXPECT_TRUE(c.atEnd());

    InputBuffer d(data, false, 10, 50);
    // The new view keeps the start of 10 and puts its offset 5 further on. Its end comes from the
    // requested 500 cut at the list's 100 bytes, not from the source view's own end at 60.
    InputBuffer from = InputBuffer::from(d, 5, 500);
    EXPECT_EQ(from.start, 10);
    EXPECT_EQ(from.offset, 15);
    EXPECT_EQ(from.end, 100);
}

TEST(InputBuffer, SubsetByPositionCountsFromStart) {
    const auto data = iota(200);
    InputBuffer b(data, false, 100);
    b.offset = 150;
    // The second argument counts from the view's start, not its current offset: 100 + 2 gives 102,
    // while counting from the offset would give 152.
    const InputBuffer s = b.subset(4, 2);
    EXPECT_EQ(s.start, 102);
    InputBuffer copy = s;
    EXPECT_EQ(copy.readByte(), 102);
}

TEST(InputBuffer, ByteOrders) {
    const std::vector<uint8_t> data = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
    InputBuffer le(data);
    InputBuffer be(data, true);
    EXPECT_EQ(be.readUint16(), 0x1234u);
    EXPECT_EQ(le.readUint16(), 0x3412u);
    EXPECT_EQ(be.readUint24(), 0x56789Au);
    EXPECT_EQ(le.readUint24(), 0x9A7856u);
    be.rewind();
    le.rewind();
    EXPECT_EQ(be.readUint32(), 0x12345678u);
    EXPECT_EQ(le.readUint32(), 0x78563412u);
    be.rewind();
    EXPECT_EQ(be.readUint64(), static_cast<int64_t>(0x123456789ABCDEF0ULL));
    const std::vector<uint8_t> ff(8, 0xFF);
    // The 64-bit read returns a signed value, so eight 0xFF bytes come back as -1.
    InputBuffer all(ff);
    EXPECT_EQ(all.readUint64(), -1);
    all.rewind();
    EXPECT_EQ(all.readInt16(), -1);
    EXPECT_EQ(all.readInt32(), -1);
}

TEST(InputBuffer, ReadsOutsideTheListThrow) {
    const auto data = iota(10);
    InputBuffer b(data, false, 0, 4);
    b.offset = 4;
    EXPECT_EQ(b.readByte(), 4);  // past end, inside the list
    b.offset = 9;
    EXPECT_THROW(b.readUint16(), std::out_of_range);
    // The offset is a plain field that callers may set to anything, so the check has to happen at
    // the read. Indexing is relative to the offset, which makes b[0] fail here as well.
    b.offset = -1;
    EXPECT_THROW(b.readByte(), std::out_of_range);
    EXPECT_THROW(b[0], std::out_of_range);
    b.offset = 8;
    EXPECT_THROW(b.readUint32(), std::out_of_range);
    EXPECT_THROW(b.readUint64(), std::out_of_range);
    EXPECT_THROW(b.toUint8List(5), std::out_of_range);
    b.offset = 1000;
    EXPECT_THROW(b.readByte(), std::out_of_range);
}

TEST(InputBuffer, BoundedViewsEndWhereTheyEnd) {
    const auto data = iota(20);
    InputBuffer file(data, true);
    file.offset = 4;
    InputBuffer chunk = file.readBounded(6);  // bytes 4..9
    EXPECT_EQ(file.offset, 10);
    EXPECT_EQ(chunk.start, 4);
    EXPECT_EQ(chunk.length(), 6);
    EXPECT_TRUE(chunk.bigEndian);
    // This takes bytes 4 to 7 and leaves two, 8 and 9, so each case below asks for at least one
    // byte more than the view has.
    EXPECT_EQ(chunk.readUint32(), 0x04050607u);
    // Every kind of read past the view's end fails as a read past the data does.
    const std::function<void(InputBuffer&)> pastTheEnd[] = {
        [](InputBuffer& b) { b.readUint32(); },
        [](InputBuffer& b) { b.skip(2), b.readByte(); },
        [](InputBuffer& b) { (void)b[2]; },
        [](InputBuffer& b) { (void)b.toUint8List(3); },
        [](InputBuffer& b) { (void)b.readString(); },
        [](InputBuffer& b) { (void)InputBuffer::from(b, 0, 8).toUint8List(3); },
        [](InputBuffer& b) { (void)b.subset(10).readUint32(); },
    };
    for (const auto& read : pastTheEnd) {
        // Each case works on its own copy, which keeps the chunk's offset at byte 8 for the checks
        // after the loop.
        InputBuffer b = chunk;
        EXPECT_ANY_THROW(read(b));
    }
    EXPECT_EQ(chunk.readUint16(), 0x0809u);
    EXPECT_TRUE(chunk.atEnd());
    // A view inside a bounded view stays inside both; a count past the data is cut there.
    InputBuffer inner = InputBuffer(data, false, 2, 4).bounded(100);
    // The length 4 given to the plain view does not limit the bounded one: 2 + 100 is cut at the
    // list's 20 bytes, not at 6.
    EXPECT_EQ(inner.end, 20);
    inner.offset = 18;
    EXPECT_EQ(inner.readBounded(1).readByte(), 18);
    EXPECT_EQ(inner.bounded(-5).length(), 0);
}

TEST(InputBuffer, Strings) {
    const std::vector<uint8_t> abc0 = {'a', 'b', 'c', 0, 'x'};
    InputBuffer b(abc0);
    EXPECT_EQ(b.readString(), "abc");
    EXPECT_EQ(b.offset, 4);
    // The zero byte at index 3 is in the list but outside this three-byte view, so the search for
    // a terminator must stop before it.
    InputBuffer c(abc0, false, 0, 3);
    try {
        c.readString();
        FAIL();
    } catch (const ImageException& e) {
        EXPECT_EQ(e.message(), "EOF reached without finding string terminator (length: null)");
    }
    // Without a newline a line read stops after 256 characters and consumes just those. With one,
    // the newline is part of the result.
    const std::vector<uint8_t> line(300, 'q');
    InputBuffer l(line);
    EXPECT_EQ(l.readStringLine().size(), 256u);
    EXPECT_EQ(l.offset, 256);
    const std::vector<uint8_t> twoLines = {'h', 'i', '\n', 'x'};
    InputBuffer t(twoLines);
    EXPECT_EQ(t.readStringLine(), "hi\n");
    // The valid pair C3 A9 passes through. The stray FF and the cut-off sequence E2 82 each become
    // one replacement character, EF BF BD, and the terminator is consumed too.
    const std::vector<uint8_t> utf8 = {'a', 0xC3, 0xA9, 0xFF, 0xE2, 0x82, 0};
    InputBuffer u(utf8);
    EXPECT_EQ(u.readStringUtf8(), "a\xC3\xA9\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(u.offset, 7);
}

TEST(InputBuffer, WritesAndCopies) {
    auto data = iota(16);
    InputBuffer w = InputBuffer::writable(data, false, 4);
    w.set(0, 99);
    EXPECT_EQ(data[4], 99);
    w.memset(1, 3, 7);
    EXPECT_EQ(data[5], 7);
    EXPECT_EQ(data[7], 7);
    const std::vector<uint8_t> src = {1, 2, 3};
    // Copying three bytes to positions 4 to 6 overwrites the 7 that memset left at position 6. The
    // failing calls below break one bound each: the fill would reach index 18 of 16 bytes, and the
    // copy wants four bytes from a source of three.
    w.memcpy(0, 3, std::span<const uint8_t>(src));
    EXPECT_EQ(data[6], 3);
    EXPECT_THROW(w.memset(10, 5, 0), std::out_of_range);
    EXPECT_THROW(w.memcpy(0, 4, std::span<const uint8_t>(src)), std::out_of_range);
    const std::vector<uint8_t> ro = {1, 2};
    InputBuffer r(ro);
    EXPECT_THROW(r.set(0, 1), std::logic_error);
}

TEST(InputBuffer, Uint32ListStaysInsideTheView) {
    const auto data = iota(20);
    // The view covers bytes 2 to 10, nine in all. Two whole words fit, and the ninth byte is left
    // out rather than completed from outside the view.
    InputBuffer b(data, false, 2, 9);
    const auto words = b.toUint32List();
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0], 0x05040302u);
    EXPECT_EQ(words[1], 0x09080706u);
}

// A buffer made with no room grows from nothing on its first write (no copy from a null
// pointer, which the sanitizer build would stop on).
TEST(OutputBuffer, GrowsFromZeroCapacity) {
    OutputBuffer empty(false, 0);
    const uint8_t bytes[] = {1, 2, 3};
    empty.writeBytes(bytes);
    empty.writeByte(4);
    ASSERT_EQ(empty.length(), 4u);
    EXPECT_EQ(empty.getBytes()[3], 4);
}

TEST(OutputBuffer, GrowthAndByteOrders) {
    OutputBuffer o;
    EXPECT_EQ(o.capacity(), 8192u);
    for (int i = 0; i < 8193; ++i) o.writeByte(static_cast<uint8_t>(i));
    // The 8193rd byte triples the default capacity. The smaller buffer below instead ends up with
    // 8192 bytes beyond the 15 it needs.
    EXPECT_EQ(o.capacity(), 24576u);
    OutputBuffer small(false, 14);
    small.writeBytes(std::vector<uint8_t>(15, 1));
    EXPECT_EQ(small.capacity(), 8207u);

    // Both buffers start with room for four bytes, so the multi-byte writes also have to survive a
    // growth partway through.
    OutputBuffer be(true, 4);
    be.writeUint16(0x1234);
    be.writeUint32(0x89ABCDEF);
    be.writeFloat32(1.0);
    OutputBuffer le(false, 4);
    le.writeUint16(0x1234);
    le.writeUint32(0x89ABCDEF);
    le.writeFloat64(1.0);
    const std::vector<uint8_t> wantBe = {0x12, 0x34, 0x89, 0xAB, 0xCD, 0xEF, 0x3F, 0x80, 0, 0};
    const std::vector<uint8_t> wantLe = {0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89, 0,
                                         0,    0,    0,    0,    0,    0xF0, 0x3F};
    EXPECT_EQ(be.takeBytes(), wantBe);
    EXPECT_EQ(le.takeBytes(), wantLe);

    be.rewind();
    EXPECT_TRUE(be.getBytes().empty());
    be.writeByte(5);
    EXPECT_EQ(be.getBytes()[0], 5);
}

std::vector<uint8_t> deflate(const std::vector<uint8_t>& data) {
    // zlib uses this variable both ways: it goes in as the room available and comes back as the
    // compressed length, to which the vector is then trimmed.
    uLongf size = compressBound(data.size());
    std::vector<uint8_t> out(size);
    EXPECT_EQ(compress2(out.data(), &size, data.data(), data.size(), 9), Z_OK);
    out.resize(size);
    return out;
}

TEST(Inflate, LimitsDamageAndTruncation) {
    std::vector<uint8_t> data(100000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + i / 13);
    const auto z = deflate(data);

    const auto full = inflateLimited(z, 1 << 20);
    EXPECT_TRUE(full.complete);
    EXPECT_EQ(full.bytes, data);

    const auto exact = inflateLimited(z, data.size());
    EXPECT_EQ(exact.bytes, data);

    // Reaching the limit is not an error for inflateLimited: it returns the first 1000 bytes and
    // marks the result incomplete. Truncated or damaged input makes inflate throw.
    const auto cut = inflateLimited(z, 1000);
    EXPECT_FALSE(cut.complete);
    EXPECT_EQ(cut.bytes.size(), 1000u);
    EXPECT_TRUE(std::equal(cut.bytes.begin(), cut.bytes.end(), data.begin()));

    std::vector<uint8_t> truncated(z.begin(), z.begin() + z.size() / 2);
    EXPECT_THROW(inflate(truncated, 1 << 20), ImageException);
    std::vector<uint8_t> damaged = z;
    damaged[0] = 0x00;  // not a zlib header
    EXPECT_THROW(inflate(damaged, 1 << 20), ImageException);
    std::vector<uint8_t> badBody = z;
    for (size_t i = 10; i < 40; ++i) badBody[i] ^= 0xA5;
    EXPECT_THROW(inflate(badBody, 1 << 20), ImageException);
    EXPECT_THROW(inflate({}, 10), ImageException);
}

// A stream that expands far beyond the limit stops at the limit.
TEST(Inflate, BombStopsAtTheLimit) {
    // 64 MiB of zeros compress to very little, and the limit is a quarter of the expanded size.
    const std::vector<uint8_t> zeros(64 << 20, 0);
    const auto z = deflate(zeros);
    const auto r = inflateLimited(z, 16777216);
    EXPECT_EQ(r.bytes.size(), 16777216u);
    EXPECT_FALSE(r.complete);
}

}  // namespace
}  // namespace codec
