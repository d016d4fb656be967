#include "console.h"

#include <io.h>
#include <windows.h>

#include <cstdio>
#include <iostream>

#include "engine_api.h"

namespace host {

void AttachNewConsole() {
    if (AllocConsole() == 0) return;
    FILE* reopened = nullptr;
    // When the console device cannot be opened, the stream at least writes where standard output
    // goes.
    if (freopen_s(&reopened, "CONOUT$", "w", stdout) != 0) _dup2(_fileno(stdout), 1);
    if (freopen_s(&reopened, "CONOUT$", "w", stderr) != 0) _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
    engine_resync_output_streams();
}

}  // namespace host
