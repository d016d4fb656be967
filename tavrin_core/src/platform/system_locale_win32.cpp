// The user's locale name on Windows. Win32 only, free of Qt.
#ifdef _WIN32

#include "platform/system_locale.h"
#include "platform/win32_util.h"

namespace tavrin {

std::optional<std::string> systemLocaleName() {
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    const int length = GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH);
    if (length <= 1) return std::nullopt;
    return win32::narrow(std::wstring_view(name, static_cast<size_t>(length - 1)));
}

}  // namespace tavrin

#endif
