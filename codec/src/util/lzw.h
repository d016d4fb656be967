#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "util/bit_reader.h"

namespace codec {

// Variable-length-code LZW as GIF and TIFF use it. The two differ in how codes are packed, when
// the code width grows and how they treat codes that the table does not hold, so these are
// parameters; the table (4096 entries of prefix code and last byte), the string walk and the
// streaming output are shared. Codes are 12 bits at most; the clear code is 2^minCodeSize, the
// end code the one after it, and table entries start after that.
struct LzwOptions {
    // How codes are packed: least significant bit first (GIF) or most significant first (TIFF).
    BitOrder bitOrder = BitOrder::lsbFirst;
    // Bits of a literal code (a code size of 12 or more leaves no room for any code: the first
    // read ends the data as an invalid code).
    int minCodeSize = 8;
    // The width grows when the next free entry reaches 2^width - 1 (TIFF) instead of 2^width.
    bool earlyChange = false;
    // Off (GIF): there is no previous code at the start or after a clear; a code beyond the
    // entry being defined ends the data as invalid, and a full table takes no new entries.
    // On (TIFF): the previous code is 0 at the start; the first code after a clear is written
    // as one byte (its low 8 bits) whatever it is; any code at or beyond the next free entry
    // repeats the previous code's string plus its first byte; a full table is a failure.
    bool lenient = false;
};

enum class LzwStatus {
    ok,           // the request was filled
    endCode,      // the end-of-information code
    endOfData,    // the source has no more bytes for the next code
    invalidCode,  // a code the table cannot hold or a code width past 12
    tableFull,    // lenient only: an entry was due with all 4096 taken
    badString,    // a string longer than 4096 bytes (a damaged prefix chain)
};

// The compressed bytes, handed over in runs (GIF's sub-blocks, or all at once).
class LzwSource {
  public:
    virtual ~LzwSource() = default;
    // The next run of bytes; empty when there are none.
    virtual std::span<const uint8_t> next() = 0;
};

class LzwDecoder {
  public:
    static constexpr int kMaxCodes = 4096;

    LzwDecoder() { reset({}); }
    explicit LzwDecoder(const LzwOptions& options) { reset(options); }

    // A fresh stream with these options; the tables are reused.
    void reset(const LzwOptions& options);

    // Fills out[0, count) with the next decoded bytes, reading codes only as the request needs
    // them: the rest of a string that does not fit waits for the next call. Returns ok when the
    // request was filled, else why decoding stopped; `written` says how many bytes came either
    // way. Once stopped, every later call gives the same status after handing out what waits.
    LzwStatus read(LzwSource& source, uint8_t* out, size_t count, size_t& written);

    // Bytes of the last string not handed out yet.
    size_t pending() const { return stackTop_; }
    // A failure already met but not returned yet (ok when none): a lenient decoder records a
    // full table after writing that code's string.
    LzwStatus stopped() const { return stopped_; }

  private:
    static constexpr uint16_t kNoCode = 4098;

    void clearTable();
    // Its own small bit buffer rather than util/bit_reader.h: codes run across the source's
    // pieces (GIF sub-blocks), which the span reader cannot follow.
    bool nextCode(LzwSource& source, uint32_t& code, LzwStatus& status);
    // Decodes codes while the current run holds 8 bytes more, with the bit buffer filled a
    // word at a time and the common codes (a known string that fits, or the previous string
    // and its first byte) decoded on local state; any other code goes through step(). Stops
    // when a code leaves a string on the stack, a clear awaits its literal, or decoding ends.
    template <BitOrder Order>
    LzwStatus fastCodes(uint8_t* out, size_t& written, size_t count, int64_t base);
    // Decodes one code; its string goes to out[written, count) when it fits there, else onto
    // the stack. `base` is the stream position of out[0].
    LzwStatus step(uint32_t code, uint8_t* out, size_t& written, size_t count, int64_t base);
    // Writes the string of `code` (its entry's length, known) to `to`, from the bytes where it
    // was last written when they lie in the current output, else by walking its prefixes.
    void writeString(uint32_t code, uint32_t length, uint8_t* to, uint8_t* out, int64_t base);
    // Pushes the string of `code` onto the stack (last byte first); its first byte, or -1 when
    // it is too long.
    int pushString(uint32_t code);

    LzwOptions options_;
    std::array<uint16_t, kMaxCodes> prefix_{};
    std::array<uint8_t, kMaxCodes> suffix_{};
    // The string's length, or 0 when it is not known for good: an entry not defined, and one
    // whose prefix chain runs through a code not yet defined when it was made (a lenient
    // decoder's code past the table), which a later entry may change.
    std::array<uint16_t, kMaxCodes> length_{};
    std::array<uint8_t, kMaxCodes> first_{};  // the string's first byte, where length_ is set
    // The stream position where the string was written when its entry was made, or -1.
    std::array<int64_t, kMaxCodes> at_{};
    int64_t handedOut_ = 0;  // the stream position of the next byte handed out
    // Where the previous code's bytes were written, or -1; they are its string wherever its
    // length_ is set (a lenient decoder's byte after a clear, or a code past the table, has
    // none).
    int64_t previousAt_ = -1;
    std::array<uint8_t, kMaxCodes + 2> stack_{};
    size_t stackTop_ = 0;
    uint32_t clear_ = 256;
    uint32_t end_ = 257;
    uint32_t next_ = 258;  // the next free entry
    int width_ = 9;
    uint32_t previous_ = kNoCode;
    bool afterClear_ = false;
    // The next bitCount_ bits of the stream: the low ones for msbFirst, whatever lies above
    // them is ignored; for lsbFirst the bits above them are 0.
    uint64_t bitBuffer_ = 0;
    int bitCount_ = 0;
    const uint8_t* in_ = nullptr;
    const uint8_t* inEnd_ = nullptr;
    LzwStatus stopped_ = LzwStatus::ok;
};

}  // namespace codec
