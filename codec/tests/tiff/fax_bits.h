#pragma once

#include <cstdint>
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
    std::string bits;
    while (run >= 2560) {
        bits += kExtendedMakeUpCodes[12].bits;
        run -= 2560;
    }
    if (run >= 1792) {
        bits += kExtendedMakeUpCodes[(run - 1792) / 64].bits;
        run %= 64;
    } else if (run >= 64) {
        bits += (white ? kWhiteMakeUpCodes : kBlackMakeUpCodes)[run / 64 - 1].bits;
        run %= 64;
    }
    bits += (white ? kWhiteTerminatingCodes : kBlackTerminatingCodes)[run].bits;
    return bits;
}

// A one-dimensional row: alternating runs, white first.
inline std::string faxRow(const std::vector<int>& runs) {
    std::string bits;
    for (size_t i = 0; i < runs.size(); ++i) bits += faxRun(i % 2 == 0, runs[i]);
    return bits;
}

}  // namespace codec::test
