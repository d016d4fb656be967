#include "app/white_space.h"

#include <array>

namespace tavrin {

namespace {

// The non-ASCII white space characters, UTF-8 encoded.
constexpr std::array<std::string_view, 20> kUnicodeSpaces = {
    "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003",
    "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A",
    "\u2028", "\u2029", "\u202F", "\u205F", "\u3000", "\uFEFF",
};

bool isAsciiSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Length of the white space character that starts (front) or ends (!front) text, or 0.
size_t spaceLength(std::string_view text, bool front) {
    if (text.empty()) return 0;
    if (isAsciiSpace(front ? text.front() : text.back())) return 1;
    for (std::string_view space : kUnicodeSpaces) {
        if (front ? text.starts_with(space) : text.ends_with(space)) return space.size();
    }
    return 0;
}

}  // namespace

std::string_view trimWhiteSpace(std::string_view text) {
    while (size_t n = spaceLength(text, true)) text.remove_prefix(n);
    while (size_t n = spaceLength(text, false)) text.remove_suffix(n);
    return text;
}

}  // namespace tavrin
