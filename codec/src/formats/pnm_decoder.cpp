#include "formats/pnm_decoder.h"

#include <vector>

namespace codec {

namespace {

bool isSpace(char c) {
    const auto b = static_cast<uint8_t>(c);
    return (b >= 9 && b <= 13) || b == 32 || b == 133 || b == 160;
}

std::string trim(const std::string& s) {
    size_t first = 0;
    size_t last = s.size();
    while (first < last && isSpace(s[first])) ++first;
    while (last > first && isSpace(s[last - 1])) --last;
    return s.substr(first, last - first);
}

}  // namespace

std::string PnmDecoder::getNextToken() {
    if (!input) return {};
    if (!tokens.empty()) {
        std::string t = std::move(tokens.front());
        tokens.pop_front();
        return t;
    }
    std::string line = trim(input->readStringLine(256));
    if (line.empty()) return {};
    while (!line.empty() && line[0] == '#') line = trim(input->readStringLine(70));
    std::vector<std::string> pieces;
    size_t begin = 0;
    while (begin <= line.size()) {
        const size_t space = line.find(' ', begin);
        const size_t end = space == std::string::npos ? line.size() : space;
        if (end > begin) pieces.push_back(line.substr(begin, end - begin));
        begin = end + 1;
    }
    for (auto& piece : pieces) {
        if (piece[0] == '#') break;  // the rest of the line is a comment
        tokens.push_back(std::move(piece));
    }
    if (tokens.empty()) return {};
    std::string t = std::move(tokens.front());
    tokens.pop_front();
    return t;
}

bool PnmDecoder::isValidContent(std::span<const uint8_t> bytes) {
    input = InputBuffer(bytes);
    tokens.clear();
    const std::string token = getNextToken();
    return token == "P1" || token == "P2" || token == "P3" || token == "P5" || token == "P6";
}

std::optional<Image> PnmDecoder::decode(std::span<const uint8_t>, std::optional<int>) {
    return std::nullopt;
}

}  // namespace codec
