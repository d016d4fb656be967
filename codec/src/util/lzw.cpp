#include "util/lzw.h"

#include <algorithm>
#include <cstring>

namespace codec {

namespace {

constexpr int kMaxWidth = 12;

// Two moves of `width` bytes, from the start and to the end of the string, loaded before
// either is stored: exactly `length` bytes (width to 2 * width) change.
template <typename Word>
[[gnu::always_inline]] inline void copyEnds(uint8_t* to, const uint8_t* from, uint32_t length) {
    Word head;
    Word tail;
    std::memcpy(&head, from, sizeof head);
    std::memcpy(&tail, from + length - sizeof tail, sizeof tail);
    std::memcpy(to, &head, sizeof head);
    std::memcpy(to + length - sizeof tail, &tail, sizeof tail);
}

// The bytes of a string of two or more bytes that does not overlap its copy. Most strings are
// short: these take no call, and no byte past the string is written, as the output past the
// decoded bytes must stay as it was when the data ends there.
[[gnu::always_inline]] inline void copyString(uint8_t* to, const uint8_t* from, uint32_t length) {
    if (length > 16) {
        std::memcpy(to, from, length);
    } else if (length >= 8) {
        copyEnds<uint64_t>(to, from, length);
    } else if (length >= 4) {
        copyEnds<uint32_t>(to, from, length);
    } else {
        copyEnds<uint16_t>(to, from, length);
    }
}

}  // namespace

void LzwDecoder::reset(const LzwOptions& options) {
    options_ = options;
    const int size = options.minCodeSize;
    // Past 11 bits there is no room for a code; the shift is never formed.
    clear_ = size >= 0 && size < kMaxWidth ? 1u << size : kMaxCodes;
    end_ = clear_ + 1;
    stackTop_ = 0;
    bitBuffer_ = 0;
    bitCount_ = 0;
    in_ = inEnd_ = nullptr;
    stopped_ = LzwStatus::ok;
    handedOut_ = 0;
    previousAt_ = -1;
    prefix_.fill(kNoCode);
    suffix_.fill(0);
    length_.fill(0);
    for (uint32_t i = 0; i < std::min<uint32_t>(clear_, kMaxCodes); ++i) {
        suffix_[i] = static_cast<uint8_t>(i);
        first_[i] = static_cast<uint8_t>(i);
        length_[i] = 1;
    }
    next_ = end_ + 1;
    width_ = size >= 0 && size < kMaxWidth ? size + 1 : kMaxWidth + 1;
    previous_ = options.lenient ? 0 : kNoCode;
    afterClear_ = false;
}

void LzwDecoder::clearTable() {
    // Only entries below next_ were written since the last clear.
    // (With no room for codes at all, end_ lies past the table.)
    const uint32_t last = std::min<uint32_t>(next_, kMaxCodes);
    const uint32_t first = std::min(end_ + 1, last);
    // Four prefixes a store: a plain loop of two-byte stores is most of a clear's cost.
    constexpr uint64_t kNoCodes = uint64_t{kNoCode} * 0x0001000100010001;
    uint32_t i = first;
    for (; i + 4 <= last; i += 4) std::memcpy(&prefix_[i], &kNoCodes, sizeof kNoCodes);
    std::fill(prefix_.begin() + i, prefix_.begin() + last, kNoCode);
    std::memset(suffix_.data() + first, 0, last - first);
    std::memset(length_.data() + first, 0, (last - first) * sizeof length_[0]);
    next_ = end_ + 1;
    width_ = options_.minCodeSize + 1;
    previous_ = kNoCode;
    afterClear_ = options_.lenient;
}

bool LzwDecoder::nextCode(LzwSource& source, uint32_t& code, LzwStatus& status) {
    if (width_ > kMaxWidth) {
        status = LzwStatus::invalidCode;
        return false;
    }
    while (bitCount_ < width_) {
        while (in_ == inEnd_) {
            const std::span<const uint8_t> run = source.next();
            if (run.empty()) {
                status = LzwStatus::endOfData;
                return false;
            }
            in_ = run.data();
            inEnd_ = run.data() + run.size();
        }
        const uint64_t byte = *in_++;
        if (options_.bitOrder == BitOrder::lsbFirst) {
            bitBuffer_ |= byte << bitCount_;
        } else {
            bitBuffer_ = (bitBuffer_ << 8) | byte;
        }
        bitCount_ += 8;
    }
    const uint32_t mask = (1u << width_) - 1;
    bitCount_ -= width_;
    if (options_.bitOrder == BitOrder::lsbFirst) {
        code = static_cast<uint32_t>(bitBuffer_) & mask;
        bitBuffer_ >>= width_;
    } else {
        code = static_cast<uint32_t>(bitBuffer_ >> bitCount_) & mask;
    }
    return true;
}

template <BitOrder Order>
LzwStatus LzwDecoder::fastCodes(uint8_t* out, size_t& written, size_t count, int64_t base) {
    uint64_t bits = bitBuffer_;
    int bitCount = bitCount_;
    const uint8_t* in = in_;
    size_t at = written;
    uint32_t next = next_;
    int width = width_;
    uint32_t previous = previous_;
    int64_t previousAt = previousAt_;
    const uint32_t early = options_.earlyChange ? 1 : 0;
    // Members read in the loop are held here: a byte stored to `out` could alias them.
    const uint8_t* const inEnd = inEnd_;
    const uint32_t clear = clear_;
    const uint32_t end = end_;
    const bool lenient = options_.lenient;
    // The previous code's string length (0 when not known for good) and first byte, as its
    // entry holds them.
    const auto entryOf = [&](uint32_t code, uint32_t& length, uint32_t& first) {
        length = code < kMaxCodes ? length_[code] : 0;
        first = code < kMaxCodes ? first_[code] : 0;
    };
    uint32_t previousLength;
    uint32_t previousFirst;
    entryOf(previous, previousLength, previousFirst);
    const auto save = [&] {
        bitBuffer_ = bits;
        bitCount_ = bitCount;
        in_ = in;
        next_ = next;
        width_ = width;
        previous_ = previous;
        previousAt_ = previousAt;
    };
    LzwStatus status = LzwStatus::ok;
    while (inEnd - in >= 8 && width <= kMaxWidth && at < count) {
        if (bitCount < width) {
            // Whole bytes up to 63 bits: at least 7 of them, as fewer than 12 bits are left.
            uint64_t word;
            std::memcpy(&word, in, 8);
            const int take = (63 - bitCount) >> 3;
            if constexpr (Order == BitOrder::msbFirst) {
                word = __builtin_bswap64(word);
                bits = (bits << (8 * take)) | (word >> (64 - 8 * take));
            } else {
                bits |= word << bitCount;
                bits &= (uint64_t{1} << (bitCount + 8 * take)) - 1;
            }
            in += take;
            bitCount += 8 * take;
        }
        const uint32_t mask = (1u << width) - 1;
        uint32_t code;
        bitCount -= width;
        if constexpr (Order == BitOrder::msbFirst) {
            code = static_cast<uint32_t>(bits >> bitCount) & mask;
        } else {
            code = static_cast<uint32_t>(bits) & mask;
            bits >>= width;
        }
        const size_t room = count - at;
        const bool entry = (code < clear || code > end) && previous != kNoCode && next < kMaxCodes;
        uint32_t first;
        uint32_t length;
        if (entry && code < next && (length = length_[code]) != 0 && length <= room) {
            writeString(code, length, out + at, out, base);
            first = first_[code];
        } else if (entry && code >= next && (lenient || code == next) &&
                   (length = previousLength) != 0 && length < room) {
            writeString(previous, length, out + at, out, base);
            first = previousFirst;
            out[at + length] = static_cast<uint8_t>(first);
            ++length;
        } else {
            save();
            status = step(code, out, at, count, base);
            bits = bitBuffer_;
            bitCount = bitCount_;
            next = next_;
            width = width_;
            previous = previous_;
            previousAt = previousAt_;
            entryOf(previous, previousLength, previousFirst);
            if (status != LzwStatus::ok || stackTop_ != 0 || afterClear_ ||
                stopped_ != LzwStatus::ok) {
                break;
            }
            continue;
        }
        // The entry after the previous code's string: that string and this one's first byte.
        prefix_[next] = static_cast<uint16_t>(previous);
        suffix_[next] = static_cast<uint8_t>(first);
        if (previousLength != 0) {
            length_[next] = static_cast<uint16_t>(previousLength + 1);
            first_[next] = static_cast<uint8_t>(previousFirst);
            at_[next] = previousAt;
        }
        // This code's string is its entry's (just made, when it is the code `next` was),
        // but for a lenient decoder's code past the table: its entry holds what it holds.
        if (code <= next) {
            previousLength = length;
            previousFirst = first;
        } else {
            entryOf(code, previousLength, previousFirst);
        }
        ++next;
        if (next >= (1u << width) - early && width < kMaxWidth) ++width;
        previous = code;
        previousAt = base + static_cast<int64_t>(at);
        at += length;
    }
    save();
    written = at;
    return status;
}

int LzwDecoder::pushString(uint32_t code) {
    const size_t base = stackTop_;
    uint32_t c = code;
    for (;;) {
        if (stackTop_ - base >= kMaxCodes) return -1;
        stack_[stackTop_++] = suffix_[c];
        const uint32_t p = prefix_[c];
        if (p == kNoCode) return suffix_[c];
        c = p;
    }
}

[[gnu::always_inline]] inline void LzwDecoder::writeString(uint32_t code, uint32_t length,
                                                           uint8_t* to, uint8_t* out,
                                                           int64_t base) {
    if (length == 1) {
        *to = first_[code];
        return;
    }
    // Where the string was written in this output it ends before `to`: a plain copy.
    const int64_t from = at_[code];
    if (from >= base) {
        copyString(to, out + (from - base), length);
        return;
    }
    uint32_t c = code;
    for (uint8_t* d = to + length; d != to;) {
        *--d = suffix_[c];
        c = prefix_[c];
    }
}

LzwStatus LzwDecoder::step(uint32_t code, uint8_t* out, size_t& written, size_t count,
                           int64_t base) {
    // Called with the stack empty and room for one byte at least.
    const int64_t here = base + static_cast<int64_t>(written);
    if (afterClear_) {
        // Lenient: the first code after a clear is a byte of its own and defines nothing.
        if (code == end_) return LzwStatus::endCode;
        afterClear_ = false;
        out[written++] = static_cast<uint8_t>(code);
        previous_ = code;
        previousAt_ = here;
        return LzwStatus::ok;
    }
    if (code == end_) return LzwStatus::endCode;
    if (code == clear_) {
        clearTable();
        return LzwStatus::ok;
    }
    int first;
    if (code < next_) {
        const uint32_t length = length_[code];
        if (length != 0 && length <= count - written) {
            writeString(code, length, out + written, out, base);
            written += length;
            first = first_[code];
        } else {
            first = pushString(code);
        }
    } else {
        // The string of the previous code and its first byte: the entry being defined (KwKwK),
        // or, in lenient mode, any code the table does not hold.
        if (previous_ == kNoCode || (!options_.lenient && code != next_)) {
            return LzwStatus::invalidCode;
        }
        const uint32_t length = length_[previous_];
        if (length != 0 && length < count - written) {
            writeString(previous_, length, out + written, out, base);
            first = first_[previous_];
            out[written + length] = static_cast<uint8_t>(first);
            written += length + 1;
        } else {
            ++stackTop_;  // room for the repeated first byte, at the bottom
            first = pushString(previous_);
            if (first >= 0) stack_[0] = static_cast<uint8_t>(first);
        }
    }
    if (first < 0) {
        stackTop_ = 0;  // a string that cannot be built is not written
        return LzwStatus::badString;
    }
    if (previous_ != kNoCode) {
        if (next_ < kMaxCodes) {
            prefix_[next_] = static_cast<uint16_t>(previous_);
            suffix_[next_] = static_cast<uint8_t>(first);
            if (const uint32_t length = length_[previous_]; length != 0) {
                length_[next_] = static_cast<uint16_t>(length + 1);
                first_[next_] = first_[previous_];
                at_[next_] = previousAt_;  // the previous string and this one's first byte
            }
            ++next_;
        } else if (options_.lenient) {
            stopped_ = LzwStatus::tableFull;
        }
    }
    // Checked after every code but a clear, also one that defined nothing: with one- and
    // two-bit literals the first code after a clear already widens the next.
    const uint32_t grow = options_.earlyChange ? (1u << width_) - 1 : 1u << width_;
    if (next_ >= grow && width_ < kMaxWidth) ++width_;
    previous_ = code;
    previousAt_ = here;
    return LzwStatus::ok;
}

LzwStatus LzwDecoder::read(LzwSource& source, uint8_t* out, size_t count, size_t& written) {
    written = 0;
    const int64_t base = handedOut_;
    LzwStatus status = LzwStatus::ok;
    for (;;) {
        // Hand out what waits on the stack, first byte first.
        const size_t n = std::min(stackTop_, count - written);
        for (size_t k = 0; k < n; ++k) out[written + k] = stack_[stackTop_ - 1 - k];
        stackTop_ -= n;
        written += n;
        if (written == count) break;
        if (stopped_ != LzwStatus::ok) {
            status = stopped_;
            break;
        }
        if (!afterClear_) {
            status = options_.bitOrder == BitOrder::msbFirst
                         ? fastCodes<BitOrder::msbFirst>(out, written, count, base)
                         : fastCodes<BitOrder::lsbFirst>(out, written, count, base);
            if (status != LzwStatus::ok) {
                stopped_ = status;
                break;
            }
            if (stackTop_ != 0 || written == count || stopped_ != LzwStatus::ok) continue;
        }
        uint32_t code = 0;
        if (!nextCode(source, code, status) ||
            (status = step(code, out, written, count, base)) != LzwStatus::ok) {
            stopped_ = status;
            break;
        }
    }
    handedOut_ = base + static_cast<int64_t>(written);
    return status;
}

}  // namespace codec
