/*
 * Checks how the interface language is chosen. A text from any source is parsed into one of the
 * supported languages or nothing, and resolveLocale takes the first source that gives a language,
 * with English as the last resort. On Linux the system's text is first derived from three locale
 * variables, and the final test runs that result through the same resolution.
 */
#include "app/tavrin_locale.h"

#include <gtest/gtest.h>

#include "platform/system_locale.h"

namespace tavrin {
namespace {

using LocaleText = std::optional<std::string_view>;
// Differs from an empty text: absent means the source was not given at all. Both parse to nothing.
constexpr std::nullopt_t kAbsent = std::nullopt;

TEST(TavrinLocaleTest, MembersInMenuOrderWithCodesAndNativeNames) {
    std::string codes;
    // The loop follows the array itself, so changing the menu order fails the test. It adds a
    // blank after each code, hence the one at the end of the expected text.
    for (TavrinLocale locale : kTavrinLocales) codes += std::string(localeCode(locale)) + " ";
    EXPECT_EQ(codes, "en ru id cs de es fr it nl pl pt sv tr zh ja ko ");
    EXPECT_EQ(nativeName(TavrinLocale::en), "English");
    EXPECT_EQ(nativeName(TavrinLocale::cs), "Čeština");
    EXPECT_EQ(nativeName(TavrinLocale::tr), "Türkçe");
    EXPECT_EQ(nativeName(TavrinLocale::ko), "한국어");
    EXPECT_EQ(toString(TavrinLocale::pt), "TavrinLocale.pt");
}

TEST(TavrinLocaleTest, ParseReadsTagsAndTwoNames) {
    // The text is trimmed, cut at the first hyphen or underscore and compared without regard to
    // case: "  PT_br \t" becomes PT and gives pt. A leading separator leaves nothing to compare.
    // The part must match in full, so "deu" is not shortened to de. English and Russian are also
    // known by name, but "german" is not.
    const struct {
        LocaleText text;
        std::optional<TavrinLocale> expected;
    } cases[] = {
        {"de-DE", TavrinLocale::de},
        {"  PT_br \t", TavrinLocale::pt},
        {"English", TavrinLocale::en},
        {"RUSSIAN", TavrinLocale::ru},
        {"zh-Hans-CN", TavrinLocale::zh},
        {"ko", TavrinLocale::ko},
        {"\u00A0ja-JP\u3000", TavrinLocale::ja},  // Unicode blanks are trimmed too
        {"german", kAbsent},
        {"-de", kAbsent},
        {"_de", kAbsent},
        {"", kAbsent},
        {"   ", kAbsent},
        {"deu", kAbsent},
        {"english-US", TavrinLocale::en},
        {kAbsent, kAbsent},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseLocale(c.text), c.expected) << (c.text ? std::string(*c.text) : "(absent)");
    }
}

// The four sources in the order of the arguments: environment, installer, stored, system.
TEST(TavrinLocaleTest, ResolveTakesEnvironmentThenStoredThenInstallerThenSystem) {
    // The order of the arguments is not the order of precedence: stored is passed after installer
    // but wins over it, so "russian" from the installer and a stored "de" give de. A source that
    // is blank or unsupported does not end the search; a stored "xx" lets the system's it-IT
    // decide.
    const struct {
        const char* name;
        LocaleText environment, installer, stored, system;
        TavrinLocale expected;
    } cases[] = {
        {"environment wins over stored", "fr-CA", kAbsent, "de", "en-US", TavrinLocale::fr},
        {"stored wins over installer", kAbsent, "russian", "de", "ja-JP", TavrinLocale::de},
        {"installer wins over system", kAbsent, "russian", kAbsent, "de-DE", TavrinLocale::ru},
        {"system when nothing else", kAbsent, kAbsent, kAbsent, "sv-SE", TavrinLocale::sv},
        {"unsupported stored is skipped", kAbsent, kAbsent, "xx", "it-IT", TavrinLocale::it},
        {"unsupported environment is skipped", "klingon", kAbsent, "nl", kAbsent, TavrinLocale::nl},
        {"blank installer is skipped", kAbsent, "", kAbsent, "pl-PL", TavrinLocale::pl},
        {"unsupported system falls back", kAbsent, kAbsent, kAbsent, "hu-HU", TavrinLocale::en},
        {"nothing at all", kAbsent, kAbsent, kAbsent, kAbsent, TavrinLocale::en},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resolveLocale(c.environment, c.installer, c.stored, c.system), c.expected)
            << c.name;
    }
}

TEST(TavrinLocaleTest, LinuxLocaleNamesFollowThePosixPrecedence) {
    // The first variable that is not empty decides alone. If it says C or POSIX there is no name,
    // and the later ones are not tried: LC_ALL = C hides a German LANG. From the chosen value the
    // encoding and the modifier are cut and the underscore becomes a hyphen, so
    // ca_ES.UTF-8@valencia gives ca-ES. That language is not supported and resolves to English.
    const struct {
        LocaleText lcAll, lcMessages, lang;
        std::optional<std::string> name;
        TavrinLocale resolved;  // with no other source
    } cases[] = {
        {kAbsent, kAbsent, "de_DE.UTF-8", "de-DE", TavrinLocale::de},
        {kAbsent, kAbsent, "ca_ES.UTF-8@valencia", "ca-ES", TavrinLocale::en},
        {kAbsent, kAbsent, "nl_BE@euro", "nl-BE", TavrinLocale::nl},
        {kAbsent, "pt_BR.utf8", "de_DE.UTF-8", "pt-BR", TavrinLocale::pt},
        {"ja_JP.eucJP", "pt_BR", "de_DE", "ja-JP", TavrinLocale::ja},
        {"", "", "tr_TR.UTF-8", "tr-TR", TavrinLocale::tr},             // empty counts as unset
        {"C", kAbsent, "de_DE.UTF-8", std::nullopt, TavrinLocale::en},  // LC_ALL decides
        {kAbsent, kAbsent, "C.UTF-8", std::nullopt, TavrinLocale::en},
        {kAbsent, "POSIX", "fr_FR", std::nullopt, TavrinLocale::en},
        {kAbsent, kAbsent, "zh_CN.GB18030", "zh-CN", TavrinLocale::zh},
        {kAbsent, kAbsent, kAbsent, std::nullopt, TavrinLocale::en},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> name = localeNameFromPosix(c.lcAll, c.lcMessages, c.lang);
        EXPECT_EQ(name, c.name) << (c.lang ? std::string(*c.lang) : "");
        // This is only a view into name, which therefore has to stay alive until resolveLocale has
        // returned.
        const LocaleText system = name ? LocaleText(*name) : kAbsent;
        EXPECT_EQ(resolveLocale(kAbsent, kAbsent, kAbsent, system), c.resolved);
    }
}

}  // namespace
}  // namespace tavrin
