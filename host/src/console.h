#pragma once

namespace host {

// Gives the process a console of its own and routes standard output and standard error to it,
// for the C run time, the C++ streams and the engine alike. Does nothing when no console can be
// allocated.
void AttachNewConsole();

}  // namespace host
