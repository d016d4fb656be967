#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace codec::test {

// A TIFF file built in memory for the tests: directories of entries, each entry's values
// stored inline or after the directory as the format says, and data blocks placed first.
class TiffFile {
  public:
    using Bytes = std::vector<uint8_t>;

    struct Entry {
        uint16_t tag;
        uint16_t type;  // 1 byte, 2 ascii, 3 short, 4 long, 7 undefined, ...
        std::vector<uint32_t> values;
    };

    explicit TiffFile(bool bigEndian = false) : bigEndian_(bigEndian) {
        put(bigEndian ? 0x4D4D : 0x4949, 2);
        put(42, 2);
        put(0, 4);  // first directory, set by finish()
    }

    // Appends data (strips, tiles) and returns its offset.
    uint32_t addData(const Bytes& data) {
        const auto at = static_cast<uint32_t>(bytes_.size());
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        return at;
    }

    // Appends a directory; returns the offset of its next-directory field.
    size_t addDirectory(const std::vector<Entry>& entries) {
        if (bytes_.size() % 2) bytes_.push_back(0);
        const auto at = static_cast<uint32_t>(bytes_.size());
        setAt(link_, at, 4);
        put(static_cast<uint32_t>(entries.size()), 2);
        const size_t fields = bytes_.size();
        bytes_.resize(fields + entries.size() * 12 + 4, 0);
        link_ = fields + entries.size() * 12;
        for (size_t i = 0; i < entries.size(); ++i) {
            const Entry& e = entries[i];
            const size_t size = typeSize(e.type) * e.values.size();
            const size_t f = fields + i * 12;
            setAt(f, e.tag, 2);
            setAt(f + 2, e.type, 2);
            setAt(f + 4, static_cast<uint32_t>(e.values.size()), 4);
            size_t valueAt = f + 8;
            if (size > 4) {
                valueAt = bytes_.size();
                setAt(f + 8, static_cast<uint32_t>(valueAt), 4);
                bytes_.resize(valueAt + size, 0);
            }
            for (size_t k = 0; k < e.values.size(); ++k) {
                setAt(valueAt + k * typeSize(e.type), e.values[k], typeSize(e.type));
            }
        }
        return link_;
    }

    // Points a next-directory field somewhere (0 ends the chain).
    void setLink(size_t field, uint32_t offset) { setAt(field, offset, 4); }

    Bytes& bytes() { return bytes_; }

    static size_t typeSize(uint16_t type) {
        switch (type) {
            case 3:
            case 8:
                return 2;
            case 4:
            case 9:
            case 11:
            case 13:
                return 4;
            case 5:
            case 10:
            case 12:
                return 8;
            default:
                return 1;
        }
    }

  private:
    void put(uint32_t v, size_t n) {
        bytes_.resize(bytes_.size() + n);
        setAt(bytes_.size() - n, v, n);
    }
    void setAt(size_t at, uint32_t v, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            const size_t shift = 8 * (bigEndian_ ? n - 1 - i : i);
            bytes_[at + i] = static_cast<uint8_t>(v >> shift);
        }
    }

    bool bigEndian_;
    Bytes bytes_;
    size_t link_ = 4;
};

}  // namespace codec::test
