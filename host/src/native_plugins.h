#pragma once

#include "engine_api.h"

namespace host {

// Registers the native parts of the three plug-ins with the engine: file selection, screen
// information and window management, in that order.
void RegisterNativePlugins(EngineRef engine);

}  // namespace host
