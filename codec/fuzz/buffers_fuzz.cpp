// Drives InputBuffer reads and the bounded inflate over arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "util/image_exception.h"
#include "util/inflate.h"
#include "util/input_buffer.h"

// Puts the same input to two uses: inflate, with 1 << 20 as its limit, then a script in which each
// opcode byte modulo 12 picks a read. Operands come from the same stream, so each read decides
// which byte is the next opcode.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace codec;
    std::span<const uint8_t> bytes(data, size);
    try {
        (void)inflateLimited(bytes, 1 << 20);
    } catch (const ImageException&) {
    }
    // The first byte picks the byte order; the rest is a script of reads.
    InputBuffer in(bytes, size > 0 && (data[0] & 1));
    // Either exception ends the script as a normal outcome; other exceptions escape to the fuzzer.
    try {
        // Bounded: negative skips can revisit bytes.
        for (int steps = 0; steps < 4096 && !in.atEnd(); ++steps) {
            const uint8_t op = in.readByte();
            switch (op % 12) {
                case 0:
                    in.readUint16();
                    break;
                case 1:
                    in.readUint24();
                    break;
                case 2:
                    in.readUint32();
                    break;
                case 3:
                    in.readUint64();
                    break;
                case 4:
                    in.readString();
                    break;
                case 5:
                    in.readStringUtf8();
                    break;
                case 6:
                    in.readStringLine(op);
                    break;
                case 7:
                    // The operand is signed: 0xFE is -2, which goes back to the opcode itself and
                    // would repeat forever without the step cap.
                    in.skip(static_cast<int8_t>(in.readByte()));
                    break;
                case 8: {
                    // The last argument runs from 0 to -4: opcode 8 gives -3, opcode 20 gives 0.
                    InputBuffer sub =
                        in.subset(in.readByte(), std::nullopt, -static_cast<int>(op % 5));
                    (void)sub.toUint32List();
                    if (sub.length() > 0) (void)sub.readByte();
                    break;
                }
                case 9:
                    (void)in.readBytes(in.readByte()).toUint8List();
                    break;
                // The opcode doubles as a signed index: 10 stays 10, 250 becomes -6.
                case 10:
                    (void)in[static_cast<int8_t>(op)];
                    break;
                // Only remainder 11 lands here; opcode 35 asks for length 0, opcode 11 for 4.
                default:
                    (void)in.readString(op % 7);
                    break;
            }
        }
    } catch (const std::out_of_range&) {
    } catch (const ImageException&) {
    }
    return 0;
}
