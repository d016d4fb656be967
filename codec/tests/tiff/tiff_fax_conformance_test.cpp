// Fax-coded TIFF files made by the libtiff tools and Pillow, decoded here and by ImageMagick.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/tiff_decoder.h"
#include "support/decoded_samples.h"
#include "support/magick_tool.h"
#include "support/reference_files.h"
#include "util/image_exception.h"

namespace codec {
namespace {

using test::ScratchDir;

// Bilevel sources, uncompressed: widths that are not multiples of 8, a picture, a dithered
// gradient, a 50 % checkerboard (every row alternates at every pixel) and a fax-width page.
struct FaxSource {
    // Doubles as the base path of the generated files in the scratch directory, so it has to be
    // unique and usable unquoted in a shell command.
    const char* name;
    const char* picture;  // ImageMagick's input and options before the bilevel conversion
};
// Unused bits at the end of a row differ by source: 150 pixels take 19 bytes and leave 2 bits
// over, 301 take 38 and leave 3, 203 take 26 and leave 5, while 1728 fill 216 bytes exactly.
constexpr FaxSource kFaxSources[] = {
    {"rose", "rose: -resize 150x97!"},
    {"dither", "-size 301x120 gradient: -dither FloydSteinberg"},
    {"checker", "-size 203x61 pattern:gray50"},
    {"page", "rose: -resize 1728x400!"},
};

struct FaxCase {
    const char* name;
    // Must equal the name of a FaxSource: it is only joined to the scratch path, so a misspelt one
    // shows up as a command that fails on a missing input.
    const char* source;
    // Alternatively "PIL " and a Pillow compression name, which the test turns into a Python call.
    const char* command;  // makes {out} from the source files {in}.tif, {in}_white.tif, {in}.fax
};
// Tag 292 is T4Options, where bit 0 means two-dimensional rows and bit 2 means fill bits. The
// one-dimensional case therefore resets it to 0, but the two-dimensional one to 1, which clears
// the fill bit and still lets the rows be read as two-dimensional.
constexpr FaxCase kFaxCases[] = {
    {"g3 one-dimensional", "rose", "tiffcp -c g3 {in}.tif {out}"},
    {"g3 two-dimensional", "rose", "tiffcp -c g3:2d {in}.tif {out}"},
    {"g3 two-dimensional fill", "dither", "tiffcp -c g3:2d:fill {in}.tif {out}"},
    {"g3 fill", "checker", "tiffcp -c g3:fill {in}.tif {out}"},
    {"g3 checkerboard", "checker", "tiffcp -c g3:2d {in}.tif {out}"},
    // Rows padded to a byte while T4Options says there are no fill bits.
    {"g3 fill, option cleared", "dither",
     "tiffcp -c g3:fill {in}.tif {out} && tiffset -s 292 0 {out}"},
    {"g3 two-dimensional fill, option cleared", "rose",
     "tiffcp -c g3:2d:fill {in}.tif {out} && tiffset -s 292 1 {out}"},
    {"g4", "rose", "tiffcp -c g4 {in}.tif {out}"},
    {"g4 dither", "dither", "tiffcp -c g4 {in}.tif {out}"},
    {"g4 checkerboard", "checker", "tiffcp -c g4 {in}.tif {out}"},
    {"g4 white is zero", "rose", "tiffcp -c g4 {in}_white.tif {out}"},
    {"g4 least significant bit first", "dither", "tiffcp -f lsb2msb -c g4 {in}.tif {out}"},
    {"g3 least significant bit first", "rose", "tiffcp -f lsb2msb -c g3:2d:fill {in}.tif {out}"},
    {"g4 strips of 7 rows", "dither", "tiffcp -r 7 -c g4 {in}.tif {out}"},
    {"g3 strips of 16 rows", "page", "tiffcp -r 16 -c g3:2d {in}.tif {out}"},
    {"g4 tiles", "rose", "tiffcp -t -w 64 -l 64 -c g4 {in}.tif {out}"},
    {"fax2tiff g3 two-dimensional", "page", "fax2tiff -M -X 1728 -6 -a -o {out} {in}.fax"},
    {"fax2tiff g4", "page", "fax2tiff -M -X 1728 -8 -o {out} {in}.fax"},
    {"fax2tiff g3 one-dimensional", "page", "fax2tiff -M -X 1728 -5 -p -r 50 -o {out} {in}.fax"},
    {"Pillow modified Huffman", "dither", "PIL tiff_ccitt"},
    {"Pillow g3", "rose", "PIL group3"},
    {"Pillow g4", "checker", "PIL group4"},
};

// Replaces each occurrence of key, which must not be empty: an empty key matches at every position
// and the loop would not end.
std::string replaced(std::string s, const std::string& key, const std::string& value) {
    // The search resumes behind the inserted text, so a value that itself contains the key is not
    // expanded again.
    for (size_t at = s.find(key); at != std::string::npos; at = s.find(key, at + value.size())) {
        s.replace(at, key.size(), value);
    }
    return s;
}

// The one strip of a one-dimensional G3 file: raw fax data as fax2tiff reads it.
bool writeRawFax(const std::string& tif, const std::string& raw) {
    const auto bytes = test::readFile(tif);
    InputBuffer input(bytes);
    auto info = TiffDecoder::readHeader(input);
    if (!info || info->images.empty()) return false;
    const TiffImage& page = info->images[0];
    // With several strips the data would lie in separate pieces, and copying one range would lose
    // rows.
    if (!page.tileOffsets || page.tileOffsets->size() != 1) return false;
    const auto at = static_cast<size_t>((*page.tileOffsets)[0]);
    const auto count = static_cast<size_t>((*page.tileByteCounts)[0]);
    // Keeps the iterators below inside the file's bytes when an offset or count points past the
    // end.
    if (at + count > bytes.size()) return false;
    test::writeFile(raw, std::vector<uint8_t>(bytes.begin() + at, bytes.begin() + at + count));
    return true;
}

// Prepares the files of all sources first, since the cases share them, then runs each case's
// encoder and compares two decodings of the file it wrote. ImageMagick reads that same encoded
// file, not the source, so the encoder's own choices cancel out.
TEST(TiffFaxConformance, DecodesLikeImageMagick) {
    const auto magick = test::magickConvertPath();
    // Missing tools fail the test instead of skipping it, so an incomplete setup cannot pass
    // unnoticed.
    if (!magick || !test::haveTool("tiffcp") || !test::haveTool("fax2tiff")) {
        FAIL() << "ImageMagick or the libtiff tools are not installed";
    }
    ASSERT_TRUE(test::runQuietly("/usr/bin/python3 -c 'import PIL.Image'"))
        << "Pillow is not installed (python3-pil)";
    ScratchDir dir("tiff_fax");
    for (const FaxSource& s : kFaxSources) {
        const std::string base = dir.file(s.name);
        ASSERT_TRUE(test::runQuietly(*magick + " " + s.picture +
                                     " -monochrome -depth 1 -compress none " + base + ".tif"));
        ASSERT_TRUE(test::runQuietly(*magick + " " + base + ".tif -define " +
                                     "quantum:polarity=min-is-white -compress none " + base +
                                     "_white.tif"));
        // 100000 rows per strip is more than the tallest source has (400), which puts the whole
        // picture into the single strip that writeRawFax requires.
        ASSERT_TRUE(
            test::runQuietly("tiffcp -c g3 -r 100000 " + base + ".tif " + base + "_g3.tif"));
        ASSERT_TRUE(writeRawFax(base + "_g3.tif", base + ".fax"));
    }
    int index = 0;
    for (const FaxCase& c : kFaxCases) {
        SCOPED_TRACE(c.name);
        const std::string in = dir.file(c.source);
        // The running number gives each case its own output, so a file left by an earlier case
        // cannot stand in for one that was not written.
        const std::string out = dir.file("case" + std::to_string(index++) + ".tif");
        std::string command = c.command;
        // Searching backwards from position 0 can match only there, which makes this a prefix
        // test.
        if (command.rfind("PIL ", 0) == 0) {
            // substr(4) drops "PIL ", so "PIL group3" becomes compression='group3'. Converting to
            // mode '1' gives Pillow the bilevel image its fax encoders need.
            command = "/usr/bin/python3 -c \"import PIL.Image as I; I.open('" + in +
                      ".tif').convert('1').save('" + out + "', compression='" + command.substr(4) +
                      "')\"";
        } else {
            command = replaced(replaced(command, "{in}", in), "{out}", out);
        }
        // A failed assertion leaves the whole test, and the remaining cases do not run.
        ASSERT_TRUE(test::runQuietly(command)) << command;
        const auto expected = test::magickSamples(out, "gray", 8);
        ASSERT_TRUE(expected.has_value());
        std::optional<Image> image;
        try {
            image = TiffDecoder().decode(test::readFile(out));
        } catch (const ImageException& e) {
            // A decoder exception is recorded against this case only, and the loop goes on to the
            // next.
            ADD_FAILURE() << e.what();
            continue;
        }
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->format(), Format::uint1);
        const auto actual = test::mapSamples(*image, "gray", 8);
        // Has to hold before the loop below, which indexes both vectors with one counter.
        ASSERT_EQ(actual.size(), expected->size());
        // Mismatches are counted so that a badly decoded picture gives one message rather than
        // thousands.
        size_t bad = 0;
        for (size_t i = 0; i < actual.size(); ++i) bad += actual[i] != (*expected)[i];
        EXPECT_EQ(bad, 0u) << "pixels that differ, of " << actual.size();
    }
}

}  // namespace
}  // namespace codec
