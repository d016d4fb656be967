#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "exif/ifd_value.h"
#include "exif/ifd_value_type.h"
#include "util/input_buffer.h"

namespace codec {

// One entry of a TIFF image file directory. Its value is read on first use and kept.
class TiffEntry {
  public:
    TiffEntry(int tag, IfdValueType type, uint32_t count, int64_t valueOffset, InputBuffer input)
        : tag(tag), type(type), count(count), valueOffset(valueOffset), input(input) {}

    int tag;
    IfdValueType type;
    uint32_t count;
    // Absolute position of the value: the entry's own value field when the value fits in it,
    // else the offset stored there.
    int64_t valueOffset;
    InputBuffer input;  // the directory's reader over the file's bytes

    int typeSize() const { return kIfdValueTypeSize[static_cast<size_t>(type)]; }
    // Whether the value's bytes lie inside the file's bytes.
    bool valueInFile() const {
        return input.listLength() - valueOffset >= int64_t{count} * typeSize();
    }
    // The value, or nullptr for the types none and ifd. Throws an ImageException when the value
    // runs past the end of the file's bytes.
    const IfdValue* read();
    // "<name>: IfdValueType.<type> <count>"
    std::string toString() const;

  private:
    std::shared_ptr<IfdValue> value_;
};

}  // namespace codec
