#pragma once

#include <string>

namespace pelmora {

// Path pieces by the rules the compressor names its outputs with: both "\" and "/" separate
// components.

// The last non-empty component ("" for a path of separators only).
std::string baseName(const std::string& path);
// The extension of a file name: from its last "." on; none for a name whose only dot is its
// first character, nor for "..".
std::string extensionOf(const std::string& name);
// The name without its extension.
std::string withoutExtension(const std::string& name);
// The folder of a path: the path without its last component (and its separator); the root
// for a file at the root; "." for a bare name.
std::string folderOf(const std::string& path);
// folder + one separator + name, unless the folder already ends with a separator.
std::string joinPath(const std::string& folder, const std::string& name);

// "<base>.jpg" for the input path.
std::string outputFileName(const std::string& inputPath);

}  // namespace pelmora
