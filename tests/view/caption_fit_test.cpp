// The fit decision of captions: which are cut with "…" and given their whole
// text as a tooltip, over labels, check boxes and painted titles, with the
// texts the program sets at run time.
#include <gtest/gtest.h>

#include "view/caption_fit.h"
#include "view/text_width.h"

namespace vt::view {
namespace {

TEST(CaptionFit, LabelsOfOneLineAreCutAndTallerOnesWrap) {
    struct Case {
        int text, line, w, h;
        bool oneLine, cut;
    } cases[] = {
        {120, 19, 120, 24, true, false},   // exactly fits
        {121, 19, 120, 24, true, true},    // one pixel over: cut, tooltip
        {300, 19, 120, 37, true, true},    // not quite two lines high: still one line
        {300, 19, 120, 38, false, false},  // two lines: the system wraps it
        {300, 38, 240, 48, true, true},    // at 192 DPI the line is twice as high
        {0, 19, 0, 24, true, false},       // no text never needs a tooltip
    };
    for (const Case& c : cases) {
        CaptionFit f = fitLabel(c.text, c.line, c.w, c.h);
        EXPECT_EQ(f.oneLine, c.oneLine) << c.text << " in " << c.w << "x" << c.h;
        EXPECT_EQ(f.cut, c.cut) << c.text << " in " << c.w << "x" << c.h;
    }
}

// Texts set while the program runs (the receiver's and the weather's
// state, status lines) in rooms of the window's labels: what is cut shows
// its beginning with "…" and is no wider than its room; what fits is shown
// whole and needs no tooltip.
TEST(CaptionFit, RunTimeTextsInTheirRoom) {
    struct Case {
        const char* text;
        TextFont font;
        int room;
        bool cut;
    } cases[] = {
        {"GNSS COM5 | 25.0 Hz | UBX", TextFont::Control, 400, false},
        {"GNSS COM5 | 25.0 Hz | UBX", TextFont::Control, 120, true},
        {"POGODA / Bright Sky (DWD) • 12:40 • stacja 4 km", TextFont::Small, 180, true},
        {"Pogoda: wyłączona / model offline", TextFont::Control, 600, false},
        {"ZDJĘCIE POJAZDU", TextFont::Small, 114, true},  // the save page's photo box at 1100 x 740
        {"ZDJĘCIE POJAZDU", TextFont::Small, 200, false},
    };
    for (const Case& c : cases) {
        ShownCaption s = shownCaption(c.text, c.font, c.room);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(s.cut, c.cut);
        EXPECT_LE(textWidth(s.text, c.font), c.room);
        if (c.cut) {
            ASSERT_GE(s.text.size(), 4u);
            EXPECT_EQ(s.text.substr(s.text.size() - 3), "…");
            EXPECT_EQ(std::string(c.text).rfind(s.text.substr(0, s.text.size() - 3), 0), 0u) << "its beginning";
        } else {
            EXPECT_EQ(s.text, c.text);
        }
    }
}

}  // namespace
}  // namespace vt::view
