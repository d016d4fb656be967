/*
 * Serialises the directory model as a big-endian EXIF block in two passes. The first builds a tree
 * of PlannedDirectory objects that borrow the model's values, gives each directory its offset and
 * then fills the pointer fields. The second writes the bytes in the same order. Offsets are
 * computed from sizes rather than measured while writing, so the size arithmetic and the writing
 * code must agree byte for byte, and layout has to finish before the first byte goes out.
 */
#include <array>
#include <deque>

#include "exif/exif_data.h"
#include "exif/exif_pointer_tags.h"
#include "util/output_buffer.h"

namespace codec {
namespace {

// Relies on length() counting elements, the closing zero of a text included: three rationals give
// 3 * 8 = 24 bytes.
int64_t valueSize(const IfdValue& value) {
    return value.length() * ifdValueTypeSize(value.type());
}

// A directory as it goes into the block: the model's entries with the pointer and thumbnail
// fields the block needs, and the place it gets. The model itself is never touched.
struct PlannedDirectory {
    // The value is borrowed, either from the model or from the writer's placeholders, so both must
    // outlive the plan.
    struct Entry {
        uint16_t tag;
        const IfdValue* value;
    };

    std::vector<Entry> entries;
    std::vector<PlannedDirectory> subs;
    // Pointer fields to fill with the offset of subs[index].
    std::vector<std::pair<IfdValue*, size_t>> pointers;
    // Counted from the first byte of the block header; it stays 0 until layout runs.
    int64_t offset = 0;

    // Setting an existing tag keeps its place; a new tag goes to the end.
    void set(uint16_t tag, const IfdValue* value) {
        for (Entry& e : entries) {
            if (e.tag == tag) {
                e.value = value;
                return;
            }
        }
        entries.push_back({tag, value});
    }
    void remove(uint16_t tag) {
        std::erase_if(entries, [tag](const Entry& e) { return e.tag == tag; });
    }
    // A 2-byte entry count, 12 bytes per entry and the 4-byte link to the next directory: three
    // entries take 2 + 36 + 4 = 42 bytes.
    int64_t entriesSize() const { return 2 + 12 * static_cast<int64_t>(entries.size()) + 4; }
    int64_t largeValuesSize() const {
        int64_t size = 0;
        for (const Entry& e : entries) {
            const int64_t s = valueSize(*e.value);
            // Values of up to four bytes sit inside the entry itself and need no room here; a
            // single rational adds 8. The two writing loops use the same limit.
            if (s > 4) size += s;
        }
        return size;
    }
};

class BlockWriter {
  public:
    // Every directory's pointer tags follow its own `sub`: a pointer whose sub-directory is
    // missing is dropped rather than written with an offset into some other block.
    PlannedDirectory plan(const IfdDirectory* directory) {
        PlannedDirectory planned;
        if (directory == nullptr) return planned;
        for (const IfdDirectory::Entry& e : directory->entries()) {
            planned.entries.push_back({e.tag, e.value.get()});
        }
        return planned;
    }

    // Recurses through the sub-directories. The index kept with each pointer is a position in the
    // container, so `subs` must be filled in that same order and without gaps.
    void planPointers(PlannedDirectory& planned, const IfdDirectory* directory) {
        const IfdContainer empty;
        const IfdContainer& sub = directory != nullptr ? directory->sub : empty;
        for (const ExifPointerTag& pointer : kExifPointerTags) {
            const auto tag = static_cast<uint16_t>(pointer.tag);
            const auto& subs = sub.directories();
            size_t index = 0;
            while (index < subs.size() && subs[index].name != pointer.name) ++index;
            if (index < subs.size()) {
                // The offset is not known yet, but a single long takes four bytes whatever it
                // holds, so filling it in later does not change the layout.
                IfdValueLong* value = placeholder(0);
                planned.set(tag, value);
                planned.pointers.emplace_back(value, index);
            } else {
                planned.remove(tag);
            }
        }
        for (const IfdContainer::Entry& e : sub.directories()) {
            PlannedDirectory child = plan(e.directory.get());
            planPointers(child, e.directory.get());
            planned.subs.push_back(std::move(child));
        }
    }

    IfdValueLong* placeholder(uint32_t value) { return &placeholders_.emplace_back(value); }

    // Gives `planned` and its sub-directories their offsets from `offset` on, in the order they
    // are written; returns the offset after them.
    static int64_t layout(PlannedDirectory& planned, int64_t offset) {
        // With offset 8, two entries and one 8-byte value, the first sub-directory starts at 8 +
        // 30 + 8 = 46. Each sub-directory is placed with its whole subtree before its next
        // sibling.
        planned.offset = offset;
        offset += planned.entriesSize() + planned.largeValuesSize();
        for (PlannedDirectory& sub : planned.subs) offset = layout(sub, offset);
        // Runs after the loop above because the sub-directories have no offsets before it.
        for (auto& [value, index] : planned.pointers) value->setInt(planned.subs[index].offset);
        return offset;
    }

    // Must emit the pieces in the order layout counted them: entries, link, large values, then
    // sub-directories depth first. Sub-directories get a link of 0 as they are reached through
    // pointer fields, not through the chain.
    static void write(OutputBuffer& output, const PlannedDirectory& planned, int64_t next) {
        writeEntries(output, planned);
        output.writeUint32(static_cast<uint32_t>(next));
        for (const PlannedDirectory::Entry& e : planned.entries) {
            if (valueSize(*e.value) > 4) e.value->write(output);
        }
        for (const PlannedDirectory& sub : planned.subs) write(output, sub, 0);
    }

  private:
    static void writeEntries(OutputBuffer& output, const PlannedDirectory& planned) {
        static const int stripOffsetsTag = exifTagNumber("StripOffsets").value_or(273);
        // The first large value follows the entries and the link; later ones follow in entry
        // order, just as write emits them.
        int64_t dataOffset = planned.offset + planned.entriesSize();
        output.writeUint16(static_cast<uint32_t>(planned.entries.size()));
        for (const PlannedDirectory::Entry& e : planned.entries) {
            const IfdValue& value = *e.value;
            output.writeUint16(e.tag);
            // Strip data held as raw bytes is declared as a single long. When it is longer than
            // four bytes, the data offset written below then reads as the position of the strip.
            if (e.tag == stripOffsetsTag && value.type() == IfdValueType::undefined) {
                output.writeUint16(static_cast<uint32_t>(IfdValueType::long_));
                output.writeUint32(1);
            } else {
                output.writeUint16(static_cast<uint32_t>(value.type()));
                output.writeUint32(static_cast<uint32_t>(value.length()));
            }
            const int64_t size = valueSize(value);
            if (size > 4) {
                output.writeUint32(static_cast<uint32_t>(dataOffset));
                dataOffset += size;
            } else {
                value.write(output);
                // Short values are left-aligned in the four-byte field: the short 5 becomes 00 05
                // 00 00.
                for (int64_t i = size; i < 4; ++i) output.writeByte(0);
            }
        }
    }

    std::deque<IfdValueLong> placeholders_;  // stable addresses for the planned entries
};

}  // namespace

void ExifData::write(OutputBuffer& output) const {
    const bool bigEndian = output.bigEndian;
    // The header written below announces big-endian, so the values must be written that way too;
    // the caller's setting is put back at the end.
    output.bigEndian = true;

    BlockWriter writer;
    // "ifd0" first (empty when the model has none), then the others in the container's order.
    std::vector<const IfdDirectory*> order = {find("ifd0")};
    for (const Entry& e : directories()) {
        if (e.name != "ifd0") order.push_back(e.directory.get());
    }

    std::vector<PlannedDirectory> planned;
    planned.reserve(order.size());
    const IfdDirectory* ifd1 = find("ifd1");
    // The thumbnail is located through two fields of "ifd1", so without that directory its bytes
    // are left out as well.
    const bool withThumbnail = thumbnail.has_value() && !thumbnail->empty() && ifd1 != nullptr;
    IfdValueLong* thumbnailOffset = nullptr;
    for (const IfdDirectory* directory : order) {
        PlannedDirectory p = writer.plan(directory);
        // Both pointers can be null; the null test keeps a missing "ifd0" from being taken for a
        // missing "ifd1".
        if (directory != nullptr && directory == ifd1) {
            if (withThumbnail) {
                thumbnailOffset = writer.placeholder(0);
                p.set(kThumbnailOffsetTag, thumbnailOffset);
                // The length is known now, while the offset has to wait for the layout of all
                // directories.
                p.set(kThumbnailLengthTag,
                      writer.placeholder(static_cast<uint32_t>(thumbnail->size())));
            } else {
                p.remove(kThumbnailOffsetTag);
                p.remove(kThumbnailLengthTag);
            }
        }
        writer.planPointers(p, directory);
        planned.push_back(std::move(p));
    }

    int64_t offset = kExifHeaderSize;
    for (PlannedDirectory& p : planned) offset = BlockWriter::layout(p, offset);
    // The running offset now stands just past the last directory, which is why the thumbnail must
    // be written after all of them.
    if (thumbnailOffset != nullptr) thumbnailOffset->setInt(offset);

    // Two "M" bytes mark big-endian order in TIFF, and 42 is the fixed number that follows.
    output.writeByte(0x4D);
    output.writeByte(0x4D);
    output.writeUint16(42);
    output.writeUint32(static_cast<uint32_t>(kExifHeaderSize));
    for (size_t i = 0; i < planned.size(); ++i) {
        // Top-level directories form a chain through their links; 0 ends it.
        const int64_t next = i + 1 < planned.size() ? planned[i + 1].offset : 0;
        BlockWriter::write(output, planned[i], next);
    }
    if (withThumbnail) output.writeBytes(*thumbnail);

    output.bigEndian = bigEndian;
}

}  // namespace codec
