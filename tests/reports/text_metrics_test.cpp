// The widths the layout measures with, and shortening to a box.
#include <gtest/gtest.h>

#include "reports/text_metrics.h"

namespace {

TEST(TextMetrics, WidthsAreTheFontsAdvances) {
    struct Case {
        const char* text;
        double size;
        bool bold;
        double width;
    } cases[] = {
        // Helvetica: S 667, k 500, o 556, d 556, a 556; Helvetica-Bold: k 556, o 611, d 611.
        {"Skoda", 10, false, 28.35},
        {"Škoda", 10, false, 28.35},  // an accent keeps the base letter's advance
        {"Škoda", 20, true, 2 * (667 + 556 + 611 + 611 + 556) / 100.0},
        {"ďľť", 10, false, (643 + 299 + 317) / 100.0},  // carons set as apostrophes widen the letter
        {"€ … „", 10, false, (556 + 1000 + 278 + 278 + 333) / 100.0},
        {"\xF0\x9F\x9A\x97", 10, false, 5.56},  // an emoji is set as "?", 556
        {"a\x01", 10, false, (556 + 556) / 100.0},
        {"→", 10, false, (333 + 584) / 100.0},  // "->"
        {"", 10, false, 0},
    };
    for (const auto& c : cases) EXPECT_NEAR(vt::textWidth(c.text, c.size, c.bold), c.width, 1e-9) << c.text;
}

TEST(TextMetrics, FitShortensWithAnEllipsis) {
    EXPECT_EQ(vt::fitText("Škoda", 10, false, 28.35), "Škoda");
    std::string cut = vt::fitText("Škoda Octavia", 10, false, 50);
    EXPECT_EQ(cut, "Škoda O…");  // 28.35 + 2.78 + 7.78 + 10 (the mark) = 48.91
    EXPECT_LE(vt::textWidth(cut, 10, false), 50);
    // The cut never ends in a space before the mark, and a box too small
    // for a letter still shows that something was left out.
    EXPECT_EQ(vt::fitText("Ab cdefgh", 10, false, 24), "Ab…");
    EXPECT_EQ(vt::fitText("Octavia", 10, false, 3), "…");
    std::string longName(500, 'W');
    std::string fitted = vt::fitText(longName, 17, true, 300);
    EXPECT_LE(vt::textWidth(fitted, 17, true), 300);
    EXPECT_EQ(fitted.substr(fitted.size() - 3), "…");
}

}  // namespace
