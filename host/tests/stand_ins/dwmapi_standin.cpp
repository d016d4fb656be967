// Stand-in for the system's dwmapi.dll, loaded in its place by the host's tests: records the
// window attributes that the host sets instead of setting them.
#include <windows.h>

#include "event_log.h"

extern "C" __declspec(dllexport) HRESULT WINAPI
    DwmSetWindowAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size) {
    wchar_t class_name[64] = L"";
    GetClassNameW(window, class_name, 64);
    const long long number = size == sizeof(DWORD) ? *static_cast<const DWORD*>(value) : -1;
    test_support::LogEvent("DwmSetWindowAttribute class=%ls attribute=%lu size=%lu value=%lld",
                           class_name, attribute, size, number);
    return S_OK;
}
