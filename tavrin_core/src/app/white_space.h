#pragma once

#include <string_view>

namespace tavrin {

// Trims white space at both ends of UTF-8 text: the ASCII blanks and controls 9 to 13, and the
// Unicode space separators, line and paragraph separators, U+0085 and the byte-order mark.
std::string_view trimWhiteSpace(std::string_view text);

}  // namespace tavrin
