/*
 * Pins the geometry of the main window's pages at chosen client sizes. The layout functions take a
 * width and height and return plain coordinates, so no window is created. Rect holds left, top,
 * right and bottom edges, while Slot holds a position with a width and height, and expected values
 * must be written in the right form. Some tests fix exact numbers; others check relations, such as
 * no overlap, over a range of sizes. The cards from proLayout serve as the frame against which the
 * form and the run page are checked.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

#include "view/layout_pages.h"
#include "view/layout_pro.h"

namespace vt::view {
namespace {

// The widths sit on both sides of the steps at 1200 and 1450. At 1040 the form spans 10 to 266,
// the chart 276 to 797 and the metrics 805 to 1030: a gap of 10, then one of 8. The middle column
// stacks info, chart and buttons with 8 between them.
TEST(ProLayout, ColumnWidthsFollowTheWindowBands) {
    struct Case {
        int W, form, metrics;
    } cases[] = {{1040, 256, 225}, {1199, 256, 225}, {1200, 278, 280}, {1449, 278, 280}, {1450, 290, 290}, {1920, 290, 290}};
    for (const Case& c : cases) {
        ProLayout p = proLayout(c.W, 740);
        EXPECT_EQ(p.form, (Rect{10, 86, c.form + 10, 702})) << c.W;
        EXPECT_EQ(p.chart, (Rect{c.form + 20, 156, c.W - c.metrics - 18, 646})) << c.W;
        EXPECT_EQ(p.metrics, (Rect{c.W - c.metrics - 10, 86, c.W - 10, 702})) << c.W;
        EXPECT_EQ(p.info, (Rect{c.form + 20, 86, c.W - c.metrics - 18, 148})) << c.W;
        EXPECT_EQ(p.buttons, (Rect{c.form + 20, 654, c.W - c.metrics - 18, 702})) << c.W;
    }
}

// 1279 and 1280 are the two sides of the switch from narrow to wide tabs. The narrow ones start at
// 212, 315, 418, 533 and 720, and the last ends at 830; the link label takes what is left between
// the tabs and the buttons at the right. It is tightest at 1280, where the tabs have just grown.
TEST(ProHeader, TabsRunFrom212SevenPixelsApart) {
    ProHeader narrow = proHeader(1279);
    int widths[] = {96, 96, 108, 180, 110};
    int x = 212;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(narrow.tabs[i], (Rect{x, 18, x + widths[i], 63}));
        x += widths[i] + 7;
    }
    EXPECT_EQ(narrow.theme, (Rect{1279 - 85, 18, 1279 - 15, 63}));
    EXPECT_EQ(narrow.help, (Rect{1279 - 161, 18, 1279 - 91, 63}));
    EXPECT_EQ(narrow.gnss.left, narrow.tabs[4].right + 4);
    EXPECT_EQ(narrow.gnss.right, 1279 - 173);
    // The link label keeps room for "GNSS COM5 | 25.0 Hz | UBX" from 1280 on.
    for (int W : {1280, 1366, 1920}) EXPECT_GE(proHeader(W).gnss.width(), 145) << W;
    ProHeader wide = proHeader(1280);
    EXPECT_EQ(wide.tabs[0], (Rect{212, 18, 336, 63}));
    EXPECT_EQ(wide.tabs[4].width(), 132);
    EXPECT_EQ(wide.tabs[4].left, 212 + 124 + 124 + 138 + 196 + 4 * 7);
}

// The heights straddle the steps at 680 and 710. Going from 709 to 710 changes only the row step
// and the field height; the label and button heights stay.
TEST(ProForm, CompactAndRegularRows) {
    struct Case {
        // H is the client height, g the label height, l the step from one label row to the next, m
        // the field height and F the button height.
        int H, g, l, m, F;
    } cases[] = {{679, 18, 46, 24, 29}, {680, 20, 51, 27, 34}, {709, 20, 51, 27, 34}, {710, 20, 55, 30, 34}};
    for (const Case& c : cases) {
        auto f = proForm(1100, c.H);
        EXPECT_EQ(f.at(Ctl::Vehicle).height(), c.m) << c.H;
        EXPECT_EQ(f.at(Ctl::MassLabel).top - f.at(Ctl::VehicleLabel).top, c.l) << c.H;
        EXPECT_EQ(f.at(Ctl::MassLabel).height(), c.g) << c.H;
        EXPECT_EQ(f.at(Ctl::StopCancel).height(), c.F) << c.H;
        EXPECT_EQ(f.at(Ctl::AllCars).height(), c.F) << c.H;
    }
    // W = 1100, H = 740: PR = 266, half = 116, quarter = 114, Y5 = 361, E = 447,
    // E2 = 525, M2 = 580. "Wszystkie auta" takes what "LIVE: wył." leaves.
    auto f = proForm(1100, 740);
    EXPECT_EQ(f.at(Ctl::VehicleLabel), (Rect{22, 126, 148, 146}));
    EXPECT_EQ(f.at(Ctl::Catalog), (Rect{150, 126, 254, 146}));
    EXPECT_EQ(f.at(Ctl::Gear), (Rect{22, 312, 82, 342}));
    EXPECT_EQ(f.at(Ctl::Drive), (Rect{90, 312, 254, 342}));
    // Paired controls fill the 232 units from 22 to 254: here 114 + 4 + 114, and in the row of the
    // run name 125 + 5 + 102.
    EXPECT_EQ(f.at(Ctl::Stock), (Rect{22, 367, 136, 397}));
    EXPECT_EQ(f.at(Ctl::Modified), (Rect{140, 367, 254, 397}));
    EXPECT_EQ(f.at(Ctl::ConnectGps), (Rect{22, 401, 254, 435}));
    EXPECT_EQ(f.at(Ctl::Arm), (Rect{22, 440, 254, 482}));
    EXPECT_EQ(f.at(Ctl::StopCancel), (Rect{22, 487, 254, 521}));
    EXPECT_EQ(f.at(Ctl::RunName), (Rect{22, 526, 147, 560}));
    EXPECT_EQ(f.at(Ctl::ToSave), (Rect{152, 526, 254, 560}));
    EXPECT_EQ(f.at(Ctl::Comparison), (Rect{22, 588, 254, 618}));
    EXPECT_EQ(f.at(Ctl::AllCars), (Rect{22, 623, 154, 657}));
    EXPECT_EQ(f.at(Ctl::Live), (Rect{160, 623, 254, 657}));
}

// Guards against a row added or enlarged without room for it, above all at the low heights, where
// the rows are closest to the card's bottom.
TEST(ProForm, NothingOverlapsAndEverythingFitsTheFormCard) {
    for (int W : {1040, 1100, 1366, 1920})
        for (int H : {635, 679, 700, 740, 1000}) {
            ProLayout p = proLayout(W, H);
            auto f = proForm(W, H);
            std::vector<std::pair<Ctl, Rect>> v(f.begin(), f.end());
            for (auto& [id, r] : v) {
                EXPECT_GE(r.left, p.form.left) << id;
                EXPECT_LE(r.right, p.form.right) << id;
                EXPECT_LE(r.bottom, p.form.bottom) << id << " W" << W << " H" << H;
                EXPECT_GT(r.width(), 0) << id;
            }
            // Starting at i + 1 takes each pair once and never compares a control with itself.
            for (std::size_t i = 0; i < v.size(); ++i)
                for (std::size_t j = i + 1; j < v.size(); ++j) {
                    const Rect &a = v[i].second, &b = v[j].second;
                    // The strict comparisons let two controls share an edge: one ending at 397 and
                    // one starting at 397 do not overlap.
                    bool overlap = a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
                    EXPECT_FALSE(overlap) << v[i].first << " and " << v[j].first << " at " << W << "x" << H;
                }
        }
}

// Lets a test look a slot up by control. If a placement names a control twice the later slot wins;
// a missing one makes at() throw, which fails the test.
std::map<Ctl, Slot> asMap(const Placement& p) {
    std::map<Ctl, Slot> m;
    for (auto& [id, s] : p) m[id] = s;
    return m;
}

TEST(PagePlacement, SaveFormEditsAreCappedAt650) {
    // The default window: the rows as they always were, label beside field.
    auto s = asMap(savePlacement(1100, 713));
    // The pitch is measured, not fixed, because the rows close up on low windows. The eight edits
    // and their labels are runs of consecutive ids, so First + 7 is the last row.
    const int pitch = s.at(Ctl::SaveEditFirst + 1).y - s.at(Ctl::SaveEditFirst).y;
    EXPECT_GE(pitch, 40);
    EXPECT_EQ(s.at(Ctl::SaveEditFirst).x, 250);
    EXPECT_EQ(s.at(Ctl::SaveEditFirst).w, 650);
    EXPECT_EQ(s.at(Ctl::SaveEditFirst + 7).y, s.at(Ctl::SaveEditFirst).y + 7 * pitch);
    EXPECT_EQ(s.at(Ctl::SaveLabelFirst + 7).y, s.at(Ctl::SaveEditFirst + 7).y + 6);
    EXPECT_EQ(asMap(savePlacement(1920, 1040)).at(Ctl::SaveEditFirst).w, 650);
    // On the smallest client the rows close up and the buttons stay above the status line.
    auto small = asMap(savePlacement(1032, 608));
    // A pitch of 36 with edits 32 high leaves 4 between rows; the last one runs from 457 to 489.
    EXPECT_EQ(small.at(Ctl::SaveEditFirst + 7), (Slot{250, 205 + 7 * 36, 650, 32}));
    EXPECT_LE(small.at(Ctl::VehiclePhoto).y + small.at(Ctl::VehiclePhoto).h, statusLineSlot(1032, 608).y);
    EXPECT_EQ(asMap(savePlacement(900, 740)).at(Ctl::Assign).w, 615);
}

// The 83 is two margins of 28 and three gaps of 9. At 1100 each button is 1017 / 4 = 254 wide
// after the fraction is dropped, so the fourth ends at 1071, one unit short of the list's right
// edge at 1072.
TEST(PagePlacement, ArchiveButtonRowsShareTheWidth) {
    auto d = asMap(dbPlacement(1100, 740));
    int w = (1100 - 83) / 4;
    EXPECT_EQ(d.at(Ctl::OpenRun), (Slot{28, 615, w, 35}));
    EXPECT_EQ(d.at(Ctl::StockToModified), (Slot{28 + 3 * (w + 9), 615, w, 35}));
    EXPECT_EQ(d.at(Ctl::DeleteSelected), (Slot{28 + 3 * (w + 9), 654, w, 35}));
    EXPECT_EQ(d.at(Ctl::ArchiveList), (Slot{28, 178, 1044, 386}));
}

// The drop-downs get a height of 180 where an edit gets 30, since theirs has to take in the opened
// list.
TEST(PagePlacement, RunPageDropDownsAndStrips) {
    auto r = asMap(runPlacement(1100, 740));
    EXPECT_EQ(r.at(Ctl::Vehicle).h, 180);
    EXPECT_EQ(r.at(Ctl::Comparison).h, 180);
    EXPECT_EQ(r.at(Ctl::Mass).h, 30);
    ProLayout p = proLayout(1100, 740);
    // The two report buttons share the strip, nothing of it left blank.
    int l = (p.buttons.right - p.buttons.left - 15) / 2;
    EXPECT_EQ(r.at(Ctl::Report), (Slot{p.buttons.left + 5, p.buttons.top + 5, l, 38}));
    EXPECT_EQ(r.at(Ctl::Reports), (Slot{p.buttons.left + l + 10, p.buttons.top + 5, l, 38}));
    EXPECT_GE(r.at(Ctl::Reports).x + l, p.buttons.right - 6);
    EXPECT_EQ(r.at(Ctl::ZoomReset), (Slot{p.chart.right - 42, p.chart.top + 7, 36, 25}));
    EXPECT_EQ(r.at(Ctl::BackToChart), (Slot{1100 - 353, 18, 180, 45}));
}

TEST(PagePlacement, GpsFormRowsAlignAndTheWeatherFieldsFollowTheSwitch) {
    for (int W : {1032, 1100, 1440, 1920})
        for (int H : {608, 740, 1017}) {
            auto simple = asMap(gpsPlacement(W, H, false));
            auto adv = asMap(gpsPlacement(W, H, true));
            // The receiver's rows: labels in one column, fields in the next,
            // the buttons beside them, each row on one line.
            for (auto [label, field, button] : {std::tuple{Ctl::PortLabel, Ctl::Port, Ctl::RefreshPorts},
                                                std::tuple{Ctl::BaudLabel, Ctl::Baud, Ctl::ConnectConfigure},
                                                std::tuple{Ctl::RateLabel, Ctl::Rate, Ctl::ConnectPlain}}) {
                EXPECT_EQ(simple.at(label).x, 28);
                EXPECT_EQ(simple.at(field).x, simple.at(Ctl::Port).x);
                EXPECT_EQ(simple.at(button).x, simple.at(Ctl::RefreshPorts).x);
                EXPECT_EQ(simple.at(field).y, simple.at(button).y) << W << "x" << H;
                // The label starts lower than its field and ends above the button's bottom, so its
                // text sits within the row and not at its top edge.
                EXPECT_GT(simple.at(label).y, simple.at(field).y);
                EXPECT_LT(simple.at(label).y + simple.at(label).h, simple.at(button).y + simple.at(button).h);
            }
            // The weather's fields: below the switch in the simple mode, in
            // the model's grid (after its rows) in the advanced one; each
            // field right beside its label.
            Slot sw = simple.at(Ctl::Advanced);
            // Labels and fields are two runs of ids with the same numbering, and 4 to 6 are the
            // weather's three.
            for (int i = 4; i <= 6; ++i) {
                Slot l = simple.at(Ctl::AdvancedLabelFirst + i), e = simple.at(Ctl::Cda + i);
                EXPECT_GE(e.y, sw.y + sw.h) << W << "x" << H;
                EXPECT_EQ(e.x, l.x + l.w + 8);
                EXPECT_GT(adv.at(Ctl::Cda + i).y, adv.at(Ctl::StartRpm).y);
                // The label width comes from the simple placement, so this also requires the
                // labels to be equally wide in both modes.
                EXPECT_EQ(adv.at(Ctl::Cda + i).x, adv.at(Ctl::AdvancedLabelFirst + i).x + l.w + 8);
            }
            // Only the weather's three of the model's fields without the advanced mode.
            EXPECT_FALSE(simple.contains(Ctl::Cda));
            EXPECT_TRUE(adv.contains(Ctl::Cda));
        }
    // Three columns of the model's fields where the form is wide, two where it is not.
    auto wide = asMap(gpsPlacement(1920, 1017, true)), narrow = asMap(gpsPlacement(1100, 740, true));
    // The fields run down a column before the next one starts. In the wide form the break falls
    // between fields 2 and 3; in the narrow one field 3 is still in the first column.
    EXPECT_EQ(wide.at(Ctl::Cda + 3).x, wide.at(Ctl::Cda + 4).x);
    EXPECT_NE(wide.at(Ctl::Cda + 2).x, wide.at(Ctl::Cda + 3).x);
    EXPECT_EQ(narrow.at(Ctl::Cda + 3).x, narrow.at(Ctl::Cda).x);
    // Under the receiver's fields: the first column of the grid shares their left edge.
    EXPECT_EQ(narrow.at(Ctl::Cda).x, narrow.at(Ctl::Port).x);
    EXPECT_EQ(narrow.at(Ctl::Cda + 4), (Slot{576, 438, 84, 31}));
}

// Without a line height the inset is 3 at the sides and 4 at top and bottom. With one, the edit is
// as high as the line but at most the card less its border: a line of 30 in a card of 24 gets 22.
TEST(PlaceRules, EditInsetAndComboHeights) {
    EXPECT_EQ(editInset({250, 205, 650, 34}), (Slot{253, 209, 644, 26})) << "multi-line: the card's inside";
    // Single-line: the line's height, its middle at the card's middle (to
    // the half unit), inside the card's border on a low card.
    for (auto [card, line] : {std::pair{Slot{250, 205, 650, 34}, 20}, {Slot{22, 100, 240, 30}, 21},
                              {Slot{22, 100, 240, 24}, 21}, {Slot{22, 100, 240, 24}, 30}}) {
        Slot e = editInset(card, line);
        EXPECT_EQ(e.h, std::min(line, card.h - 2));
        // Twice the middles are compared, so no half is lost. A line of 21 in a card of 30 cannot
        // be centred exactly, and the difference of 1 is accepted.
        EXPECT_LE(std::abs((2 * e.y + e.h) - (2 * card.y + card.h)), 1) << card.h << " " << line;
        EXPECT_GE(e.y, card.y + 1);
        EXPECT_LE(e.y + e.h, card.y + card.h - 1);
        EXPECT_EQ(e.x, card.x + 3);
        EXPECT_EQ(e.w, card.w - 6);
    }
    EXPECT_EQ(statusLineSlot(1100, 740), (Slot{20, 714, 1060, 22}));
    EXPECT_EQ(liveCancelSlot(1100, 740), (Slot{940, 654, 140, 38}));
}

}  // namespace
}  // namespace vt::view
