#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tavrin::platform {

// The user's folder for application data: $XDG_CONFIG_HOME, else ~/.config; nothing when neither
// is known.
std::optional<std::filesystem::path> userAppDataFolder();

// The system's temporary folder.
std::filesystem::path systemTempFolder();

// Creates base/levels[0]/levels[1]/... for this user alone (owner-only rights) without following
// a symbolic link at any level, and tightens the rights of levels it already owns. Throws
// std::filesystem::filesystem_error when a level is a link, not a folder, or another user's.
void ensurePrivateFolder(const std::filesystem::path& base, const std::vector<std::string>& levels);

}  // namespace tavrin::platform
