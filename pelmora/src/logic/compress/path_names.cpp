/*
 * Works on paths purely as text, without asking the file system. Trailing separators are skipped,
 * so "a/b/" has the same last component as "a/b", and outputFileName builds on baseName and
 * withoutExtension.
 */
#include "logic/compress/path_names.h"

namespace pelmora {

namespace {

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

}  // namespace

std::string baseName(const std::string& path) {
    size_t end = path.size();
    while (end > 0 && isSeparator(path[end - 1])) --end;
    size_t start = end;
    while (start > 0 && !isSeparator(path[start - 1])) --start;
    return path.substr(start, end - start);
}

std::string extensionOf(const std::string& name) {
    // The last dot here is at index 1, so the dot == 0 test below would miss it and return ".".
    if (name == "..") return "";
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return "";
    return name.substr(dot);
}

std::string withoutExtension(const std::string& name) {
    // Only the last extension goes: "a.tar.gz" gives "a.tar".
    return name.substr(0, name.size() - extensionOf(name).size());
}

std::string folderOf(const std::string& path) {
    size_t end = path.size();
    while (end > 0 && isSeparator(path[end - 1])) --end;
    while (end > 0 && !isSeparator(path[end - 1])) --end;
    if (end == 0) return ".";
    // Drop the separator(s) before the last component, but keep a root.
    size_t folderEnd = end;
    while (folderEnd > 1 && isSeparator(path[folderEnd - 1])) --folderEnd;
    // The character test matters: "a/b.png" also reaches folderEnd 1, but its folder is "a".
    if (folderEnd == 1 && isSeparator(path[0])) return path.substr(0, 1);
    // "C:\photo.png" keeps its drive root "C:\".
    if (folderEnd == 2 && path[1] == ':' && end >= 3) return path.substr(0, 3);
    return path.substr(0, folderEnd);
}

std::string joinPath(const std::string& folder, const std::string& name) {
    // Adding a separator here would turn a relative name into one at the root.
    if (folder.empty()) return name;
    if (isSeparator(folder.back())) return folder + name;
    return folder + "/" + name;
}

std::string outputFileName(const std::string& inputPath) {
    return withoutExtension(baseName(inputPath)) + ".jpg";
}

}  // namespace pelmora
