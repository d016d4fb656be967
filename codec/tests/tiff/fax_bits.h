#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/tiff/tiff_fax_codes.h"

namespace codec::test {

// Bytes from a string of '0' and '1' (other characters are ignored), first bit in bit 7, the
// last byte filled with 0 bits.
inline std::vector<uint8_t> faxBits(std::string_view bits) {
    std::vector<uint8_t> out;
    int n = 0;
    for (char c : bits) {
        if (c != '0' && c != '1') continue;
        if (n % 8 == 0) out.push_back(0);
        if (c == '1') out.back() |= static_cast<uint8_t>(0x80 >> (n % 8));
        ++n;
    }
    return out;
}

// The code words of one run of the given colour: make-up codes, then the terminating code.
inline std::string faxRun(bool white, int run) {
    const std::span<const FaxCodeWord> makeUp =
        white ? std::span(kWhiteMakeUpCodes) : std::span(kBlackMakeUpCodes);
    const std::span<const FaxCodeWord> terminating =
        white ? std::span(kWhiteTerminatingCodes) : std::span(kBlackTerminatingCodes);
    std::string bits;
    for (; run >= 2560; run -= 2560) bits += kExtendedMakeUpCodes[12].bits;
    if (run >= 1792) {
        bits += kExtendedMakeUpCodes[static_cast<size_t>((run - 1792) / 64)].bits;
    } else if (run >= 64) {
        bits += makeUp[static_cast<size_t>(run / 64 - 1)].bits;
    }
    bits += terminating[static_cast<size_t>(run % 64)].bits;
    return bits;
}

// A one-dimensional row: alternating runs, white first.
inline std::string faxRow(const std::vector<int>& runs) {
    std::string bits;
    for (size_t i = 0; i < runs.size(); ++i) bits += faxRun(i % 2 == 0, runs[i]);
    return bits;
}

}  // namespace codec::test
