// The Windows host: prepares the process, opens the main window in which the engine runs the app
// library, and pumps window messages until the window is closed.
#include <windows.h>

#include <objbase.h>

#include <cstdlib>
#include <memory>

#include "console.h"
#include "engine_project.h"
#include "host_window.h"
#include "text_conversion.h"

int APIENTRY wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, wchar_t* /*command_line*/,
                      int /*show_command*/) {
    // A console only when started from one, or when debugging.
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) host::AttachNewConsole();

    // For the shell calls of the app (opening links) on this thread.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    host::EngineProject project(L"data");
    project.set_entry_point_arguments(host::CommandLineArgumentsUtf8());

    auto window = std::make_unique<host::HostWindow>(project);
    if (!window->Create(L"wendmark", {10, 10}, {1280, 720})) {
        window.reset();
        return EXIT_FAILURE;
    }
    window->SetQuitWhenClosed(true);

    MSG message;
    BOOL retrieved;
    while ((retrieved = GetMessageW(&message, nullptr, 0, 0)) != 0) {
        // An error leaves `message` unset: there is nothing to dispatch.
        if (retrieved == -1) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    CoUninitialize();
    window.reset();
    return EXIT_SUCCESS;
}
