#pragma once

// The event log shared by the test engine, the stub plug-ins and the stand-in dwmapi.dll: every
// call they receive appends one line to the file named by TEST_ENGINE_LOG, so that a test can
// read back what the host called, with which values and in which order.

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace test_support {

inline void LogEvent(const char* format, ...) {
    const char* path = std::getenv("TEST_ENGINE_LOG");
    if (path == nullptr || *path == '\0') return;
    char line[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof(line), format, arguments);
    va_end(arguments);
    // Opened for every line, so that lines of the several libraries interleave in call order.
    if (FILE* log = std::fopen(path, "ab")) {
        std::fputs(line, log);
        std::fputc('\n', log);
        std::fclose(log);
    }
}

}  // namespace test_support
