#pragma once

#include <stdexcept>
#include <string>

namespace codec {

// The codec's one error type for decode, guard and encode failures.
class ImageException : public std::runtime_error {
  public:
    explicit ImageException(const std::string& message) : std::runtime_error(message) {}

    std::string message() const { return what(); }
    std::string toString() const { return "ImageException: " + message(); }
};

}  // namespace codec
