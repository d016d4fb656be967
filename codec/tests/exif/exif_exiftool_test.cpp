// Cross-checks the blocks ExifData writes with exiftool (a test-only tool): every tag must
// read back with the same value, in the directory it was placed in, and without warnings.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "exif/exif_data.h"
#include "exif/exif_test_util.h"
#include "support/reference_files.h"

namespace codec {
namespace {

// Both tests turn a false result into a failure rather than a skip, so a machine without the tool
// cannot pass them unnoticed.
bool haveExiftool() {
    return test::runQuietly("exiftool -ver");
}

// A raw EXIF file: the block alone, which exiftool reads as such by its extension.
void writeExifFile(const std::filesystem::path& path, const std::vector<uint8_t>& block) {
    test::writeFile(path, block);
}

// exiftool's "-Group:Tag=value" lines as a map.
std::map<std::string, std::string> exiftoolTags(const std::filesystem::path& path) {
    std::string output;
    // The expected values depend on these switches: -n prints plain numbers instead of readable
    // text, -G1 names the exact directory (ExifIFD, GPS, IFD1), -a keeps repeated tags and -e
    // leaves out tags that exiftool computes from others.
    test::runCapture("exiftool -args -n -G1 -a -e '" + path.string() + "'", output);
    std::map<std::string, std::string> tags;
    std::istringstream lines(output);
    for (std::string text; std::getline(lines, text);) {
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        // Splitting at the first '=' keeps a later one inside the value: "-IFD0:Make=Maker"
        // becomes key "IFD0:Make" with value "Maker".
        const size_t eq = text.find('=');
        if (text.size() > 1 && text[0] == '-' && eq != std::string::npos) {
            tags[text.substr(1, eq - 1)] = text.substr(eq + 1);
        } else {
            // Output of another shape is gathered under one key. Even an empty line creates that
            // key, so its presence alone shows unexpected output.
            tags["<line>"] += text;
        }
    }
    return tags;
}

std::vector<uint8_t> bytesOf(const std::string& s) {
    return {s.begin(), s.end()};
}

TEST(ExifExiftool, WrittenBlockReadsBackWithTheSameTags) {
    if (!haveExiftool()) FAIL() << "exiftool is not installed (libimage-exiftool-perl)";

    // The model sets no pointer tags (34665, 34853, 40965) and no thumbnail fields (513, 514). The
    // writer has to supply them, or exiftool could not reach the sub-directories and the
    // thumbnail.
    ExifData exif;
    IfdDirectory& ifd0 = exif["ifd0"];
    ifd0.set(271, IfdValueAscii("Maker"));
    ifd0.set(272, IfdValueAscii("Model 1"));
    ifd0.set(274, IfdValueShort(6));
    ifd0.set(282, IfdValueRational::list({{72, 1}}));
    ifd0.set(283, IfdValueRational::list({{300, 1}}));
    ifd0.set(296, IfdValueShort(2));
    ifd0.set(306, IfdValueAscii("2024:01:01 10:00:00"));
    IfdDirectory& sub = ifd0.sub["exif"];
    // With -n a rational is printed as its quotient, so 1/200 reads back as 0.005 and the 28/10
    // below as 2.8.
    sub.set(33434, IfdValueRational::list({{1, 200}}));
    sub.set(33437, IfdValueRational::list({{28, 10}}));
    sub.set(34855, IfdValueShort(400));
    // The version is four characters without a terminating zero, hence undefined bytes rather than
    // an ASCII value.
    sub.set(36864, IfdValueUndefined::list(bytesOf("0232")));
    sub.set(36867, IfdValueAscii("2024:01:01 10:00:00"));
    sub.set(37380, IfdValueSRational::list({{-1, 2}}));
    // The explicit length 13 (5 + 3 + 5) keeps the zeros; without it the string would end after
    // "ASCII". Those first eight bytes name the character code, and exiftool reports only "hello".
    sub.set(37510, IfdValueUndefined::list(bytesOf(std::string("ASCII\0\0\0hello", 13))));
    sub.set(41989, IfdValueShort(50));
    IfdDirectory& interop = sub.sub["interop"];
    interop.set(1, IfdValueAscii("R98"));
    interop.set(2, IfdValueUndefined::list(bytesOf("0100")));
    IfdDirectory& gps = ifd0.sub["gps"];
    gps.set(0, IfdByteValue::list({2, 3, 0, 0}));
    gps.set(1, IfdValueAscii("N"));
    // Degrees, minutes and seconds: 35 + 30/60 + 0/3600 gives the 35.5 expected below.
    gps.set(2, IfdValueRational::list({{35, 1}, {30, 1}, {0, 1}}));
    gps.set(6, IfdValueRational::list({{1234, 10}}));
    // The thumbnail is written only when "ifd1" exists, so this entry also makes room for the four
    // bytes set next.
    exif["ifd1"].set(259, IfdValueShort(6));
    exif.thumbnail = std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xD9};

    // The process id keeps test runs that share the temporary directory from overwriting each
    // other's file.
    const auto path = std::filesystem::temp_directory_path() /
                      ("exif_exiftool_" + std::to_string(getpid()) + ".exif");
    writeExifFile(path, exif_test::writeBlock(exif));
    auto tags = exiftoolTags(path);
    std::filesystem::remove(path);

    const std::map<std::string, std::string> expected = {
        {"IFD0:Make", "Maker"},
        {"IFD0:Model", "Model 1"},
        {"IFD0:Orientation", "6"},
        {"IFD0:XResolution", "72"},
        {"IFD0:YResolution", "300"},
        {"IFD0:ResolutionUnit", "2"},
        {"IFD0:ModifyDate", "2024:01:01 10:00:00"},
        {"ExifIFD:ExposureTime", "0.005"},
        {"ExifIFD:FNumber", "2.8"},
        {"ExifIFD:ISO", "400"},
        {"ExifIFD:ExifVersion", "0232"},
        {"ExifIFD:DateTimeOriginal", "2024:01:01 10:00:00"},
        {"ExifIFD:ExposureCompensation", "-0.5"},
        {"ExifIFD:UserComment", "hello"},
        {"ExifIFD:FocalLengthIn35mmFormat", "50"},
        {"InteropIFD:InteropIndex", "R98"},
        {"InteropIFD:InteropVersion", "0100"},
        {"GPS:GPSVersionID", "2 3 0 0"},
        {"GPS:GPSLatitudeRef", "N"},
        {"GPS:GPSLatitude", "35.5"},
        {"GPS:GPSAltitude", "123.4"},
        {"IFD1:Compression", "6"},
        {"IFD1:ThumbnailOffset", ""},
        {"IFD1:ThumbnailLength", "4"},
    };
    // An empty expected value asks only that the tag is present: the thumbnail offset depends on
    // the block's layout.
    for (const auto& [tag, value] : expected) {
        // The message is evaluated only on failure. Otherwise its tags["<line>"] would insert the
        // key and make the last check of this test fail.
        ASSERT_TRUE(tags.count(tag)) << tag << " missing; exiftool said:\n" << tags["<line>"];
        if (!value.empty()) {
            EXPECT_EQ(tags[tag], value) << tag;
        }
    }
    EXPECT_EQ(tags.count("ExifTool:Warning"), 0u) << tags["ExifTool:Warning"];
    EXPECT_EQ(tags.count("ExifTool:Error"), 0u) << tags["ExifTool:Error"];
    EXPECT_EQ(tags.count("<line>"), 0u) << tags["<line>"];
}

using test::readFile;

// The metadata tags only: exiftool's own, the file system's and the file's groups differ
// between two files by nature.
std::map<std::string, std::string> metadataTags(std::map<std::string, std::string> tags) {
    // The map was passed by value, so the caller's copy stays whole. A "<line>" entry survives the
    // filter and therefore takes part in the comparison.
    std::erase_if(tags, [](const auto& entry) {
        return entry.first.starts_with("ExifTool:") || entry.first.starts_with("System:") ||
               entry.first.starts_with("File:");
    });
    return tags;
}

// Goes the other way round: exiftool makes the block, ExifData reads and rewrites it, and exiftool
// lists both files. "Unchanged" concerns the tags, not the bytes, since the source is
// little-endian and the writer produces big-endian.
TEST(ExifExiftool, ExiftoolBlockReadsAndWritesBackUnchanged) {
    if (!haveExiftool()) FAIL() << "exiftool is not installed (libimage-exiftool-perl)";
    const auto dir = std::filesystem::temp_directory_path();
    const std::string stem = "exif_exiftool_" + std::to_string(getpid());
    const auto source = dir / (stem + "_in.exif");
    const auto copy = dir / (stem + "_out.exif");
    // With -o exiftool refuses to overwrite an existing file, so a leftover of the same name would
    // make the command fail.
    std::filesystem::remove(source);
    // Little-endian, with the interop directory inside the Exif directory as cameras write it.
    const std::string command =
        "exiftool -q -o '" + source.string() +
        "' -ExifByteOrder=II -Make=Maker -Orientation#=6 '-DateTimeOriginal=2024:01:01 10:00:00' "
        "-InteropIndex=R98 -GPSLatitude=35.5 -GPSLatitudeRef=N";
    ASSERT_TRUE(test::runQuietly(command));
    const auto block = readFile(source);

    ExifData exif = exif_test::readBlock(block);
    EXPECT_EQ(exif["ifd0"]["Make"]->toString(), "Maker");
    EXPECT_EQ(exif["ifd0"].orientation(), 6);
    EXPECT_EQ(exif["ifd0"].sub["exif"][36867]->toString(), "2024:01:01 10:00:00");
    EXPECT_EQ(exif["ifd0"].sub["exif"].sub["interop"][1]->toString(), "R98");
    EXPECT_EQ(exif["ifd0"].sub["gps"][2]->toString(), "[35/1, 30/1, 0/1]");

    writeExifFile(copy, exif_test::writeBlock(exif));
    const auto original = metadataTags(exiftoolTags(source));
    const auto written = metadataTags(exiftoolTags(copy));
    // Both listings are in memory by now, so the files can go before a check fails.
    std::filesystem::remove(source);
    std::filesystem::remove(copy);
    EXPECT_EQ(written, original);
    // Equal maps would also result if both files lacked the interop directory; this proves that
    // the source had one.
    EXPECT_EQ(original.count("InteropIFD:InteropIndex"), 1u);
}

}  // namespace
}  // namespace codec
