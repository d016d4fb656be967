#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace pelmora {

inline constexpr int kMaxNameNumber = 9999;

// The n-th candidate name for fileName in folder: n = 0 is the plain name, n >= 1 inserts
// "-n" before the extension.
std::string candidatePath(const std::string& folder, const std::string& fileName, int n);

// The first candidate (plain, then -1 ... -9999) at which no file exists. Throws
// std::runtime_error when all are taken or when existence cannot be checked.
std::string uniqueOutPath(const std::string& folder, const std::string& fileName);

// Writes data under the first free candidate name without ever replacing a file: the bytes go
// to an unnamed file in the folder (O_TMPFILE), are flushed to disk, and are then linked to the
// name (which fails, rather than replaces, when the name was taken meanwhile: the next number is
// tried), so that even a killed process leaves nothing behind. Where the file system has no
// unnamed files, a hidden temporary file takes their place and is removed on any failure.
// Returns the path written; throws std::runtime_error with the reason.
std::string writeUniqueFile(const std::string& folder, const std::string& fileName,
                            std::span<const uint8_t> data);

}  // namespace pelmora
