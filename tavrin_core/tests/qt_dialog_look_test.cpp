// Qt's own dialogs in the program's language and theme.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QStringList>

#include "app/qt_translations.h"
#include "ui/dialog_palette.h"
#include "ui/tavrin_theme.h"

namespace tavrin {
namespace {

// Passes the same translator pointer to each call, so every step also checks that the previous
// language is gone. FAIL ends the test at once, which keeps a missing translations package from
// showing up as a string mismatch.
TEST(QtTranslations, FollowTheLanguageAndFallBackToEnglish) {
    if (QLibraryInfo::path(QLibraryInfo::TranslationsPath).isEmpty()) {
        FAIL() << "Qt's translations folder is unknown";
    }
    std::unique_ptr<QTranslator> installed;
    // Translates anew on each call, so the result follows the translator installed at that moment.
    const auto lookIn = [] { return QCoreApplication::translate("QFileDialog", "Look in:"); };
    if (!installQtTranslations(installed, "de")) {
        FAIL() << "qt6-translations-l10n is not installed";
    }
    EXPECT_EQ(lookIn(), QStringLiteral("Suchen in:"));
    ASSERT_TRUE(installQtTranslations(installed, "ru"));
    // Compared with both the German and the English text, to rule out a leftover translator and a
    // fallback without fixing the Russian wording.
    EXPECT_NE(lookIn(), QStringLiteral("Suchen in:"));
    EXPECT_NE(lookIn(), QStringLiteral("Look in:"));
    // Portuguese and Chinese find Qt's files of their main territory.
    for (const char* code : {"pt", "zh", "ja", "ko"}) {
        EXPECT_TRUE(installQtTranslations(installed, code)) << code;
    }
    // No Qt translations for Swedish: Qt's English, nothing of the language before.
    installQtTranslations(installed, "sv");
    // The return value is not checked for Swedish; what counts is that the German or Korean of
    // earlier steps does not remain.
    EXPECT_EQ(lookIn(), QStringLiteral("Look in:"));
    installQtTranslations(installed, "en");
    EXPECT_EQ(lookIn(), QStringLiteral("Look in:"));
}

// Lightness runs from 0 to 255, so the limits leave a wide gap between window and text: below 80
// against above 170 in dark mode, above 200 against below 80 in light mode. Shades may shift with
// the seed colour without breaking the test.
TEST(DialogPalette, IsDarkInDarkModeAndLightInLightMode) {
    const QPalette dark = dialogPalette(TavrinTheme::dark().colorScheme);
    const QPalette light = dialogPalette(TavrinTheme::light().colorScheme);
    EXPECT_LT(dark.color(QPalette::Window).lightness(), 80);
    EXPECT_GT(dark.color(QPalette::WindowText).lightness(), 170);
    EXPECT_GT(light.color(QPalette::Window).lightness(), 200);
    EXPECT_LT(light.color(QPalette::Text).lightness(), 80);
}

}  // namespace
}  // namespace tavrin
