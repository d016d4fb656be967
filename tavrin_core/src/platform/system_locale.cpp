/*
 * Turns the POSIX locale variables into a locale name without touching the environment itself.
 */
#include "platform/system_locale.h"

#include <algorithm>

namespace tavrin {

std::optional<std::string> localeNameFromPosix(std::optional<std::string_view> lcAll,
                                               std::optional<std::string_view> lcMessages,
                                               std::optional<std::string_view> lang) {
    for (const auto& variable : {lcAll, lcMessages, lang}) {
        if (!variable || variable->empty()) continue;
        // "de_DE.UTF-8" is cut to "de_DE" and ends as "de-DE".
        std::string name(variable->substr(0, variable->find_first_of(".@")));
        // Ends the search: LC_ALL=C hides LANG=de_DE.
        if (name.empty() || name == "C" || name == "POSIX") return std::nullopt;
        std::replace(name.begin(), name.end(), '_', '-');
        return name;
    }
    return std::nullopt;
}

}  // namespace tavrin
