// Keeps Wine's desktop (its explorer.exe process) alive for the whole test run. Wine ends the
// desktop a few seconds after the last program using it has gone, and starting it again costs
// every GUI test several seconds; this program uses the desktop and waits until wineserver ends
// it at the teardown. With the argument "--once" it only waits until the desktop is up.
#include <windows.h>

#include <cstring>

int main(int argc, char** argv) {
    // A window of its own (never shown) ties the process to the desktop.
    CreateWindowExW(0, L"STATIC", L"desktop keeper", WS_OVERLAPPED, 0, 0, 1, 1, nullptr, nullptr,
                    GetModuleHandleW(nullptr), nullptr);
    if (argc == 2 && std::strcmp(argv[1], "--once") == 0) return 0;
    Sleep(INFINITE);
    return 0;
}
