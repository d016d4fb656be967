/*
 * Parses a directory entry's value from the file on first request and keeps it for later calls,
 * and describes the entry as text without touching the value. The entry's type picks the value
 * class, whose data() reads from the input's current offset, so the offset is set and the range
 * checked first.
 */
#include "formats/tiff/tiff_entry.h"

#include "exif/exif_tag.h"
#include "exif/ifd_values.h"
#include "util/image_exception.h"

namespace codec {

namespace {

// Returns the parsed value under the base class, so that read() can keep every value type in one
// pointer.
template <typename V>
std::shared_ptr<IfdValue> make(InputBuffer& input, int64_t count) {
    return std::make_shared<V>(V::data(input, count));
}

}  // namespace

// The entry keeps ownership of the result: callers must not delete the pointer.
const IfdValue* TiffEntry::read() {
    if (value_) return value_.get();
    input.offset = valueOffset;
    // Checked before anything is parsed: three 4-byte longs with 10 bytes left throw here. Nothing
    // has been kept by then, so a later call throws again.
    if (!valueInFile()) {
        throw ImageException("Invalid TIFF tag " + std::to_string(tag) +
                             " count: " + std::to_string(count));
    }
    switch (type) {
        case IfdValueType::byte:
            value_ = make<IfdByteValue>(input, count);
            break;
        case IfdValueType::undefined:
            value_ = make<IfdByteValue>(input, count);
            break;
        case IfdValueType::ascii:
            value_ = make<IfdValueAscii>(input, count);
            break;
        case IfdValueType::short_:
            value_ = make<IfdValueShort>(input, count);
            break;
        case IfdValueType::long_:
            value_ = make<IfdValueLong>(input, count);
            break;
        case IfdValueType::rational:
            value_ = make<IfdValueRational>(input, count);
            break;
        case IfdValueType::sByte:
            value_ = make<IfdValueSByte>(input, count);
            break;
        case IfdValueType::sShort:
            value_ = make<IfdValueSShort>(input, count);
            break;
        case IfdValueType::sLong:
            value_ = make<IfdValueSLong>(input, count);
            break;
        case IfdValueType::sRational:
            value_ = make<IfdValueSRational>(input, count);
            break;
        case IfdValueType::single:
            value_ = make<IfdValueSingle>(input, count);
            break;
        case IfdValueType::double_:
            value_ = make<IfdValueDouble>(input, count);
            break;
        // No value is kept for these types, so each call comes through here again.
        case IfdValueType::none:
        case IfdValueType::ifd:
            return nullptr;
    }
    return value_.get();
}

std::string TiffEntry::toString() const {
    const auto& tags = exifImageTags();
    const auto it = tags.find(static_cast<uint16_t>(tag));
    // Appended piece by piece: gcc 12 at -O3 warns falsely (-Wrestrict) on "<" + std::string.
    std::string text;
    if (it != tags.end()) {
        text = it->second.name;
    } else {
        text.append("<").append(std::to_string(tag)).append(">");
    }
    return text.append(": ")
        .append(codec::toString(type))
        .append(" ")
        .append(std::to_string(count));
}

}  // namespace codec
