/*
 * Tests the in-memory Exif store: named directories that hold tagged values and can nest further
 * directories. Looking up a directory by name creates it, so tests build their data simply by
 * indexing, and emptiness has to depend on values, not on directories. Other tests cover copying,
 * tag order, text output and the tables that link tag names to numbers.
 */
#include "exif/exif_data.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace codec {
namespace {

TEST(ExifData, EmptinessFollowsEntriesAtAnyDepth) {
    ExifData exif;
    EXPECT_TRUE(exif.isEmpty());
    // Indexing adds an empty directory, which shows up in keys() but does not count as content.
    IfdDirectory& ifd0 = exif["ifd0"];
    EXPECT_EQ(exif.keys(), std::vector<std::string>{"ifd0"});
    EXPECT_TRUE(exif.isEmpty());
    ifd0.set(274, IfdValueShort(6));
    EXPECT_FALSE(exif.isEmpty());
    // Setting no orientation removes tag 274, the only entry, so the data is empty again.
    ifd0.setOrientation(std::nullopt);
    EXPECT_TRUE(exif.isEmpty());

    ExifData nested;
    // A value one level down is enough to make the whole non-empty.
    nested["ifd0"].sub["exif"].set(36867, IfdValueAscii("2024:01:01 10:00:00"));
    EXPECT_FALSE(nested.isEmpty());
    EXPECT_TRUE(ExifData().isEmpty());
    ExifData thumbOnly;
    thumbOnly.thumbnail = std::vector<uint8_t>{1, 2, 3};
    // A thumbnail alone does not count as content.
    EXPECT_TRUE(thumbOnly.isEmpty());
}

TEST(ExifData, OrientationReadsTheFirstElementAndEmptyValuesCountAsAbsent) {
    IfdDirectory d;
    EXPECT_EQ(d.orientation(), std::nullopt);
    d.set(274, IfdValueShort(6));
    EXPECT_EQ(d.orientation(), 6);
    d.set(274, IfdValueLong(8));
    EXPECT_EQ(d.orientation(), 8);
    // The tag is present but has no first element to read.
    d.set(274, IfdValueShort::list({}));
    EXPECT_TRUE(d.containsKey(274));
    EXPECT_EQ(d.orientation(), std::nullopt);
    // Text that is not a number reads as 0, not as absent.
    d.set(274, IfdValueAscii("x"));
    EXPECT_EQ(d.orientation(), 0);
}

TEST(ExifData, LookupByNameUsesTheNameTable) {
    IfdDirectory d;
    d.set(274, IfdValueShort(3));
    d.set(257, IfdValueLong(480));
    ASSERT_NE(d["Orientation"], nullptr);
    // Both lookups return a pointer to the same stored value.
    EXPECT_EQ(d["Orientation"], d[274]);
    // Tag 257 answers to two names.
    EXPECT_EQ(d["ImageHeight"], d[257]);
    EXPECT_EQ(d["ImageLength"], d[257]);
    EXPECT_EQ(d["NoSuchTag"], nullptr);
    // A known name whose tag is not set gives null, as an unknown name does.
    EXPECT_EQ(d["Make"], nullptr);
    EXPECT_EQ(d[-1], nullptr);
    // Tags have 16 bits; cut to that size, 70000 would become 4464 and could hit a real entry.
    EXPECT_EQ(d[70000], nullptr);
}

TEST(ExifData, CopiesAreDeepInBothDirections) {
    ExifData source;
    source["ifd0"].set(274, IfdValueShort(6));
    source["ifd0"].sub["exif"].set(37500, IfdValueUndefined::list({1, 2, 3}));
    source.thumbnail = std::vector<uint8_t>{9, 9};

    ExifData copy = ExifData::from(source);
    ExifData assigned;
    assigned = source;
    // From here on the source is changed in every part, and neither copy may follow.
    source["ifd0"][274]->setInt(1);
    source["ifd0"].sub["exif"].set(37500, IfdValueUndefined::list({7}));
    // The lookup alone adds "ifd1" to the source, so the copies' key lists must stay without it.
    source["ifd1"];
    source.thumbnail->push_back(1);

    for (ExifData* c : {&copy, &assigned}) {
        EXPECT_EQ(c->keys(), std::vector<std::string>{"ifd0"});
        EXPECT_EQ((*c)["ifd0"].orientation(), 6);
        EXPECT_TRUE(*(*c)["ifd0"].sub["exif"][37500] == IfdValueUndefined::list({1, 2, 3}));
        EXPECT_EQ(c->thumbnail, (std::vector<uint8_t>{9, 9}));
    }
    // The other direction: changing the copy leaves the source at 1.
    copy["ifd0"][274]->setInt(3);
    EXPECT_EQ(source["ifd0"].orientation(), 1);
}

TEST(ExifData, CopyKeepsThePlaceOfExistingTags) {
    IfdDirectory from;
    from.set(271, IfdValueAscii("Maker"));
    from.set(274, IfdValueShort(8));
    IfdDirectory into;
    into.set(274, IfdValueShort(1));
    into.set(306, IfdValueAscii("2024:01:01 00:00:00"));
    into.copy(from);
    // Tag 274 gets the new value but keeps its place, 306 stays, and the new tag 271 goes to the
    // end.
    EXPECT_EQ(into.keys(), (std::vector<uint16_t>{274, 306, 271}));
    EXPECT_EQ(into.orientation(), 8);
}

TEST(ExifData, DumpNamesTagsAndValues) {
    ExifData exif;
    exif["ifd0"].set(274, IfdValueShort(1));
    // Tag 40000 has no name in the table, so it is printed as unknown.
    exif["ifd0"].set(40000, IfdValueLong(5));
    EXPECT_EQ(exif.toString(), "ifd0\n\tOrientation: 1\n\t<unknown>: 5\n");
    exif["ifd0"].sub["exif"].set(36867, IfdValueAscii("2024:01:01 10:00:00"));
    exif["ifd0"].sub["exif"].sub["interop"].set(1, IfdValueAscii("R98"));
    // Directories directly below "ifd0" are printed; "interop", one level deeper, is not.
    EXPECT_EQ(exif.toString(),
              "ifd0\n\tOrientation: 1\n\t<unknown>: 5\nexif\n\tDateTimeOriginal: 2024:01:01 "
              "10:00:00\n");
}

TEST(ExifTag, TablesOfNamesAndNumbers) {
    const auto& tags = exifImageTags();
    EXPECT_EQ(tags.size(), 161u);
    // Tallies the tags by type; the six counts add up to 161.
    std::map<IfdValueType, int> types;
    for (const auto& [tag, row] : tags) ++types[row.type];
    EXPECT_EQ(types, (std::map<IfdValueType, int>{{IfdValueType::none, 78},
                                                  {IfdValueType::short_, 29},
                                                  {IfdValueType::ascii, 25},
                                                  {IfdValueType::long_, 14},
                                                  {IfdValueType::rational, 11},
                                                  {IfdValueType::undefined, 4}}));
    EXPECT_EQ(tags.at(274).name, "Orientation");
    EXPECT_EQ(tags.at(274).type, IfdValueType::short_);
    EXPECT_EQ(tags.at(273).type, IfdValueType::long_);
    // Two tags carry this name. Looking it up by name further down gives the other one, 34855.
    EXPECT_EQ(tags.at(34867).name, "ISOSpeed");
    EXPECT_EQ(tags.at(40965).type, IfdValueType::none);

    const auto& numbers = exifTagNumbers();
    EXPECT_EQ(numbers.size(), 161u);  // one ISOSpeed fewer, ImageHeight more
    EXPECT_EQ(numbers.front(), (std::pair<std::string, uint16_t>{"ProcessingSoftware", 11}));
    // Order is checked too, with both names of tag 257 side by side.
    EXPECT_EQ(numbers[4], (std::pair<std::string, uint16_t>{"ImageLength", 257}));
    EXPECT_EQ(numbers[5], (std::pair<std::string, uint16_t>{"ImageHeight", 257}));
    EXPECT_EQ(exifTagNumber("ISOSpeed"), 34855);
    EXPECT_EQ(exifTagNumber("StripOffsets"), 273);
    EXPECT_EQ(exifTagNumber("SerialNumber"), 65001);
    // Names are matched with their exact case.
    EXPECT_EQ(exifTagNumber("orientation"), std::nullopt);
}

}  // namespace
}  // namespace codec
