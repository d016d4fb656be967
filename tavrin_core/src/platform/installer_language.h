#pragma once

#include <optional>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace tavrin {

// The language that the tool's installer recorded: value "InstallerLanguage" (a string) under
// Software\Tavrin\<id>, for the current user first, then for the machine. Absent when there is
// none, on any failure, and on systems without a registry (Linux). UTF-8.
std::optional<std::string> readInstallerLanguage(const std::string& id);

#ifdef _WIN32
// One root's value, trimmed; absent when missing, of another type, longer than 63 characters or
// unreadable.
std::optional<std::string> readRegistryValue(HKEY root, const std::string& id);
#endif

}  // namespace tavrin
