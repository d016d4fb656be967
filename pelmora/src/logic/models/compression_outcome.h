#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pelmora {

// The result of one input file. A success has a path, both sizes and the quality; a failure
// has only the error text ("missing", "unsupported" or the failure's text) and zeros.
struct CompressionOutcome {
    std::optional<std::string> outputPath;
    int64_t inputBytes = 0;
    int64_t outputBytes = 0;
    int qualityUsed = 0;
    bool missedTarget = false;
    std::optional<std::string> error;

    bool ok() const { return !error.has_value(); }

    static CompressionOutcome success(std::string outputPath, int64_t inputBytes,
                                      int64_t outputBytes, int qualityUsed, bool missedTarget) {
        return {std::move(outputPath), inputBytes, outputBytes, qualityUsed, missedTarget, {}};
    }
    static CompressionOutcome failure(std::string error) {
        return {{}, 0, 0, 0, false, std::move(error)};
    }

    friend bool operator==(const CompressionOutcome&, const CompressionOutcome&) = default;
};

}  // namespace pelmora
