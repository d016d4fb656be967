#include <array>
#include <stdexcept>
#include <unordered_set>

#include "exif/exif_data.h"
#include "exif/exif_pointer_tags.h"
#include "util/input_buffer.h"

namespace codec {
namespace {

// Limits of one read: they bound its work and memory on any input.
constexpr int64_t kEntrySize = 12;

// The state of one read: where the block starts and how many value bytes it has taken.
class BlockReader {
  public:
    BlockReader(InputBuffer& input, int64_t blockStart, int64_t maxValueBytes)
        : input_(input), blockStart_(blockStart), maxValueBytes_(maxValueBytes) {}

    // Reads `count` entries from the input's position into a new directory: a tag that occurs
    // twice keeps the place of its first entry and the value of its last.
    IfdDirectory readEntries(int64_t count) {
        IfdDirectory directory;
        for (int64_t i = 0; i < count; ++i) {
            auto [tag, value] = readEntry();
            if (value) directory.set(tag, std::move(value));
        }
        return directory;
    }

    // The directory at the offset held by `pointer`; throws std::out_of_range when it cannot
    // be read. Its entry count is not compared with the block: each entry is checked instead.
    IfdDirectory readPointedDirectory(const IfdValue& pointer) {
        const int64_t offset = pointer.toInt();
        // A negative offset would point before the block, at bytes that are not EXIF data.
        if (offset < 0) throw std::out_of_range("EXIF sub-directory offset before the block");
        input_.offset = blockStart_ + offset;
        const int64_t count = input_.readUint16();
        return readEntries(count);
    }

  private:
    // One 12-byte entry at the input's position; the value is null when the entry is dropped
    // (unknown type, value outside the block, or past the byte cap). The input moves on to the
    // next entry in every case.
    std::pair<uint16_t, std::unique_ptr<IfdValue>> readEntry() {
        const int64_t p = input_.offset;
        const auto tag = static_cast<uint16_t>(input_.readUint16());
        const uint32_t code = input_.readUint16();
        const int64_t count = input_.readUint32();
        std::unique_ptr<IfdValue> value;
        if (const auto type = ifdValueTypeFromCode(code)) {
            // At most 8 × 4294967295: no overflow in 64 bits, and checked before any read.
            const int64_t size = count * ifdValueTypeSize(*type);
            if (maxValueBytes_ < 1 || total_ + size <= maxValueBytes_) {
                const int64_t at = size <= 4 ? p + 8 : blockStart_ + input_.readUint32();
                if (at + size <= input_.end) {
                    InputBuffer view = input_;
                    view.offset = at;
                    total_ += size;
                    value = makeValue(*type, view, count);
                }
            }
        }
        input_.offset = p + kEntrySize;
        return {tag, std::move(value)};
    }

    static std::unique_ptr<IfdValue> makeValue(IfdValueType type, InputBuffer& view,
                                               int64_t count) {
        switch (type) {
            case IfdValueType::none:
                return nullptr;
            case IfdValueType::byte:
                return std::make_unique<IfdByteValue>(IfdByteValue::data(view, count));
            case IfdValueType::ascii:
                return std::make_unique<IfdValueAscii>(IfdValueAscii::data(view, count));
            case IfdValueType::short_:
                return std::make_unique<IfdValueShort>(IfdValueShort::data(view, count));
            case IfdValueType::long_:
                return std::make_unique<IfdValueLong>(IfdValueLong::data(view, count));
            case IfdValueType::rational:
                return std::make_unique<IfdValueRational>(IfdValueRational::data(view, count));
            case IfdValueType::sByte:
                return std::make_unique<IfdValueSByte>(IfdValueSByte::data(view, count));
            case IfdValueType::undefined:
                return std::make_unique<IfdValueUndefined>(IfdValueUndefined::data(view, count));
            case IfdValueType::sShort:
                return std::make_unique<IfdValueSShort>(IfdValueSShort::data(view, count));
            case IfdValueType::sLong:
                return std::make_unique<IfdValueSLong>(IfdValueSLong::data(view, count));
            case IfdValueType::sRational:
                return std::make_unique<IfdValueSRational>(IfdValueSRational::data(view, count));
            case IfdValueType::single:
                return std::make_unique<IfdValueSingle>(IfdValueSingle::data(view, count));
            case IfdValueType::double_:
                return std::make_unique<IfdValueDouble>(IfdValueDouble::data(view, count));
            case IfdValueType::ifd:
                if (count != 1) return nullptr;
                return std::make_unique<IfdValueIfd>(IfdValueIfd::data(view));
        }
        return nullptr;
    }

    InputBuffer& input_;
    int64_t blockStart_;
    int64_t maxValueBytes_;
    int64_t total_ = 0;  // value bytes taken so far
};

// Follows the pointer tags of `directory` into its `sub`. A pointer that cannot be followed
// is skipped. With `nested`, the interop pointer that cameras put inside the "exif"
// directory is followed one level further, so that it can be written back consistently.
void readSubDirectories(BlockReader& reader, IfdDirectory& directory, bool nested) {
    for (const ExifPointerTag& pointer : kExifPointerTags) {
        const IfdValue* value = directory[pointer.tag];
        if (value == nullptr) continue;
        try {
            IfdDirectory sub = reader.readPointedDirectory(*value);
            if (nested && pointer.tag == ExifData::kExifPointerTag) {
                if (const IfdValue* interop = sub[ExifData::kInteropPointerTag]) {
                    try {
                        sub.sub.set("interop", reader.readPointedDirectory(*interop));
                    } catch (const std::out_of_range&) {
                    }
                }
            }
            directory.sub.set(pointer.name, std::move(sub));
        } catch (const std::out_of_range&) {
        }
    }
}

}  // namespace

void ExifData::read(InputBuffer& from, const ExifLimits& limits) {
    // The block ends where the input's view ends: an entry or value past it is outside the
    // block. Reading a copy also leaves the input's byte order as it was.
    InputBuffer input = from.bounded(from.end - from.offset);
    const int64_t blockStart = input.offset;
    // A block too short for its header is no block; the reader reports nothing.
    if (input.end - blockStart < kExifHeaderSize) return;
    input.bigEndian = true;
    const uint32_t mark = input.readUint16();
    if (mark == 0x4949) {
        input.bigEndian = false;
    } else if (mark != 0x4D4D) {
        return;
    }
    if (input.readUint16() != 42) return;
    int64_t offset = input.readUint32();

    BlockReader reader(input, blockStart, limits.maxValueBytes);
    // Only the directories of this block are followed further: directories kept from an
    // earlier read hold offsets into another block.
    std::vector<std::string> readNames;
    std::unordered_set<int64_t> visited;
    while (offset != 0 && (limits.maxDirectories < 1 ||
                           static_cast<int64_t>(readNames.size()) < limits.maxDirectories)) {
        if (!visited.insert(offset).second) break;
        try {
            const int64_t at = blockStart + offset;
            if (input.end - at < 2) break;
            input.offset = at;
            const int64_t count = input.readUint16();
            if (kEntrySize * count > input.end - input.offset) break;
            IfdDirectory directory = reader.readEntries(count);
            std::string name = "ifd" + std::to_string(readNames.size());
            set(name, std::move(directory));
            readNames.push_back(std::move(name));
            input.offset = at + 2 + kEntrySize * count;
            offset = input.readUint32();
        } catch (const std::out_of_range&) {
            break;
        }
    }

    for (const std::string& name : readNames) readSubDirectories(reader, *find(name), true);

    thumbnail.reset();
    const bool readIfd1 = readNames.size() > 1;
    const IfdDirectory* ifd1 = readIfd1 ? find("ifd1") : nullptr;
    if (ifd1 != nullptr) {
        const IfdValue* offsetValue = (*ifd1)[kThumbnailOffsetTag];
        const IfdValue* lengthValue = (*ifd1)[kThumbnailLengthTag];
        // Fields without elements locate nothing: the thumbnail is skipped, the read goes on.
        if (offsetValue != nullptr && lengthValue != nullptr && offsetValue->length() > 0 &&
            lengthValue->length() > 0) {
            const int64_t o = offsetValue->toInt();
            const int64_t l = lengthValue->toInt();
            if (l > 0 && o >= 0 && blockStart + o + l <= input.end) {
                const auto bytes = input.bytes().subspan(static_cast<size_t>(blockStart + o),
                                                         static_cast<size_t>(l));
                thumbnail.emplace(bytes.begin(), bytes.end());
            }
        }
    }
}

}  // namespace codec
