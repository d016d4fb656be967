// Reads the installer's language from the registry. Win32 only, free of Qt so that it builds with
// mingw-w64 beside the host.
#ifdef _WIN32

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/installer_language.h"
#include "platform/win32_util.h"

namespace tavrin {

namespace {

using RegGetValueWFn = LONG(WINAPI*)(HKEY, LPCWSTR, LPCWSTR, DWORD, LPDWORD, PVOID, LPDWORD);

// 63 characters and the terminating NUL.
constexpr DWORD kDataBytes = 128;

// The same set as trimWhiteSpace uses for UTF-8. Each of these characters fits in one UTF-16 unit,
// so testing single units is enough.
bool isWhiteSpace(wchar_t c) {
    switch (c) {
        case 0x20:
        case 0x85:
        case 0xA0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
        case 0xFEFF:
            return true;
        default:
            return (c >= 0x09 && c <= 0x0D) || (c >= 0x2000 && c <= 0x200A);
    }
}

// The result is a view into the caller's characters and must not outlive them.
std::wstring_view trim(std::wstring_view text) {
    while (!text.empty() && isWhiteSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isWhiteSpace(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

std::optional<std::string> readRegistryValue(HKEY root, const std::string& id) {
    // Looked up on every call; nothing is cached.
    const win32::SystemLibrary advapi(L"advapi32.dll");
    const auto regGetValue = advapi.function<RegGetValueWFn>("RegGetValueW");
    if (!regGetValue) return std::nullopt;

    // An id that is not valid UTF-8 names no key, so it counts as no value.
    const std::optional<std::wstring> wideId = win32::widen(id);
    if (!wideId) return std::nullopt;
    const std::wstring subkey = L"Software\\Tavrin\\" + *wideId;
    const std::wstring valueName = L"InstallerLanguage";
    std::vector<wchar_t> data(kDataBytes / sizeof(wchar_t), L'\0');
    // Counts bytes, not characters: the room available on entry, the length of the data on return.
    // A value too long for the 64 units makes the call fail, so it is dropped rather than cut
    // short.
    DWORD size = kDataBytes;
    const LONG status = regGetValue(root, subkey.c_str(), valueName.c_str(), RRF_RT_REG_SZ, nullptr,
                                    data.data(), &size);
    if (status != ERROR_SUCCESS || size < 2) return std::nullopt;
    // For "en" the size is 6 bytes, which makes 3 units, and the cut at the NUL below leaves 2.
    std::wstring_view text(data.data(), std::min<size_t>(size / 2, data.size()));
    if (const size_t nul = text.find(L'\0'); nul != std::wstring_view::npos) {
        text = text.substr(0, nul);
    }
    // Copies the text out before data, which the view points into, is destroyed.
    return win32::narrow(trim(text));
}

std::optional<std::string> readInstallerLanguage(const std::string& id) {
    // A value that is present but blank comes back as an empty string, not as absent, so it still
    // keeps the machine's value from being read.
    if (auto value = readRegistryValue(HKEY_CURRENT_USER, id)) return value;
    return readRegistryValue(HKEY_LOCAL_MACHINE, id);
}

}  // namespace tavrin

#endif
