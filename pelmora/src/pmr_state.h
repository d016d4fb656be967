#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "logic/models/compression_outcome.h"
#include "logic/models/compression_settings.h"

namespace pelmora {

// Outcomes by input path, in the order they were stored.
using OutcomeMap = std::vector<std::pair<std::string, CompressionOutcome>>;

const CompressionOutcome* findOutcome(const OutcomeMap& outcomes, const std::string& path);

// Everything the compressor's screen shows; replaced whole on every change.
struct PmrState {
    std::vector<std::string> files;
    OutcomeMap outcomes;
    CompressionSettings settings;
    std::optional<std::string> outDir;
    bool busy = false;
    int doneCount = 0;
    int totalCount = 0;

    struct Changes {
        std::optional<std::vector<std::string>> files = std::nullopt;
        std::optional<OutcomeMap> outcomes = std::nullopt;
        std::optional<CompressionSettings> settings = std::nullopt;
        std::optional<std::string> outDir = std::nullopt;
        bool clearOutDir = false;
        std::optional<bool> busy = std::nullopt;
        std::optional<int> doneCount = std::nullopt;
        std::optional<int> totalCount = std::nullopt;
    };
    PmrState copyWith(Changes c) const;

    // (input bytes - output bytes) / input bytes over the successful outcomes; 0 when they
    // read nothing.
    double savedFraction() const;

    friend bool operator==(const PmrState&, const PmrState&) = default;
};

}  // namespace pelmora
