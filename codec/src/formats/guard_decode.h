#pragma once

#include <exception>
#include <string>
#include <utility>

#include "util/image_exception.h"

namespace codec {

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
        throw ImageException(std::string("Invalid image data: ") + e.what());
    } catch (...) {
        throw ImageException("Invalid image data: unknown error");
    }
}

}  // namespace codec
