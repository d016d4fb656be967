#pragma once

#include <string>
#include <vector>

namespace host {

// The text as UTF-8; empty when `utf16` is null, empty or not valid UTF-16 (an unpaired
// surrogate, for example).
std::string Utf16ToUtf8(const wchar_t* utf16);

// The process's arguments after the program name, split by the Windows rules and converted with
// Utf16ToUtf8 one by one (an argument that cannot be converted becomes an empty string).
std::vector<std::string> CommandLineArgumentsUtf8();

}  // namespace host
