#ifndef _WIN32

#include "platform/installer_language.h"

namespace tavrin {

// Linux has no registry, so the installer's choice never exists.
std::optional<std::string> readInstallerLanguage(const std::string&) {
    return std::nullopt;
}

}  // namespace tavrin

#endif
