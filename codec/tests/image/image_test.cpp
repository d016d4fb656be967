/*
 * Checks Image as the owner of everything around the pixels: palette, Exif data, colour profile,
 * text and further frames. richImage builds one image with all of these, and the copy and resize
 * tests use it to find out which parts are duplicated and which stay shared. Other tests cover
 * construction, conversion, sampling and the behaviour of an Image that has no storage. The last
 * part builds zlib streams by hand and by library to test how a colour profile is expanded within
 * a size limit.
 */
#include "image/image.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "exif/exif_data.h"
#include "exif/ifd_directory.h"
#include "exif/ifd_list_value.h"
#include "formats/decode_limits.h"
#include "util/image_exception.h"

namespace codec {
namespace {

// The limit a deflated profile is expanded within when an image is written.
const auto kIccLimit = static_cast<size_t>(DecodeLimits{}.maxIccProfileBytes);

TEST(Image, DefaultsOfANewImage) {
    Image image(2, 3);
    EXPECT_EQ(image.width(), 2);
    EXPECT_EQ(image.height(), 3);
    EXPECT_EQ(image.format(), Format::uint8);
    EXPECT_EQ(image.numChannels(), 3);
    EXPECT_EQ(image.toUint8List().size(), 18u);
    for (uint8_t b : image.toUint8List()) EXPECT_EQ(b, 0);
    EXPECT_FALSE(image.hasAlpha());
    EXPECT_FALSE(image.hasPalette());
    EXPECT_EQ(image.toString(), "Image(2, 3, uint8, 3)");
    EXPECT_EQ(image.frameType(), FrameType::sequence);
    EXPECT_EQ(image.loopCount(), 0);
    EXPECT_EQ(image.frameDuration(), 0);
    EXPECT_EQ(image.frameIndex(), 0);
    EXPECT_EQ(image.numFrames(), 1);
    // An image is its own frame 0, so numFrames is 1 even when nothing was added.
    EXPECT_EQ(&image.frame(0), &image);
    EXPECT_EQ(image.rowStride(), 6u);
}

TEST(Image, EmptyImageIsValid) {
    Image image(0, 0);
    EXPECT_EQ(image.width(), 0);
    EXPECT_EQ(image.numFrames(), 1);
    int count = 0;
    // An image sized 0 by 0 can be iterated and gives no pixels, unlike a default-constructed
    // Image, whose iterator throws.
    for (Pixel& p : image) {
        (void)p;
        ++count;
    }
    EXPECT_EQ(count, 0);
}

TEST(Image, NegativeSizeFails) {
    try {
        Image image(-1, 5);
        // Reached when the constructor does not throw. The try block is used instead of
        // EXPECT_THROW because the message is checked as well.
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Invalid image dimensions -1x5");
    }
}

TEST(Image, PixelsThroughBytesAndCursors) {
    Image image(3, 2, {.numChannels = 4});
    image.data()->setPixelRgba(1, 1, 10, 20, 30, 40);
    const uint8_t* row = image.data()->row(1);
    // Four bytes per pixel put pixel 1 at bytes 4 to 7 of its row.
    EXPECT_EQ(row[4], 10);
    EXPECT_EQ(row[7], 40);
    Pixel p = image.getPixel(1, 1);
    EXPECT_EQ(p.r(), 10);
    EXPECT_EQ(p.a(), 40);
    image.setPixel(0, 0, ColorRgb8(1, 2, 3));
    // A colour without alpha becomes opaque when it is stored in an image that has an alpha
    // channel.
    EXPECT_EQ(image.getPixel(0, 0), ColorRgba8(1, 2, 3, 255));
}

// With a palette, numChannels describes the palette's colours while storedChannels is 1 for the
// index; without one, the two are equal.
struct ConstructorCase {
    Format format;
    int numChannels;
    bool withPalette;
    Format paletteFormat;
    bool hasPalette;
    int numColors;
    int storedChannels;
    size_t bytes;  // of a 4 x 4 image
};

TEST(Image, ConstructorMatrix) {
    using F = Format;
    // A palette is made when the image format can hold indices and the palette format is accepted;
    // otherwise the request is dropped without an error and the image has direct colour, as the
    // rows with a uint4 palette or a float32 image show. It gets 65536 entries for uint16 and 256
    // for the narrower formats, even for uint1. In bytes, a uint4 index image has 4 * 4 bits = 2
    // bytes per row and 8 in total.
    const ConstructorCase cases[] = {
        {F::uint8, 3, false, F::uint8, false, 0, 3, 48},
        {F::uint8, 3, true, F::uint8, true, 256, 1, 16},
        {F::uint8, 4, true, F::uint16, true, 256, 1, 16},
        {F::uint16, 3, true, F::uint8, true, 65536, 1, 32},
        {F::uint16, 3, false, F::uint8, false, 0, 3, 96},
        {F::uint4, 3, true, F::uint8, true, 256, 1, 8},
        {F::uint2, 3, true, F::float32, true, 256, 1, 4},
        {F::uint1, 1, true, F::uint8, true, 256, 1, 4},
        {F::uint1, 3, false, F::uint8, false, 0, 3, 8},
        {F::uint8, 3, true, F::uint4, false, 0, 3, 48},
        {F::float32, 3, true, F::uint8, false, 0, 3, 192},
        {F::int16, 2, true, F::uint8, false, 0, 2, 64},
        {F::float16, 4, false, F::uint8, false, 0, 4, 128},
    };
    for (const auto& c : cases) {
        Image image(4, 4,
                    {.format = c.format,
                     .numChannels = c.numChannels,
                     .withPalette = c.withPalette,
                     .paletteFormat = c.paletteFormat});
        const std::string what = toString(c.format) + " " + toString(c.paletteFormat);
        EXPECT_EQ(image.hasPalette(), c.hasPalette) << what;
        EXPECT_EQ(image.numChannels(), c.numChannels) << what;
        EXPECT_EQ(image.data()->numChannels(), c.storedChannels) << what;
        EXPECT_EQ(image.toUint8List().size(), c.bytes) << what;
        // Relies on the order of the formats: those up to uint16 can hold indices.
        EXPECT_EQ(image.supportsPalette(), formatIndex(c.format) <= formatIndex(F::uint16));
        if (c.hasPalette) {
            EXPECT_EQ(image.palette()->numColors(), c.numColors) << what;
            EXPECT_EQ(image.palette()->format(), c.paletteFormat) << what;
            EXPECT_EQ(image.palette()->numChannels(), c.numChannels) << what;
            EXPECT_EQ(image.maxChannelValue(), image.palette()->maxChannelValue());
        } else {
            EXPECT_EQ(image.maxChannelValue(), static_cast<double>(formatMaxValue(c.format)));
        }
    }
    // A given palette is kept, not copied, and ignored by formats without palettes.
    auto palette = std::make_shared<PaletteUint8>(4, 4);
    Image indexed(2, 2, {.format = Format::uint2, .palette = palette});
    EXPECT_EQ(indexed.palette(), palette.get());
    // The storage has one channel, so the alpha seen here comes from the palette's four.
    EXPECT_TRUE(indexed.hasAlpha());
    Image direct(2, 2, {.format = Format::float32, .palette = palette});
    EXPECT_FALSE(direct.hasPalette());
}

TEST(Image, AlphaByChannelCount) {
    for (int n = 0; n <= 5; ++n) {
        Image image(4, 4, {.numChannels = n});
        // Alpha depends on the count alone: grey with alpha or rgba. Five channels do not count as
        // having it.
        EXPECT_EQ(image.hasAlpha(), n == 2 || n == 4) << n;
    }
    // A default-constructed Image has no storage. Simple reads answer with zeros or undefined
    // values and writes do nothing, so callers need no check before them; iterating is what
    // throws.
    Image none;
    EXPECT_EQ(none.width(), 0);
    EXPECT_EQ(none.numChannels(), 0);
    EXPECT_EQ(none.maxChannelValue(), 0);
    EXPECT_EQ(none.format(), Format::uint8);
    EXPECT_TRUE(none.toUint8List().empty());
    EXPECT_TRUE(none.getPixel(0, 0).isUndefined());
    none.setPixel(0, 0, ColorRgb8(1, 2, 3));  // nothing to write
    none.clear(ColorRgb8(1, 2, 3));
    EXPECT_EQ(none.getColor(1, 2, 3, 4).length(), 0);
}

// Builds an indexed image of three frames with all kinds of metadata. Index 1 is the one coloured
// palette entry, and it is set at (1, 1) in the first frame and at (0, 0) in the last; the middle
// frame stays blank.
Image richImage() {
    auto palette = std::make_shared<PaletteUint8>(256, 3);
    palette->setRgb(1, 10, 20, 30);
    ExifData exif;
    exif["ifd0"].set(274, IfdValueShort(6));
    // exif is a local passed by pointer, so the image has to take its own copy to outlive this
    // function.
    Image image(4, 3, {.palette = palette, .exif = &exif, .loopCount = 2, .frameDuration = 40});
    image.setIccp(IccProfile("ICC_PROFILE", IccProfileCompression::none, {1, 2, 3}));
    image.addTextData({{"Title", "one"}, {"Author", "me"}});
    image.setBackgroundColor(ColorRgb8(1, 2, 3));
    image.data()->setPixelR(1, 1, 1);
    image.addFrame();
    image.addFrame().data()->setPixelR(0, 0, 1);
    return image;
}

TEST(Image, CopiesAreIndependentOfTheirSource) {
    Image source = richImage();
    Image copy = Image::from(source);
    ASSERT_EQ(copy.numFrames(), 3);
    // Frame 0 must refer to the copy itself; a frame list copied as it stands would still lead
    // back to the source.
    EXPECT_EQ(&copy.frame(0), &copy);
    EXPECT_EQ(copy.frame(2).frameIndex(), 2);
    EXPECT_EQ(copy.frame(2).getPixel(0, 0).index(), 1);
    EXPECT_EQ(copy.loopCount(), 2);
    EXPECT_EQ(copy.frameDuration(), 40);
    EXPECT_EQ(*copy.backgroundColor(), ColorRgb8(1, 2, 3));
    ASSERT_NE(copy.textData(), nullptr);
    EXPECT_EQ(copy.textData()->size(), 2u);

    // Each of these edits changes one part the copy should own: pixels, palette, Exif data,
    // profile and a later frame. The source is read afterwards to prove that none of them leaked
    // through.
    copy.data()->setPixelR(1, 1, 0);
    copy.palette()->setRed(1, 99);
    copy.exif()["ifd0"].set(274, IfdValueShort(1));
    copy.iccp()->decompressed(kIccLimit);
    copy.setIccp(IccProfile("other", IccProfileCompression::none, {}));
    copy.frame(1).data()->setPixelR(0, 0, 5);
    EXPECT_EQ(source.getPixel(1, 1).index(), 1);
    EXPECT_EQ(source.palette()->getRed(1), 10);
    EXPECT_EQ(source.exif()["ifd0"].orientation(), 6);
    EXPECT_EQ(source.iccp()->name(), "ICC_PROFILE");
    EXPECT_EQ(source.frame(1).getPixel(0, 0).index(), 0);

    // The copy constructor and assignment are the same deep copy; moving keeps everything.
    Image assigned;
    assigned = source;
    EXPECT_EQ(assigned.numFrames(), 3);
    EXPECT_NE(assigned.palette(), source.palette());
    EXPECT_NE(assigned.iccp(), source.iccp());
    Image moved = std::move(assigned);
    EXPECT_EQ(moved.numFrames(), 3);
    // Index 1 is looked up in the palette, so a red of 10 shows that both pixels and palette
    // survived the move.
    EXPECT_EQ(moved.getPixel(1, 1).r(), 10);

    // The second argument restricts the copy to one frame; the third, used below, leaves the
    // pixels blank but still duplicates the palette.
    const Image single = Image::from(source, true);
    EXPECT_EQ(single.numFrames(), 1);
    const Image blank = Image::from(source, false, true);
    EXPECT_EQ(blank.getPixel(1, 1).index(), 0);
    EXPECT_EQ(blank.palette()->getRed(1), 10);
    EXPECT_NE(blank.palette(), source.palette());
}

TEST(Image, AddFrame) {
    Image image(8, 8);
    image.getPixel(0, 0).setR(9);
    image.setLoopCount(3);
    Image& frame = image.addFrame();
    EXPECT_EQ(frame.width(), 8);
    EXPECT_EQ(frame.frameIndex(), 1);
    EXPECT_EQ(frame.loopCount(), 3);
    // A frame added without an argument takes over size and loop count but not the pixels: the red
    // of 9 set above is missing.
    EXPECT_EQ(frame.getPixel(0, 0).r(), 0);
    // A frame counts itself only; the list of frames belongs to the image it was added to.
    EXPECT_EQ(frame.numFrames(), 1);
    // The frame that is already last is not appended again; its index is its position.
    frame.setFrameIndex(7);
    Image& again = image.addFrame(frame);
    EXPECT_EQ(&again, &frame);
    EXPECT_EQ(image.numFrames(), 2);
    EXPECT_EQ(frame.frameIndex(), 1);
    // Frames need not share the size of the first one.
    Image& third = image.addFrame(Image(2, 2));
    EXPECT_EQ(third.frameIndex(), 2);
    EXPECT_EQ(image.numFrames(), 3);
    EXPECT_THROW(image.frame(3), std::out_of_range);
}

TEST(Image, ConvertCases) {
    Image rgb(2, 2);
    rgb.data()->setPixelRgb(1, 0, 10, 200, 30);
    rgb.data()->setPixelRgb(0, 1, 77, 77, 77);

    const Image rgba = rgb.convert(4);
    EXPECT_EQ(rgba.numChannels(), 4);
    EXPECT_EQ(rgba.getPixel(1, 0), ColorRgba8(10, 200, 30, 255));
    EXPECT_EQ(rgba.getPixel(0, 0), ColorRgba8(0, 0, 0, 255));

    const Image grey = rgb.convert(1);
    EXPECT_EQ(grey.getPixel(1, 0).r(), 123);  // floor of the luminance
    EXPECT_EQ(grey.getPixel(0, 1).r(), 77);   // a grey keeps its value

    Image same = rgb.convert(3);
    // Converting to the same channel count still gives separate pixels, so this write must not
    // reach rgb.
    same.getPixel(1, 0).setR(0);
    EXPECT_EQ(rgb.getPixel(1, 0).r(), 10);

    Image floats(1, 1, {.format = Format::float32, .numChannels = 3});
    // Opaque is the maximum of the format, which is 1.0 for floats and not 255.
    EXPECT_EQ(floats.convert(4).getPixel(0, 0).a(), 1.0);

    // A palette image becomes direct colour in its palette's format, all frames.
    for (Format f : {Format::uint1, Format::uint2, Format::uint4, Format::uint8}) {
        auto palette = std::make_shared<PaletteUint8>(4, 3);
        palette->setRgb(1, 10, 20, 30);
        Image indexed(3, 1, {.format = f, .palette = palette});
        indexed.data()->setPixelR(2, 0, 1);
        // The single-frame copy becomes frame 1, so the checks below show that conversion reaches
        // later frames too.
        indexed.addFrame(Image::from(indexed, true));
        const Image direct = indexed.convert(3);
        EXPECT_FALSE(direct.hasPalette()) << toString(f);
        EXPECT_EQ(direct.format(), Format::uint8) << toString(f);
        EXPECT_EQ(direct.getPixel(2, 0), ColorRgb8(10, 20, 30)) << toString(f);
        // Index 0 was left unset in the palette and therefore reads as black.
        EXPECT_EQ(direct.getPixel(1, 0), ColorRgb8(0, 0, 0)) << toString(f);
        ASSERT_EQ(direct.numFrames(), 2);
        EXPECT_EQ(direct.frame(1).getPixel(2, 0), ColorRgb8(10, 20, 30));
        EXPECT_EQ(direct.frame(1).frameIndex(), 1);
        EXPECT_EQ(indexed.convert(4).getPixel(2, 0), ColorRgba8(10, 20, 30, 255));
    }
}

TEST(Image, ResizedCopyKeepsMetadataAndPalette) {
    Image source = richImage();
    auto extra = std::make_shared<ImageData>(Format::float32, 4, 3, 1);
    source.setExtraChannel("Z", extra);
    // fromResized does not scale anything: it makes a blank single-frame image of the new size,
    // and the caller has to fill it. Loop count, Exif data and a copy of the profile come along,
    // but the palette is shared, so an edit to it shows in both images.
    const Image resized = Image::fromResized(source, 10, 7);
    EXPECT_EQ(resized.width(), 10);
    EXPECT_EQ(resized.height(), 7);
    EXPECT_EQ(resized.numFrames(), 1);
    EXPECT_EQ(resized.palette(), source.palette());  // the same palette object
    EXPECT_EQ(resized.numChannels(), 3);
    // The source holds index 1 at this position; 0 proves that no pixels were taken over.
    EXPECT_EQ(resized.getPixel(1, 1).index(), 0);
    EXPECT_EQ(resized.loopCount(), 2);
    EXPECT_EQ(resized.exif().find("ifd0")->orientation(), 6);
    EXPECT_NE(resized.iccp(), source.iccp());
    ASSERT_NE(resized.extraChannels(), nullptr);
    EXPECT_EQ(resized.extraChannels()->at("Z"), extra);  // extra channels are shared
    const Image copy = source;
    EXPECT_EQ(copy.extraChannels()->at("Z"), extra);
    // An Image without storage is accepted as a source.
    EXPECT_EQ(Image::fromResized(Image(), 2, 2).width(), 2);
}

TEST(Image, TextDataKeepsOrderAndTakesNewValues) {
    Image image(1, 1);
    EXPECT_EQ(image.textData(), nullptr);
    image.addTextData({{"b", "1"}, {"a", "2"}});
    image.addTextData({{"b", "3"}, {"c", "4"}});
    // A repeated key keeps its first place and takes the new value, and a new key goes to the end.
    // Entries are not sorted.
    EXPECT_EQ(*image.textData(), (TextData{{"b", "3"}, {"a", "2"}, {"c", "4"}}));
}

TEST(Image, ClearAndIterate) {
    Image image(3, 2, {.numChannels = 4});
    image.clear(ColorRgb8(255, 255, 255));
    for (const Pixel& p : std::as_const(image)) EXPECT_EQ(p, ColorRgba8(255, 255, 255, 255));
    image.clear();
    for (uint8_t b : image.toUint8List()) EXPECT_EQ(b, 0);
    // The arguments are x, y, width and height: columns 1 and 2 over two rows make 4 pixels. The
    // range starts before its first pixel, so moveNext has to come before the first read.
    auto range = image.getRange(1, 0, 2, 2);
    int n = 0;
    while (range.moveNext()) ++n;
    EXPECT_EQ(n, 4);
    Image none;
    // Without storage there is nothing to build a cursor on, so both calls throw instead of giving
    // an empty range.
    EXPECT_THROW(none.iterator(), std::logic_error);
    EXPECT_THROW(none.getRange(0, 0, 1, 1), std::logic_error);
}

TEST(Image, ExifIsCreatedOnFirstRead) {
    Image image(1, 1);
    // This has to be asked before exif(), because reading creates an empty set that hasExif then
    // reports.
    EXPECT_FALSE(image.hasExif());
    EXPECT_TRUE(image.exif().isEmpty());
    EXPECT_TRUE(image.hasExif());
    image.exif()["ifd0"].set(274, IfdValueShort(3));
    const Image copy = image;
    EXPECT_EQ(copy.exif().find("ifd0")->orientation(), 3);
}

TEST(Image, BoundsAndSafeReads) {
    Image image(3, 2);
    image.data()->setPixelRgb(0, 0, 5, 5, 5);
    EXPECT_TRUE(image.getPixelSafe(-1, 0).isUndefined());
    EXPECT_TRUE(image.getPixelSafe(3, 0).isUndefined());
    // An undefined pixel can still be read and gives 0, so a caller at the border needs no special
    // case.
    EXPECT_EQ(image.getPixelSafe(3, 0).r(), 0);
    EXPECT_EQ(image.getPixelSafe(0, 0).r(), 5);
    EXPECT_TRUE(image.isBoundsSafe(2, 1));
    EXPECT_FALSE(image.isBoundsSafe(3, 0));
    EXPECT_FALSE(image.isBoundsSafe(0, -1));
}

TEST(Image, SetPixelCopiesIndicesBetweenPaletteImages) {
    auto palette = std::make_shared<PaletteUint8>(8, 3);
    palette->setRgb(5, 200, 0, 0);
    // The second image gets a clone, so the palettes are equal in content but are different
    // objects.
    Image a(2, 1, {.palette = palette}), b(2, 1, {.palette = palette->clone()});
    a.data()->setPixelR(0, 0, 5);
    b.setPixel(1, 0, a.getPixel(0, 0));
    // Between palette images the index itself is copied, with no search for a matching colour.
    EXPECT_EQ(b.getPixel(1, 0).index(), 5);
    Image direct(2, 1);
    direct.setPixel(0, 0, a.getPixel(0, 0));
    // A direct image has no index to store, so entry 5 is looked up and its colour is written.
    EXPECT_EQ(direct.getPixel(0, 0), ColorRgb8(200, 0, 0));
}

TEST(Image, Samples) {
    Image row(2, 1);
    row.data()->setPixelRgb(1, 0, 100, 200, 50);
    // Halfway between black and (100, 200, 50) lies (50, 100, 25), and an image without alpha
    // gives an opaque sample.
    EXPECT_EQ(row.getPixelLinear(0.5, 0), ColorRgba8(50, 100, 25, 255));
    EXPECT_EQ(row.getPixelLinear(1.0, 0), ColorRgba8(100, 200, 50, 255));
    // At whole coordinates the cubic sample equals the stored pixel. At 0.5 the right pixel weighs
    // 9/16, giving 56.25, 112.5 and 28.125, whose fractions are dropped.
    EXPECT_EQ(row.getPixelCubic(0, 0), ColorRgba8(0, 0, 0, 255));
    EXPECT_EQ(row.getPixelCubic(1, 0), ColorRgba8(100, 200, 50, 255));
    // Neighbours outside the row stand in with the centre pixel (0): c(0.5; 0, 0, 100, 0).
    EXPECT_EQ(row.getPixelCubic(0.5, 0), ColorRgba8(56, 112, 28, 255));
}

std::vector<uint8_t> deflate(const std::vector<uint8_t>& bytes) {
    // compressBound gives the worst case. compress2 then replaces size with the length actually
    // written, and the buffer is cut to it so that no stray zeros follow the stream.
    uLongf size = compressBound(bytes.size());
    std::vector<uint8_t> out(size);
    EXPECT_EQ(compress2(out.data(), &size, bytes.data(), bytes.size(), Z_BEST_SPEED), Z_OK);
    out.resize(size);
    return out;
}

// A zlib stream of `length` zero bytes in stored blocks: cheap to make and to inflate.
std::vector<uint8_t> storedZlib(size_t length) {
    // The zlib header, which comes before the blocks.
    std::vector<uint8_t> out = {0x78, 0x01};
    // Five header bytes for each full block, and 16 more to cover the stream header, the last
    // block's header and the checksum.
    out.reserve(length + length / 65535 * 5 + 16);
    size_t left = length;
    // The body runs at least once, so a length of 0 still gets the final block a stream needs.
    do {
        // A stored block keeps its length in 16 bits, so it holds 65535 bytes at most.
        const size_t n = std::min<size_t>(left, 65535);
        left -= n;
        // The lowest bit marks the last block, and the zero bits above it say that the data is
        // stored uncompressed.
        out.push_back(left == 0 ? 1 : 0);
        // The length goes low byte first, followed by its complement. For 100000 bytes the second
        // block holds 34465 = 0x86A1, written as A1 86 5E 79.
        out.push_back(static_cast<uint8_t>(n));
        out.push_back(static_cast<uint8_t>(n >> 8));
        out.push_back(static_cast<uint8_t>(~n));
        out.push_back(static_cast<uint8_t>(~n >> 8));
        // Growing the vector appends zeros, which are the block's data.
        out.resize(out.size() + n);
    } while (left > 0);
    const std::vector<uint8_t> zeros(65536);
    uLong adler = adler32(0, nullptr, 0);
    // The checksum covers the expanded data, here fed from one reused chunk of zeros instead of a
    // buffer of the full length.
    for (size_t done = 0; done < length; done += zeros.size()) {
        adler =
            adler32(adler, zeros.data(), static_cast<uInt>(std::min(zeros.size(), length - done)));
    }
    // Unlike the block lengths, the checksum is stored with its highest byte first.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(adler >> shift));
    return out;
}

TEST(IccProfile, DecompressedOnceWithinItsLimit) {
    const std::vector<uint8_t> plain(1000, 7);
    IccProfile profile("p", IccProfileCompression::deflate, deflate(plain));
    const std::vector<uint8_t>* first = profile.decompressed(kIccLimit);
    // first is dereferenced on the next line, so a null result has to end the test here.
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(*first, plain);
    // After a success the profile holds the expanded bytes and is marked as uncompressed, so the
    // second call has nothing left to inflate.
    EXPECT_EQ(profile.compression(), IccProfileCompression::none);
    EXPECT_EQ(*profile.decompressed(kIccLimit), plain);

    // A stream that runs past the limit gives no profile and stays as it was.
    const std::vector<uint8_t> packed = storedZlib(kIccLimit + 1);
    IccProfile big("big", IccProfileCompression::deflate, packed);
    EXPECT_EQ(big.decompressed(kIccLimit), nullptr);
    EXPECT_EQ(big.compression(), IccProfileCompression::deflate);
    EXPECT_EQ(big.data(), packed);

    // 100000 bytes need two stored blocks, so this also checks that expansion continues past the
    // first one.
    IccProfile exact("exact", IccProfileCompression::deflate, storedZlib(100000));
    ASSERT_NE(exact.decompressed(kIccLimit), nullptr);
    EXPECT_EQ(exact.data().size(), 100000u);

    IccProfile damaged("bad", IccProfileCompression::deflate, {1, 2, 3, 4});
    // Damaged data throws, while data that is merely too long gives null; in both cases the stored
    // bytes and the compression mark stay unchanged.
    EXPECT_THROW(damaged.decompressed(kIccLimit), ImageException);
    EXPECT_EQ(damaged.data(), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(damaged.compression(), IccProfileCompression::deflate);
}

TEST(Enumerations, TextForms) {
    EXPECT_EQ(toString(FrameType::page), "FrameType.page");
    EXPECT_EQ(toString(FrameType::sequence), "FrameType.sequence");
    EXPECT_EQ(toString(Interpolation::nearest), "Interpolation.nearest");
    EXPECT_EQ(toString(Interpolation::average), "Interpolation.average");
    EXPECT_EQ(toString(IccProfileCompression::none), "IccProfileCompression.none");
    EXPECT_EQ(toString(IccProfileCompression::deflate), "IccProfileCompression.deflate");
}

}  // namespace
}  // namespace codec
