/*
 * Reads the three locale variables from the environment and leaves the choice among them to
 * localeNameFromPosix.
 */
#ifndef _WIN32

#include <cstdlib>

#include "platform/system_locale.h"

namespace tavrin {

namespace {

std::optional<std::string_view> environmentValue(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    // Views the environment's own memory, so use it before the environment changes.
    return std::string_view(value);
}

}  // namespace

std::optional<std::string> systemLocaleName() {
    return localeNameFromPosix(environmentValue("LC_ALL"), environmentValue("LC_MESSAGES"),
                               environmentValue("LANG"));
}

}  // namespace tavrin

#endif
