/*
 * Converts UTF-16 to UTF-8 in two passes, one to measure and one to write, and applies that to the
 * command line.
 */
#include "text_conversion.h"

#include <windows.h>

#include <shellapi.h>

#include <cwchar>

namespace host {

std::string Utf16ToUtf8(const wchar_t* utf16) {
    if (utf16 == nullptr) return {};
    // Strict conversion: invalid UTF-16 fails instead of turning into replacement characters.
    const int length_with_terminator =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16, -1, nullptr, 0, nullptr, nullptr);
    // The measured length counts the terminator: empty text gives 1 and a failure gives 0, so
    // neither is above 0 here.
    const int target_length = length_with_terminator - 1;
    if (target_length <= 0) return {};
    std::string utf8(static_cast<size_t>(target_length), '\0');
    // With the terminator left out of the count, the second call writes exactly target_length
    // bytes.
    const int input_length = static_cast<int>(std::wcslen(utf16));
    const int converted = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16, input_length,
                                              utf8.data(), target_length, nullptr, nullptr);
    if (converted == 0) return {};
    return utf8;
}

std::vector<std::string> CommandLineArgumentsUtf8() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr) return {};
    std::vector<std::string> utf8_arguments;
    // The first argument is the program name.
    for (int i = 1; i < count; ++i) utf8_arguments.push_back(Utf16ToUtf8(arguments[i]));
    // One block holds the whole array; its texts have been converted by now.
    LocalFree(arguments);
    return utf8_arguments;
}

}  // namespace host
