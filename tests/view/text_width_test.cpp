#include <gtest/gtest.h>

#include <string>

#include "view/text_width.h"

namespace vt::view {
namespace {

TEST(TextWidth, GrowsWithTheTextTheFontAndTheWeight) {
    EXPECT_EQ(textWidth("", TextFont::Control), 0);
    // Wide letters take more than narrow ones, capitals more than small.
    EXPECT_GT(textWidth("mmmm", TextFont::Control), textWidth("iiii", TextFont::Control) * 3);
    EXPECT_GT(textWidth("OKNO", TextFont::Control), textWidth("okno", TextFont::Control));
    // A letter with an accent is as wide as its base letter.
    EXPECT_EQ(textWidth("Żółć", TextFont::Control), textWidth("Zolc", TextFont::Control));
    // A larger or bolder font is wider.
    EXPECT_GT(textWidth("Zapisz", TextFont::Control), textWidth("Zapisz", TextFont::Small));
    EXPECT_GT(textWidth("Zapisz", TextFont::Button), textWidth("Zapisz", TextFont::Small));
    EXPECT_GT(textWidth("Zapisz", TextFont::Title), textWidth("Zapisz", TextFont::Control));
    // Appending never narrows: each letter adds its advance.
    std::string s;
    int last = 0;
    for (const char* c : {"C", "z", "ę", "s", "t", "o", "t", "l", "i", "w", "o", "ś", "ć"}) {
        s += c;
        int w = textWidth(s, TextFont::Control);
        EXPECT_GE(w, last) << s;
        last = w;
    }
    // An unknown or malformed character counts as a full em, never as nothing.
    EXPECT_GE(textWidth("\xE2\x98\x85", TextFont::Control), 16);
    EXPECT_GE(textWidth("\xFF", TextFont::Control), 16);
}

TEST(TextWidth, EllipsisOnlyWhereTheTextDoesNotFit) {
    const std::string t = "Częstotliwość żądana";
    int full = textWidth(t, TextFont::Control);
    struct Case {
        int room;
        const char* expected;
    } cases[] = {
        {full, "Częstotliwość żądana"},
        {full + 40, "Częstotliwość żądana"},
        {textWidth("Częstotliwość…", TextFont::Control), "Częstotliwość…"},
        // A space before the dots is dropped: "Częstotliwość …" reads as a gap.
        {textWidth("Częstotliwość …", TextFont::Control), "Częstotliwość…"},
        {textWidth("C…", TextFont::Control), "C…"},
        {textWidth("…", TextFont::Control), "…"},
        {textWidth("…", TextFont::Control) - 1, ""},
        {0, ""},
    };
    for (const Case& c : cases) {
        std::string got = fitWithEllipsis(t, TextFont::Control, c.room);
        EXPECT_EQ(got, c.expected) << c.room;
        EXPECT_LE(textWidth(got, TextFont::Control), c.room) << c.room;
    }
    // Whole characters only: a two-byte letter is never split.
    EXPECT_EQ(fitWithEllipsis("Łódź", TextFont::Control, textWidth("Ł…", TextFont::Control)), "Ł…");
}

}  // namespace
}  // namespace vt::view
