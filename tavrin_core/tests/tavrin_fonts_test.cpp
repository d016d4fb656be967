/*
 * Checks that the installed fonts can draw what the frame shows. The first test gathers the texts
 * of each language and looks for characters its font family lacks. The second looks up icon names,
 * checks that the icon font has a glyph for each, and compares the code points with the font's own
 * stylesheet where that is installed.
 */
#include "ui/tavrin_fonts.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QRegularExpression>

#include "app/tavrin_control_strings.h"
#include "app/tavrin_shell_strings.h"
#include "ui/tavrin_icons.h"

namespace tavrin {
namespace {

// The family the frame draws a language in (see TavrinFrame::fontFamily).
QString familyFor(TavrinLocale locale) {
    // Chinese, Japanese and Korean share many code points whose usual shapes differ by region, so
    // each needs its own family; the other languages share one.
    switch (locale) {
        case TavrinLocale::zh:
            return "Noto Sans CJK SC";
        case TavrinLocale::ja:
            return "Noto Sans CJK JP";
        case TavrinLocale::ko:
            return "Noto Sans CJK KR";
        default:
            return "Roboto";
    }
}

// Characters of `text` that the family has no glyph for.
QString missingGlyphs(const QString& family, const std::string& text) {
    // Qt picks a substitute when a family is not installed, so the result says something about
    // this family only if it is really there. The font test asserts that first.
    const QFontMetrics metrics{QFont(family)};
    QString missing;
    // Works on whole code points, because a character beyond the 16-bit range would otherwise be
    // checked as two halves that no font contains.
    for (const char32_t c : QString::fromStdString(text).toUcs4()) {
        if (c != ' ' && !metrics.inFontUcs4(c)) missing += QString::fromUcs4(&c, 1);
    }
    return missing;
}

TEST(TavrinFontsTest, TheFontsOfEveryLanguageAreInstalledAndCoverItsTexts) {
    // The list names what is missing, so it must be empty. This is an assertion that ends the
    // test, as the glyph checks mean nothing without the fonts.
    ASSERT_TRUE(ensureTavrinFonts().isEmpty()) << ensureTavrinFonts().join(", ").toStdString();
    for (TavrinLocale locale : kTavrinLocales) {
        const TavrinShellStrings& s = tavrinShellStringsFor(locale);
        const TavrinControlStrings& c = tavrinControlStringsFor(locale);
        // All texts are joined into one, since only the set of characters matters. The language's
        // own name is included because it is drawn too.
        const std::string all = s.switchToDark + s.switchToSystem + s.switchToLight +
                                s.interfaceLanguage + s.about + s.freeNotice + s.tagline +
                                s.feedback + c.viewLicenses + c.close + c.showMenu + c.licenses +
                                c.back + std::string(nativeName(locale));
        // Comparing with an empty text instead of testing for emptiness makes a failure print the
        // missing characters.
        EXPECT_EQ(missingGlyphs(familyFor(locale), all).toStdString(), "") << toString(locale);
    }
}

TEST(TavrinFontsTest, IconsAreTheIconFontsOwn) {
    // The name is passed without a length, so the constant has to end in a null character.
    const QFontMetrics metrics{QFont(QString::fromUtf8(kTavrinIconFontFamily.data()))};
    QFile css("/usr/share/fonts-material-design-icons-iconfont/css/material-design-icons.css");
    // A stylesheet that cannot be opened gives an empty text, and the loop then checks only the
    // glyphs.
    const QString sheet = css.open(QIODevice::ReadOnly) ? QString::fromUtf8(css.readAll()) : "";
    for (const char* name : {"add",
                             "add_photo_alternate",
                             "arrow_back",
                             "brightness_auto",
                             "check",
                             "check_circle",
                             "clear_all",
                             "compress",
                             "close",
                             "dark_mode",
                             "delete_outline",
                             "error_outline",
                             "folder_open",
                             "hourglass_empty",
                             "image",
                             "info",
                             "language",
                             "light_mode",
                             "mail_outline",
                             "more_vert",
                             "photo_library",
                             "play_arrow",
                             "remove_circle_outline",
                             "search_off",
                             "tune",
                             "warning_amber"}) {
        const char32_t codePoint = tavrinIconCodePoint(name);
        // Zero stands for an unknown name. Stopping here avoids checking the font for a character
        // that was never found.
        ASSERT_NE(codePoint, 0u) << name;
        EXPECT_TRUE(metrics.inFontUcs4(codePoint)) << name;
        if (sheet.isEmpty()) continue;
        // Finds the rule for one icon and captures the hexadecimal digits of its content. The name
        // must be followed directly by :before, so "check" does not match the rule for
        // "check_circle".
        const QRegularExpression rule(QString("\\.material-icons\\.%1:before\\s*\\{\\s*content:\\s*"
                                              "\"\\\\([0-9a-f]+)\"")
                                          .arg(name));
        const QRegularExpressionMatch match = rule.match(sheet);
        ASSERT_TRUE(match.hasMatch()) << name;
        // The captured digits are read in base 16: "1f" would give 31.
        EXPECT_EQ(match.captured(1).toUInt(nullptr, 16), codePoint) << name;
    }
    EXPECT_EQ(tavrinIconCodePoint("no_such_icon"), 0u);
}

}  // namespace
}  // namespace tavrin
