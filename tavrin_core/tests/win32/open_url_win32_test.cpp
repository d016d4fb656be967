// Opening a link through the shell, under Wine: an address that nothing can open fails with the
// shell's code in the message.
#include <windows.h>

#include <stdexcept>
#include <string>

#include "platform/open_url.h"
#include "test_report.h"

using test_support::TestReport;

int main() {
    TestReport report;
    // No program is registered for this scheme, so the shell refuses with a code of 32 or less.
    const std::string url = "pelmora-no-such-scheme://feedback/?utm_source=pelmora&x=1";
    std::string message;
    bool runtime_error = false;
    try {
        tavrin::openUrl(url);
    } catch (const std::runtime_error& error) {
        runtime_error = true;
        message = error.what();
    }
    report.Expect(runtime_error, "an address nothing can open fails");
    const std::string prefix = "ShellExecuteW failed for \"" + url + "\" (code ";
    bool well_formed = message.rfind(prefix, 0) == 0 && message.size() > prefix.size() + 1 &&
                       message.back() == ')';
    if (well_formed) {
        const std::string digits =
            message.substr(prefix.size(), message.size() - prefix.size() - 1);
        well_formed =
            digits.find_first_not_of("0123456789") == std::string::npos && std::stoi(digits) <= 32;
    }
    report.Expect(well_formed, "the message names the address and the shell's code",
                  "got \"" + message + "\"");
    return report.Finish();
}
