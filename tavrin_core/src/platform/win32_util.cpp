/*
 * Converts text between UTF-8 and UTF-16 in two calls each way: the first measures and rejects
 * malformed input, the second fills a string of that size.
 */
#ifdef _WIN32

#include "platform/win32_util.h"

namespace tavrin::win32 {

std::optional<std::wstring> widen(std::string_view text) {
    // The API reports 0 for an empty input, which would look like a failure below.
    if (text.empty()) return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                      static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0) return std::nullopt;
    // The length is passed explicitly, so n counts no terminating NUL.
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                        wide.data(), n);
    return wide;
}

// An unpaired surrogate makes the measuring call fail, and the result is absent.
std::optional<std::string> narrow(std::wstring_view text) {
    if (text.empty()) return std::string();
    const int n = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(),
                                      static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::nullopt;
    std::string narrowed(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                        narrowed.data(), n, nullptr, nullptr);
    return narrowed;
}

}  // namespace tavrin::win32

#endif
