#pragma once

#include <QFuture>
#include <string>

#include "logic/models/compression_outcome.h"
#include "logic/models/compression_settings.h"

namespace pelmora {

class CompressorOps {
  public:
    // Runs compressSync on copies of the arguments in a one-shot background worker; the
    // outcome is delivered through the future.
    static QFuture<CompressionOutcome> compress(const std::string& inputPath,
                                                const CompressionSettings& settings,
                                                const std::string& outDir);

    // Decodes, fits, flattens and encodes one file and writes it under a free name. Never
    // throws: every failure becomes the outcome's error text.
    static CompressionOutcome compressSync(const std::string& inputPath,
                                           const CompressionSettings& settings,
                                           const std::string& outDir);
};

}  // namespace pelmora
