/*
 * Checks the texts of a file's row: the percentage saved, the sizes with their units, and the
 * messages for failed files. Outcomes are built by hand and turned into text with the strings of a
 * given language, so no compression runs. English, German and Russian are compared in full, and
 * the remaining languages by the start of the line.
 */
#include "ui/home_view/row_texts.h"

#include <gtest/gtest.h>

namespace pelmora {
namespace {

TEST(RowTexts, SavedPercentRoundsAndClamps) {
    // An empty input gives 0 instead of a division by zero, and 100 to 10000 bytes, which is
    // -9900%, stops at -999. Halves go away from zero: 1000 to 995 saves 0.5% and shows 1.
    const struct {
        int64_t in, out;
        int percent;
    } cases[] = {
        {1000, 400, 60}, {1000, 1500, -50}, {100, 10000, -999}, {0, 0, 0},
        {0, 500, 0},     {1000, 995, 1},    {1000, 1005, -1},   {1000, 0, 100},
        {200, 199, 1},   {200, 201, -1},  // exact halves away from zero
    };
    for (const auto& c : cases)
        EXPECT_EQ(savedPercent(c.in, c.out), c.percent) << c.in << ">" << c.out;
    // The argument is a fraction, not a percentage: -12.5 means -1250% and is clamped, and 0.125
    // means 12.5% and rounds to 13.
    EXPECT_EQ(percentOf(-12.5), -999);
    EXPECT_EQ(percentOf(0.125), 13);
}

TEST(RowTexts, StatusLines) {
    const AppStrings& en = appStringsEn();
    EXPECT_EQ(rowStatusText(CompressionOutcome::success("/o/a.jpg", 2048, 1024, 80, false), en),
              "2\u00A0KB \u2192 1\u00A0KB \u00B7 saved 50% \u00B7 quality 80");
    // 1000 is under 1024 and stays in bytes, while 1500 / 1024 = 1.46 shows as 1 because KB has no
    // decimals.
    EXPECT_EQ(rowStatusText(CompressionOutcome::success("/o/a.jpg", 1000, 1500, 10, true), en),
              "1000\u00A0B \u2192 1\u00A0KB \u00B7 saved -50% \u00B7 quality 10 \u00B7 target not "
              "reached");
    EXPECT_EQ(rowStatusText(CompressionOutcome::success("/o/a.jpg", 0, 100, 80, false), en),
              "0\u00A0B \u2192 100\u00A0B \u00B7 saved 0% \u00B7 quality 80");
    EXPECT_EQ(rowStatusText(CompressionOutcome::failure("missing"), en), "File not found");
    EXPECT_EQ(rowStatusText(CompressionOutcome::failure("unsupported"), en), "Unsupported image");
    // An error text other than the two codes above gets the general message, without its details.
    EXPECT_EQ(rowStatusText(CompressionOutcome::failure("ImageException: bad"), en), "Failed");
}

// The rows spell the units as the unit switch does and the tenths as the language does, in every
// language.
TEST(RowTexts, UnitsAsTheSwitchSpellsThem) {
    const auto row = CompressionOutcome::success("/o/a.jpg", 3 * 1048576, 2048, 80, false);
    for (tavrin::TavrinLocale l : tavrin::kTavrinLocales) {
        const AppStrings& s = appStringsFor(l);
        const std::string text = rowStatusText(row, s);
        // rfind at position 0 tests for a prefix, since the words after the sizes differ by
        // language. MB keeps its tenth even when it is zero.
        EXPECT_EQ(text.rfind("3" + s.decimalSeparator() + "0\u00A0" + s.unitMb() +
                                 " \u2192 2\u00A0" + s.unitKb() + " ",
                             0),
                  0u)
            << tavrin::localeCode(l) << ": " << text;
    }
    // 1.1 MB to 512 KB.
    const auto smaller = CompressionOutcome::success("/o/a.jpg", 1153434, 524288, 80, false);
    // 1153434 / 1048576 is 1.1, and 1 - 524288 / 1153434 = 0.545 gives 55%.
    EXPECT_EQ(rowStatusText(smaller, appStringsDe()),
              "1,1\u00A0MB \u2192 512\u00A0KB \u00B7 gespart: 55\u00A0% \u00B7 Qualität 80");
    EXPECT_EQ(rowStatusText(smaller, appStringsEn()),
              "1.1\u00A0MB \u2192 512\u00A0KB \u00B7 saved 55% \u00B7 quality 80");
    EXPECT_EQ(rowStatusText(CompressionOutcome::success("/o/a.jpg", 1000, 1500, 10, true),
                            appStringsRu()),
              "1000\u00A0Б \u2192 1\u00A0КБ \u00B7 сжато на -50% \u00B7 качество 10 \u00B7 цель не "
              "достигнута");
}

}  // namespace
}  // namespace pelmora
