#pragma once

#include "app/app_providers.h"
#include "logic/compress/compressor_ops.h"
#include "pmr_controller.h"

namespace pelmora {

// The job controller, made on first use and kept for the whole run.
inline const tavrin::Provider<PmrController> pmrProvider{
    "pmrProvider", [](tavrin::ProviderScope& scope) {
        return std::make_shared<PmrController>(scope.read(tavrin::settingsServiceProvider),
                                               &CompressorOps::compress);
    }};

}  // namespace pelmora
