#pragma once

#include <exception>
#include <string>
#include <utility>

#include "util/image_exception.h"

namespace codec {

// The failure of data that is not as its format says, in the form the guard gives every other
// failure: "Invalid image data: " and what was wrong.
inline ImageException invalidImageData(const std::string& description) {
    return ImageException("Invalid image data: " + description);
}

// Runs one decoding step so that every failure leaves it as an ImageException: an
// ImageException passes unchanged, anything else (a range error from a bounds-checked read, a
// bad allocation, a logic error) is wrapped with the prefix "Invalid image data: ". Guards may
// nest; the innermost one wraps.
template <typename Body>
auto guardDecode(Body&& body) -> decltype(std::forward<Body>(body)()) {
    try {
        return std::forward<Body>(body)();
    } catch (const ImageException&) {
        throw;
    } catch (const std::exception& e) {
        throw invalidImageData(e.what());
    } catch (...) {
        throw invalidImageData("unknown error");
    }
}

}  // namespace codec
