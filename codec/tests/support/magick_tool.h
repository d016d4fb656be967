#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace codec::test {

// ImageMagick's convert as a reference for the transforms, on raw 8-bit pixels so that no file
// codec takes part. Absent (nullopt) when ImageMagick is not installed.
std::optional<std::string> magickConvertPath();

// Runs `convert -size WxH -depth 8 <inMap>:in <operations> -depth 8 <outMap>:out` and returns
// the output bytes, or nullopt when the tool is missing or fails. Maps are "gray", "rgb", "rgba".
std::optional<std::vector<uint8_t>> magickRaw(const std::vector<uint8_t>& pixels, int width,
                                              int height, const std::string& inMap,
                                              const std::string& operations,
                                              const std::string& outMap);

// Runs `convert <arguments> file.<extension>` and returns the file ImageMagick wrote, or nullopt
// when the tool is missing or fails.
std::optional<std::vector<uint8_t>> magickWrite(const std::string& arguments,
                                                const std::string& extension);

// Runs `convert '<file.extension><selector>' <operations> -depth 8 <outMap>:out` on the given
// file bytes and returns the raw output, or nullopt when the tool is missing or fails.
std::optional<std::vector<uint8_t>> magickRead(const std::vector<uint8_t>& file,
                                               const std::string& extension,
                                               const std::string& selector,
                                               const std::string& operations,
                                               const std::string& outMap);

}  // namespace codec::test
