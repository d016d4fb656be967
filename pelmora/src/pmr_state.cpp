/*
 * Finds an outcome by its input path, builds a new state from an old one and a set of changes, and
 * works out the share of space saved.
 */
#include "pmr_state.h"

namespace pelmora {

const CompressionOutcome* findOutcome(const OutcomeMap& outcomes, const std::string& path) {
    for (const auto& [p, o] : outcomes) {
        if (p == path) return &o;
    }
    return nullptr;
}

PmrState PmrState::copyWith(Changes c) const {
    PmrState s = *this;
    if (c.files) s.files = std::move(*c.files);
    if (c.outcomes) s.outcomes = std::move(*c.outcomes);
    if (c.settings) s.settings = *c.settings;
    // The flag wins over outDir; it exists because an empty outDir in the changes means that the
    // folder stays as it is.
    if (c.clearOutDir) {
        s.outDir.reset();
    } else if (c.outDir) {
        s.outDir = std::move(*c.outDir);
    }
    if (c.busy) s.busy = *c.busy;
    if (c.doneCount) s.doneCount = *c.doneCount;
    if (c.totalCount) s.totalCount = *c.totalCount;
    return s;
}

double PmrState::savedFraction() const {
    int64_t in = 0;
    int64_t out = 0;
    for (const auto& [path, o] : outcomes) {
        if (!o.ok()) continue;
        in += o.inputBytes;
        out += o.outputBytes;
    }
    if (in == 0) return 0;
    // Negative when the outputs outgrew their inputs: 100 bytes in and 120 out give -0.2.
    return static_cast<double>(in - out) / static_cast<double>(in);
}

}  // namespace pelmora
