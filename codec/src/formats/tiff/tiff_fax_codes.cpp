/*
 * Builds the fax decoder's lookup tables at compile time: white runs, black runs and
 * two-dimensional row modes. The decoder peeks a fixed number of bits, uses them as the index, and
 * finds in one step what the code means and how many bits to skip. Codes are shorter than or as
 * long as the peek, so each one fills all the slots that start with it, whatever bits follow.
 */
#include "formats/tiff/tiff_fax_codes.h"

#include <span>
#include <stdexcept>

namespace codec {

namespace {

// Puts a code word into every slot whose first bits it is. A slot filled twice would mean two
// words where one is the other's prefix; in a constant expression the throw stops the build.
template <size_t N>
constexpr void place(std::array<FaxRunEntry, N>& table, int peekBits, std::string_view bits,
                     FaxRunEntry entry) {
    uint32_t prefix = 0;
    for (char c : bits) prefix = (prefix << 1) | (c == '1' ? 1u : 0u);
    // In a 12-bit table the word 00110101 has prefix 53 and leaves 4 free bits, so it fills the 16
    // slots 848 to 863.
    const int free = peekBits - static_cast<int>(bits.size());
    // Callers pass a length of 0; the real one is set here from the word itself.
    entry.length = static_cast<uint8_t>(bits.size());
    for (uint32_t rest = 0; rest < (1u << free); ++rest) {
        FaxRunEntry& slot = table[(prefix << free) | rest];
        if (slot.kind != FaxRunKind::invalid) throw std::logic_error("fax codes overlap");
        slot = entry;
    }
}

// N must be 1 << peekBits, so that every peeked pattern has a slot. Slots that no word claims stay
// invalid.
template <size_t N>
constexpr std::array<FaxRunEntry, N> runTable(int peekBits,
                                              std::span<const FaxCodeWord> terminating,
                                              std::span<const FaxCodeWord> makeUp) {
    std::array<FaxRunEntry, N> table{};
    for (const FaxCodeWord& w : terminating) {
        place(table, peekBits, w.bits, {w.run, 0, FaxRunKind::terminating});
    }
    for (const FaxCodeWord& w : makeUp) {
        place(table, peekBits, w.bits, {w.run, 0, FaxRunKind::makeUp});
    }
    for (const FaxCodeWord& w : kExtendedMakeUpCodes) {
        place(table, peekBits, w.bits, {w.run, 0, FaxRunKind::makeUp});
    }
    // The end-of-line code gets its own kind, so that a run lookup meeting it stops with an error
    // instead of returning a length.
    place(table, peekBits, kFaxEndOfLine, {0, 0, FaxRunKind::endOfLine});
    return table;
}

constexpr auto kWhiteRuns =
    runTable<1u << kFaxWhitePeekBits>(kFaxWhitePeekBits, kWhiteTerminatingCodes, kWhiteMakeUpCodes);

constexpr auto kBlackRuns = [] {
    auto table = runTable<1u << kFaxBlackPeekBits>(kFaxBlackPeekBits, kBlackTerminatingCodes,
                                                   kBlackMakeUpCodes);
    // Patterns that begin with 0000 but no black code word give a run of 0 and use those four
    // bits; all others begin a code word.
    for (auto& slot : table) {
        // This runs after all the words are placed, because place() refuses a slot already filled.
        // End-of-line slots keep their kind, and no black slot stays invalid.
        if (slot.kind == FaxRunKind::invalid) slot = {0, 4, FaxRunKind::blackFiller};
    }
    return table;
}();

// A vertical entry's offset is added to b1: with b1 at 20, 011 ends the run at 21 and 010 at 19.
// Patterns that begin with seven zeros match no code and stay invalid, which the decoder reports
// as an error.
constexpr std::array<FaxModeEntry, 1u << kFaxModePeekBits> kModes = [] {
    struct Code {
        std::string_view bits;
        FaxModeEntry entry;
    };
    constexpr Code codes[] = {
        {"0001", {FaxMode::pass, 0, 0}},         {"001", {FaxMode::horizontal, 0, 0}},
        {"1", {FaxMode::vertical, 0, 0}},        {"011", {FaxMode::vertical, 1, 0}},
        {"000011", {FaxMode::vertical, 2, 0}},   {"0000011", {FaxMode::vertical, 3, 0}},
        {"010", {FaxMode::vertical, -1, 0}},     {"000010", {FaxMode::vertical, -2, 0}},
        {"0000010", {FaxMode::vertical, -3, 0}}, {"0000001", {FaxMode::extension, 0, 0}},
    };
    std::array<FaxModeEntry, 1u << kFaxModePeekBits> table{};
    for (const Code& c : codes) {
        uint32_t prefix = 0;
        for (char ch : c.bits) prefix = (prefix << 1) | (ch == '1' ? 1u : 0u);
        const int free = kFaxModePeekBits - static_cast<int>(c.bits.size());
        for (uint32_t rest = 0; rest < (1u << free); ++rest) {
            FaxModeEntry& slot = table[(prefix << free) | rest];
            if (slot.mode != FaxMode::invalid) throw std::logic_error("fax modes overlap");
            slot = c.entry;
            slot.length = static_cast<uint8_t>(c.bits.size());
        }
    }
    return table;
}();

}  // namespace

// The tables have static storage, so the decoder can hold plain pointers into them.
const std::array<FaxRunEntry, 1u << kFaxWhitePeekBits>& faxWhiteRuns() {
    return kWhiteRuns;
}
const std::array<FaxRunEntry, 1u << kFaxBlackPeekBits>& faxBlackRuns() {
    return kBlackRuns;
}
const std::array<FaxModeEntry, 1u << kFaxModePeekBits>& faxModes() {
    return kModes;
}

}  // namespace codec
