// Opens a link through the Windows shell. Win32 only, free of Qt.
#ifdef _WIN32

#include <cstdint>
#include <stdexcept>
#include <system_error>

#include "platform/open_url.h"
#include "platform/win32_util.h"

namespace tavrin {

namespace {

using ShellExecuteWFn = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);

}  // namespace

// Each failure throws std::runtime_error or std::system_error, which derives from it, so one
// handler catches them all.
void openUrl(const std::string& url) {
    // Looked up on every call; nothing is cached.
    const win32::SystemLibrary shell32(L"shell32.dll");
    // Tested apart from the function lookup, which also gives null without a module, so that the
    // message names the step that failed.
    if (!shell32.module()) {
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                                "shell32.dll");
    }
    const auto shellExecute = shell32.function<ShellExecuteWFn>("ShellExecuteW");
    if (!shellExecute) {
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                                "ShellExecuteW");
    }
    const std::optional<std::wstring> wideUrl = win32::widen(url);
    if (!wideUrl) throw std::runtime_error("Not UTF-8: \"" + url + "\"");
    const HINSTANCE result =
        shellExecute(nullptr, L"open", wideUrl->c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // The returned handle is really a number, and only values above 32 mean success: 2 throws with
    // "(code 2)", while 42 passes.
    const auto code = reinterpret_cast<std::intptr_t>(result);
    if (code <= 32) {
        throw std::runtime_error("ShellExecuteW failed for \"" + url + "\" (code " +
                                 std::to_string(code) + ")");
    }
}

}  // namespace tavrin

#endif
