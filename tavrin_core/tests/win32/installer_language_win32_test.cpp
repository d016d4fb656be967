// The installer's language read from the registry, under Wine: the current user's value first,
// then the machine's; only strings that fit the 128-byte buffer; trimmed and cut at a NUL.
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/installer_language.h"
#include "test_report.h"

using test_support::TestReport;

namespace {

// The last part of the path is the tool's name, which main passes to readInstallerLanguage.
constexpr wchar_t kKey[] = L"Software\\Tavrin\\pelmora";
constexpr wchar_t kValue[] = L"InstallerLanguage";

// Stores `text` exactly as given (embedded NULs included) plus a terminating NUL.
void SetString(HKEY root, const std::wstring& text) {
    // The size is given in bytes and counts the terminator: 63 characters take 64 * 2 = 128 bytes
    // and just fit the reader's buffer, 64 take 130 and do not.
    RegSetKeyValueW(root, kKey, kValue, REG_SZ, text.c_str(),
                    static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

void SetDword(HKEY root, DWORD value) {
    RegSetKeyValueW(root, kKey, kValue, REG_DWORD, &value, sizeof(value));
}

// Both roots are emptied, since a value left in either could answer for the next case. If the key
// does not exist, the call only returns an error, which is ignored.
void Clear() {
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tavrin");
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Tavrin");
}

// The quotes tell a present but empty value from an absent one in the report.
std::string Show(const std::optional<std::string>& value) {
    return value ? "\"" + *value + "\"" : "absent";
}

}  // namespace

int main() {
    TestReport report;
    struct Case {
        const char* name;
        std::function<void()> set_up;
        std::optional<std::string> expected;
    };
    // The NUL is added as a character, because a plain literal would end there. Cutting leaves "
    // de ", and trimming makes it "de".
    const std::wstring with_nul = std::wstring(L"  de ") + L'\0' + L"xyz";
    const std::vector<Case> cases = {
        {"nothing anywhere", [] {}, std::nullopt},
        {"current user", [] { SetString(HKEY_CURRENT_USER, L"russian"); }, "russian"},
        {"machine only", [] { SetString(HKEY_LOCAL_MACHINE, L"de"); }, "de"},
        {"current user before the machine",
         [] {
             SetString(HKEY_CURRENT_USER, L"fr");
             SetString(HKEY_LOCAL_MACHINE, L"de");
         },
         "fr"},
        {"current user's value of another type, then the machine's",
         [] {
             SetDword(HKEY_CURRENT_USER, 7);
             SetString(HKEY_LOCAL_MACHINE, L"de");
         },
         "de"},
        {"a blank value is present, so the machine is not asked",
         [] {
             SetString(HKEY_CURRENT_USER, L"   ");
             SetString(HKEY_LOCAL_MACHINE, L"de");
         },
         ""},
        {"REG_DWORD", [] { SetDword(HKEY_CURRENT_USER, 1); }, std::nullopt},
        {"trimmed, cut at the first NUL", [&] { SetString(HKEY_CURRENT_USER, with_nul); }, "de"},
        {"tabs and line ends trimmed", [] { SetString(HKEY_CURRENT_USER, L"\t pt-BR\r\n"); },
         "pt-BR"},
        {"non-ASCII in UTF-8", [] { SetString(HKEY_CURRENT_USER, L"\u65E5\u672C\u8A9E"); },
         "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},
        {"63 characters fit the buffer",
         [] { SetString(HKEY_CURRENT_USER, std::wstring(63, L'x')); }, std::string(63, 'x')},
        {"64 characters do not", [] { SetString(HKEY_CURRENT_USER, std::wstring(64, L'x')); },
         std::nullopt},
        {"100 characters do not", [] { SetString(HKEY_CURRENT_USER, std::wstring(100, L'x')); },
         std::nullopt},
        {"too long for the current user, the machine's is read",
         [] {
             SetString(HKEY_CURRENT_USER, std::wstring(100, L'x'));
             SetString(HKEY_LOCAL_MACHINE, L"ko");
         },
         "ko"},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty registry and sets only what it needs, so the order of the
        // table does not matter.
        Clear();
        c.set_up();
        const std::optional<std::string> read = tavrin::readInstallerLanguage("pelmora");
        // Comparing the optionals keeps the blank case strict: an empty string does not equal
        // nullopt.
        report.Expect(read == c.expected, std::string(c.name) + ": " + Show(c.expected),
                      "got " + Show(read));
    }
    Clear();
    // A value is stored for pelmora, so a reader that ignored the tool's name would find it and
    // fail here.
    SetString(HKEY_CURRENT_USER, L"de");
    report.Expect(!tavrin::readInstallerLanguage("another-tool"),
                  "another tool's key is its own: absent");
    // Leaves nothing behind for a later run under the same Wine prefix.
    Clear();
    return report.Finish();
}
