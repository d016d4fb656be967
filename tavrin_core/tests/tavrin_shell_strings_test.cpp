/*
 * Checks the interface texts that are looked up by language, in the shell's table and the
 * controls' table. One test walks kTavrinLocales for gaps and repeated entries, one pins chosen
 * phrases, and one passes a value outside the enum. The site's host is taken from
 * tavrinSiteHost(), so the expected phrases follow it.
 */
#include "app/tavrin_shell_strings.h"

#include <gtest/gtest.h>

#include <set>

#include "app/tavrin_control_strings.h"
#include "tavrin_links.h"

namespace tavrin {
namespace {

TEST(TavrinShellStringsTest, EveryLanguageHasItsOwnCompleteEntry) {
    // Sets drop duplicates, so a language that returned another's text would leave fewer than 16
    // entries.
    std::set<std::string> aboutTexts;
    std::set<std::string> closeTexts;
    for (TavrinLocale locale : kTavrinLocales) {
        const TavrinShellStrings& s = tavrinShellStringsFor(locale);
        for (const std::string* text :
             {&s.switchToDark, &s.switchToSystem, &s.switchToLight, &s.interfaceLanguage, &s.about,
              &s.freeNotice, &s.tagline, &s.feedback}) {
            EXPECT_FALSE(text->empty()) << toString(locale);
        }
        // Word order differs between languages, so the host may stand anywhere in the phrase.
        EXPECT_NE(s.feedback.find(tavrinSiteHost()), std::string::npos) << toString(locale);
        aboutTexts.insert(s.about);
        const TavrinControlStrings& c = tavrinControlStringsFor(locale);
        for (const std::string* text :
             {&c.viewLicenses, &c.close, &c.showMenu, &c.licenses, &c.back}) {
            EXPECT_FALSE(text->empty()) << toString(locale);
        }
        closeTexts.insert(c.close);
    }
    // No language silently fell back to English.
    EXPECT_EQ(aboutTexts.size(), 16u);
    EXPECT_EQ(closeTexts.size(), 16u);
}

// The host comes last in English, first in Turkish and in the middle in Chinese, so it cannot
// simply be appended.
TEST(TavrinShellStringsTest, FeedbackPhrasesPlaceTheHost) {
    const std::string host = tavrinSiteHost();
    EXPECT_EQ(tavrinShellStringsFor(TavrinLocale::en).feedback, "Feedback on " + host);
    EXPECT_EQ(tavrinShellStringsFor(TavrinLocale::tr).feedback, host + " üzerinden geri bildirim");
    EXPECT_EQ(tavrinShellStringsFor(TavrinLocale::zh).feedback, "在 " + host + " 上反馈");
    EXPECT_EQ(tavrinShellStringsFor(TavrinLocale::ja).feedback, host + " でフィードバック");
    EXPECT_EQ(tavrinShellStringsFor(TavrinLocale::ja).tagline, "PCのためのツール");
    EXPECT_EQ(tavrinShellStringsFor(TavrinLocale::ko).feedback, host + "에서 피드백");
    EXPECT_EQ(tavrinShellStringsFor(TavrinLocale::de).switchToSystem, "Systemdesign");
}

TEST(TavrinShellStringsTest, UnknownLanguageFallsBackToEnglish) {
    // No enumerator has this value, so the lookup has to take its fallback.
    const auto unknown = static_cast<TavrinLocale>(99);
    EXPECT_EQ(tavrinShellStringsFor(unknown).about, "About");
    EXPECT_EQ(tavrinControlStringsFor(unknown).close, "Close");
}

}  // namespace
}  // namespace tavrin
