// The user's locale name on Windows, under Wine: a language tag that the language resolution
// reads, and the POSIX rules shared with Linux built for Windows too.
#include <windows.h>

#include <string>

#include "platform/system_locale.h"
#include "test_report.h"

using test_support::TestReport;

int main() {
    TestReport report;
    const std::optional<std::string> name = tavrin::systemLocaleName();
    report.Expect(name.has_value(), "the user's locale has a name");
    if (name) {
        wchar_t wide[LOCALE_NAME_MAX_LENGTH] = {};
        GetUserDefaultLocaleName(wide, LOCALE_NAME_MAX_LENGTH);
        std::string ascii;
        for (const wchar_t* c = wide; *c; ++c) ascii += static_cast<char>(*c);
        report.Expect(*name == ascii, "the name is the system's, as UTF-8", *name + " / " + ascii);
        report.Expect(name->find('.') == std::string::npos && name->find('_') == std::string::npos,
                      "the name is a language tag", *name);
    }
    report.Expect(tavrin::localeNameFromPosix({}, {}, "de_DE.UTF-8@euro") == "de-DE",
                  "POSIX names lose codeset and modifier");
    return report.Finish();
}
