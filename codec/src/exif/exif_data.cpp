/*
 * Creates EXIF data from a buffer through `read`, and lists its directories and entries as text,
 * taking tag names from the shared tag table.
 */
#include "exif/exif_data.h"

namespace codec {

ExifData ExifData::fromInputBuffer(InputBuffer& input, const ExifLimits& limits) {
    ExifData data;
    data.read(input, limits);
    return data;
}

namespace {

void appendEntries(std::string& out, const IfdDirectory& directory) {
    const auto& tags = exifImageTags();
    for (const IfdDirectory::Entry& e : directory.entries()) {
        const auto it = tags.find(e.tag);
        out += '\t';
        // Tags missing from the table still get a line, so no entry is dropped from the listing.
        out += it == tags.end() ? "<unknown>" : it->second.name;
        out += ": ";
        out += e.value->toString();
        out += '\n';
    }
}

}  // namespace

std::string ExifData::toString() const {
    std::string out;
    for (const Entry& top : directories()) {
        out += top.name + "\n";
        appendEntries(out, *top.directory);
        for (const Entry& sub : top.directory->sub.directories()) {
            out += sub.name + "\n";
            // Directories nested deeper, such as an "interop" that `read` stored inside "exif",
            // are not listed.
            appendEntries(out, *sub.directory);
        }
    }
    return out;
}

}  // namespace codec
