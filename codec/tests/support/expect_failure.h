#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "image/image.h"
#include "util/image_exception.h"

namespace codec::test {

// A failure message against the expected one. An expected message that ends in ": " is a prefix:
// what follows it is a run-time error's own wording ("Invalid image data: " and a range error's
// text). Any other must match whole; "" expects no failure.
inline void expectMessage(const std::string& failure, const std::string& expected) {
    if (expected.ends_with(": ")) {
        EXPECT_TRUE(failure.starts_with(expected)) << failure;
    } else {
        EXPECT_EQ(failure, expected);
    }
}

// The message of the ImageException that `call` raises; `none` when it raises none.
template <typename Call>
std::string failureMessage(Call&& call, const std::string& none = "(no exception)") {
    try {
        call();
    } catch (const ImageException& e) {
        return e.message();
    }
    return none;
}

// Runs `decode` (a call that returns an optional image) and expects no image, with the failure
// `expected` as expectMessage takes it ("": no ImageException either).
template <typename Decode>
void expectDecodeFailure(Decode&& decode, const std::string& expected) {
    std::string failure;
    std::optional<Image> image;
    try {
        image = decode();
    } catch (const ImageException& e) {
        failure = e.message();
    }
    EXPECT_FALSE(image);
    expectMessage(failure, expected);
}

}  // namespace codec::test
