// Reads arbitrary bytes as an EXIF block, writes what was read and reads that again: reading
// must never fail or overrun, writing must leave the model alone, and our own block must read
// back with the same directories.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "exif/exif_data.h"
#include "util/input_buffer.h"
#include "util/output_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace codec;
    const std::span<const uint8_t> bytes(data, size);
    // The first byte picks the input's byte order, which the read must restore.
    const bool bigEndian = size > 0 && (data[0] & 1);
    InputBuffer in(bytes, bigEndian);
    ExifData exif;
    exif.read(in);
    if (in.bigEndian != bigEndian) std::abort();

    const std::string dump = exif.toString();
    OutputBuffer out(false);
    exif.write(out);
    if (out.bigEndian || exif.toString() != dump) std::abort();
    const std::vector<uint8_t> block = out.takeBytes();

    InputBuffer again(block);
    ExifData back;
    back.read(again);
    if (back.keys().empty() || back.keys().front() != "ifd0") std::abort();
    std::vector<std::string> expected = {"ifd0"};
    for (const std::string& name : exif.keys()) {
        if (name != "ifd0") expected.push_back(name);
    }
    if (back.keys() != expected) std::abort();
    return 0;
}
