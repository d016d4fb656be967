#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavrin {

// The user's locale name as the system reports it ("en-US"), absent when it names none.
// Linux: LC_ALL, LC_MESSAGES, LANG; Windows: the user's default locale name.
std::optional<std::string> systemLocaleName();

// The POSIX rule behind the Linux form: the first of the three variables that is set and not
// empty decides; its codeset (".UTF-8") and modifier ("@euro") are cut and "_" becomes "-";
// "C" and "POSIX" name no language.
std::optional<std::string> localeNameFromPosix(std::optional<std::string_view> lcAll,
                                               std::optional<std::string_view> lcMessages,
                                               std::optional<std::string_view> lang);

}  // namespace tavrin
