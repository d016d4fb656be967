#pragma once

#include <string>

namespace tavrin {

// Opens an address in the user's default browser. Throws std::runtime_error when the system
// refuses: on Windows "ShellExecuteW failed for "<url>" (code N)"; on Linux only http and https
// addresses are handed to the desktop, anything else is refused.
void openUrl(const std::string& url);

}  // namespace tavrin
