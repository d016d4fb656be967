#include "ui/home_view/row_texts.h"

#include <gtest/gtest.h>

namespace pelmora {
namespace {

TEST(RowTexts, SavedPercentRoundsAndClamps) {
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
    EXPECT_EQ(percentOf(-12.5), -999);
    EXPECT_EQ(percentOf(0.125), 13);
}

TEST(RowTexts, StatusLines) {
    const AppStrings& en = appStringsEn();
    EXPECT_EQ(rowStatusText(CompressionOutcome::success("/o/a.jpg", 2048, 1024, 80, false), en),
              "2 KB \u2192 1 KB \u00B7 saved 50% \u00B7 quality 80");
    EXPECT_EQ(rowStatusText(CompressionOutcome::success("/o/a.jpg", 1000, 1500, 10, true), en),
              "1000 B \u2192 1 KB \u00B7 saved -50% \u00B7 quality 10 \u00B7 target not reached");
    EXPECT_EQ(rowStatusText(CompressionOutcome::success("/o/a.jpg", 0, 100, 80, false), en),
              "0 B \u2192 100 B \u00B7 saved 0% \u00B7 quality 80");
    EXPECT_EQ(rowStatusText(CompressionOutcome::failure("missing"), en), "File not found");
    EXPECT_EQ(rowStatusText(CompressionOutcome::failure("unsupported"), en), "Unsupported image");
    EXPECT_EQ(rowStatusText(CompressionOutcome::failure("ImageException: bad"), en), "Failed");
}

}  // namespace
}  // namespace pelmora
