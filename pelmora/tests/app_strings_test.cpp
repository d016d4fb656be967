/*
 * Compares the app's texts, language by language, with the exact strings expected of them. Plain
 * getters are held against a golden table, while texts built around a count or a number are held
 * against literals written out in the tests. Most tests reach a language by its code through one
 * lookup helper, which turns an unknown code into a test failure. The percent check walks the
 * locale list itself, and the last test passes a locale value outside that list.
 */
#include "l10n/app_strings.h"

#include <gtest/gtest.h>

#include <regex>

#include "app_strings_golden.h"

namespace pelmora {
namespace {

using tavrin::TavrinLocale;

// Searches the locale list for the code. A code that matches none fails the running test and
// yields the English texts, so the caller still holds a valid reference and its comparisons go on
// against English.
const AppStrings& of(std::string_view code) {
    for (TavrinLocale l : tavrin::kTavrinLocales) {
        if (tavrin::localeCode(l) == code) return appStringsFor(l);
    }
    // ADD_FAILURE rather than a fatal assertion, which gtest allows only in functions returning
    // void.
    ADD_FAILURE() << "no language " << code;
    return appStringsEn();
}

// Every getter of every language.
TEST(AppStrings, GetterTablesOfAllSixteenLanguages) {
    // The golden table drives the loop, so a new language is compared here only once it has a row
    // there.
    for (const auto& g : golden::kGetterTexts) {
        const AppStrings& s = of(g.code);
        // Names the language in each failure below, as the expectations themselves print only the
        // texts.
        SCOPED_TRACE(std::string(g.code));
        EXPECT_EQ(s.modeQuality(), g.modeQuality);
        EXPECT_EQ(s.modeTarget(), g.modeTarget);
        EXPECT_EQ(s.targetLabel(), g.targetLabel);
        // The mode switch and the field's label must read the same, so a change to one of the two
        // texts needs the same change in the other.
        EXPECT_EQ(s.modeTarget(), s.targetLabel());
        EXPECT_EQ(s.unitKb(), g.unitKb);
        EXPECT_EQ(s.unitMb(), g.unitMb);
        EXPECT_EQ(s.unitB(), g.unitB);
        EXPECT_EQ(s.decimalSeparator(), g.decimalSeparator);
        EXPECT_EQ(s.maxSideLabel(), g.maxSideLabel);
        EXPECT_EQ(s.outDirHeader(), g.outDirHeader);
        EXPECT_EQ(s.outDirDefault(), g.outDirDefault);
        EXPECT_EQ(s.chooseFolder(), g.chooseFolder);
        EXPECT_EQ(s.resetFolder(), g.resetFolder);
        EXPECT_EQ(s.filesHeader(), g.filesHeader);
        EXPECT_EQ(s.addFiles(), g.addFiles);
        EXPECT_EQ(s.imagesFilter(), g.imagesFilter);
        EXPECT_EQ(s.allFilesFilter(), g.allFilesFilter);
        EXPECT_EQ(s.clearList(), g.clearList);
        EXPECT_EQ(s.emptyFiles(), g.emptyFiles);
        EXPECT_EQ(s.remove(), g.remove);
        EXPECT_EQ(s.infoText(), g.infoText);
        EXPECT_EQ(s.idleTitle(), g.idleTitle);
        EXPECT_EQ(s.idleSubtitle(), g.idleSubtitle);
        EXPECT_EQ(s.compressing(), g.compressing);
        EXPECT_EQ(s.targetMissed(), g.targetMissed);
        EXPECT_EQ(s.statusMissing(), g.statusMissing);
        EXPECT_EQ(s.statusUnsupported(), g.statusUnsupported);
        EXPECT_EQ(s.statusFailed(), g.statusFailed);
    }
}

// The counts sit where plural forms change. In Russian 21 and 101 take the form of 1 and 22 that
// of 2, but 11, 12, 14 and 111 take the form of 5; in French 0 goes with the singular.
TEST(AppStrings, CompressButtonPlurals) {
    const struct {
        const char* code;
        int count;
        const char* text;
    } cases[] = {
        {"en", 0, "Compress 0 images"},
        {"en", 1, "Compress 1 image"},
        {"en", 2, "Compress 2 images"},
        {"fr", 0, "Compresser 0 image"},
        {"fr", 1, "Compresser 1 image"},
        {"fr", 2, "Compresser 2 images"},
        {"de", 1, "1 Bild komprimieren"},
        {"de", 5, "5 Bilder komprimieren"},
        {"ru", 0, "Сжать (изображений: 0)"},
        {"ru", 1, "Сжать (изображение: 1)"},
        {"ru", 2, "Сжать (изображения: 2)"},
        {"ru", 4, "Сжать (изображения: 4)"},
        {"ru", 5, "Сжать (изображений: 5)"},
        {"ru", 11, "Сжать (изображений: 11)"},
        {"ru", 12, "Сжать (изображений: 12)"},
        {"ru", 14, "Сжать (изображений: 14)"},
        {"ru", 21, "Сжать (изображение: 21)"},
        {"ru", 22, "Сжать (изображения: 22)"},
        {"ru", 101, "Сжать (изображение: 101)"},
        {"ru", 111, "Сжать (изображений: 111)"},
        {"ru", 112, "Сжать (изображений: 112)"},
        {"pl", 21, "Skompresuj (obraz: 21)"},
        {"pl", 102, "Skompresuj (obrazy: 102)"},
        {"pl", 25, "Skompresuj (obrazów: 25)"},
        {"cs", 22, "Zkomprimovat (obrázky: 22)"},
        {"cs", 1, "Zkomprimovat (obrázek: 1)"},
        {"cs", 113, "Zkomprimovat (obrázků: 113)"},
        {"id", 1, "Kompres 1 gambar"},
        {"id", 5, "Kompres 5 gambar"},
        {"tr", 3, "3 görseli sıkıştır"},
        {"ja", 2, "2 枚を圧縮"},
        {"ko", 2, "2장 압축"},
        {"zh", 1, "压缩 1 张照片"},
    };
    for (const auto& c : cases) EXPECT_EQ(of(c.code).compressButton(c.count), c.text) << c.code;
}

TEST(AppStrings, NumbersInMethods) {
    // Negative savings occur when the output outgrows its input: 1000 bytes becoming 1050 give -50
    // / 1000, or -5. The -999 below is the lowest value percentOf lets through.
    EXPECT_EQ(of("en").savedLine(-5), "saved -5%");
    EXPECT_EQ(of("tr").savedLine(-5), "%-5 tasarruf");
    EXPECT_EQ(of("cs").savedLine(-5), "ušetřeno -5\u00A0%");
    EXPECT_EQ(of("ko").savedLine(40), "40% 절감");
    EXPECT_EQ(of("en").headerSaved(-999), "Total saved: -999%");
    EXPECT_EQ(of("fr").headerSaved(12), "Total économisé : 12\u00A0%");
    EXPECT_EQ(of("en").progressLine(3, 10), "done 3 of 10");
    EXPECT_EQ(of("ja").progressLine(3, 10), "3 / 10 完了");
    EXPECT_EQ(of("en").qualityLabel(80), "JPEG quality: 80");
    EXPECT_EQ(of("en").qualityUsedLine(42), "quality 42");
}

// A number never parts from its "%" at a line break: where a language sets a space between
// them, it is a non-breaking one.
TEST(AppStrings, NoBreakBeforePercent) {
    for (TavrinLocale l : tavrin::kTavrinLocales) {
        const AppStrings& s = appStringsFor(l);
        for (const std::string& text : {s.savedLine(84), s.headerSaved(84)}) {
            // The pattern holds a plain space, so "84 %" matches, while "84%" and a number
            // followed by U+00A0 do not.
            EXPECT_FALSE(std::regex_search(text, std::regex("[0-9] %")))
                << tavrin::localeCode(l) << ": " << text;
        }
    }
    // The loop also accepts a text without any space, so these two pin the non-breaking one.
    EXPECT_EQ(of("de").savedLine(84), "gespart: 84\u00A0%");
    EXPECT_EQ(of("sv").headerSaved(84), "Totalt sparat: 84\u00A0%");
}

TEST(AppStrings, UnknownLanguageFallsBackToEnglish) {
    // Compares addresses, not texts: the fallback must be the very object appStringsEn returns.
    EXPECT_EQ(&appStringsFor(static_cast<TavrinLocale>(99)), &appStringsEn());
}

}  // namespace
}  // namespace pelmora
