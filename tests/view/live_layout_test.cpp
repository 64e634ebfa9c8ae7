// The live screen at the client sizes the window can have: read from the
// driver's seat, so maximised each dial and each figure is at least a third
// of the client height; at every size nothing overlaps, nothing leaves the
// card, every text fits its box in its face, and no wide empty band is left
// between the dials, the bar and the state line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "view/layout_pages.h"
#include "view/live_layout.h"
#include "view/page_layout.h"
#include "view/live_screen.h"
#include "view/text_width.h"

namespace vt::view {
namespace {

struct Client {
    int W, H;
};
// The smallest window, 1100 x 740, a 1280 x 800 screen, maximised on
// 1920 x 1080 (without and with a taskbar), on 2880 x 1800 at 192 DPI, and a
// 2560 x 1440 screen.
constexpr Client kClients[] = {{1032, 608}, {1092, 713}, {1272, 773}, {1920, 1017},
                               {1920, 1040}, {1440, 881}, {2560, 1377}};

bool overlap(const IRect& a, const IRect& b) { return a.L < b.R && b.L < a.R && a.T < b.B && b.T < a.B; }
bool inside(const IRect& in, const IRect& out) { return in.L >= out.L && in.T >= out.T && in.R <= out.R && in.B <= out.B; }
std::string where(Client c, bool coasting) {
    return std::to_string(c.W) + "x" + std::to_string(c.H) + (coasting ? " coasting" : "");
}

Json sample(double kmh) {
    return Json{{"t", 100.0}, {"v", kmh / 3.6}, {"valid", true}, {"fix", 3}, {"sv", 12}, {"sacc", 0.1}, {"source", "UBX"}};
}

// The widest figures a pull shows, on the screen of each phase.
DrawList picture(Client c, bool coasting) {
    static const Json recording{{"state", "online"}, {"latest", sample(188)}, {"rpm", 5888.0}, {"capture", "recording"}};
    static const Json coast{{"state", "online"}, {"latest", sample(188)}, {"capture", "coasting"}};
    LiveInput in;
    in.W = c.W;
    in.H = c.H;
    in.status = coasting ? &coast : &recording;
    if (coasting) in.overlay = {"WYBIEG", "12 s", kCoastRedEven};
    in.gaugeSpeed = 188;
    in.gaugeRpm = 5888;
    return buildLive(in);
}

TEST(LiveLayout, MaximisedEachDialAndEachFigureIsAThirdOfTheHeight) {
    for (Client c : {Client{1920, 1040}, Client{1440, 881}, Client{1920, 1017}, Client{2560, 1377}})
        for (bool coasting : {false, true}) {
            LiveLayout lay = liveLayout(c.W, c.H, coasting);
            SCOPED_TRACE(where(c, coasting));
            ASSERT_EQ(lay.dials.size(), coasting ? 1u : 2u);
            for (const LiveDial& d : lay.dials) {
                EXPECT_GE(2 * d.radius, c.H / 3.0) << "the dial";
                EXPECT_GE(d.unit.B - d.value.T, c.H / 3.0) << "its figure, digits over unit";
                // The digits themselves take most of the figure: even the
                // four of the RPM in a face of a ninth of the height.
                EXPECT_GE(64 * d.valueScale, c.H / 9.0);
            }
        }
}

TEST(LiveLayout, NothingOverlapsOrLeavesTheCardAndNoEmptyBandIsLeft) {
    for (Client c : kClients)
        for (bool coasting : {false, true}) {
            LiveLayout lay = liveLayout(c.W, c.H, coasting);
            SCOPED_TRACE(where(c, coasting));
            EXPECT_TRUE(inside(lay.card, {0, 80, c.W, c.H - 32})) << "between the header and the status bar";
            std::vector<IRect> parts{lay.title, lay.state, lay.hint};
            if (!coasting) parts.push_back(lay.bar);
            for (const LiveDial& d : lay.dials) parts.push_back(d.box);
            for (std::size_t i = 0; i < parts.size(); ++i) {
                EXPECT_TRUE(inside(parts[i], lay.card)) << "part " << i;
                for (std::size_t j = i + 1; j < parts.size(); ++j) EXPECT_FALSE(overlap(parts[i], parts[j])) << i << " and " << j;
            }
            for (const LiveDial& d : lay.dials) {
                std::vector<IRect> in{d.value, d.unit};
                in.insert(in.end(), d.labels.begin(), d.labels.end());
                for (std::size_t i = 0; i < in.size(); ++i) {
                    EXPECT_TRUE(inside(in[i], d.box));
                    for (std::size_t j = i + 1; j < in.size(); ++j) EXPECT_FALSE(overlap(in[i], in[j])) << i << " and " << j;
                }
            }
            // The screen's parts from top to bottom leave no band wider than
            // a tenth of the height empty (the old screen left a third).
            std::vector<IRect> column{lay.title, lay.dials[0].box, lay.state, lay.hint};
            if (!coasting) column.insert(column.begin() + 2, lay.bar);
            for (std::size_t i = 1; i < column.size(); ++i)
                EXPECT_LE(column[i].T - column[i - 1].B, std::max(40, c.H / 10)) << "above part " << i;
        }
}

// A tick is a line of width 3k: no point of it, widened, may fall into the
// figure or a label of its dial.
TEST(LiveLayout, TicksStayOutOfTheFigureAndTheLabels) {
    for (Client c : kClients)
        for (bool coasting : {false, true}) {
            LiveLayout lay = liveLayout(c.W, c.H, coasting);
            DrawList d = picture(c, coasting);
            SCOPED_TRACE(where(c, coasting));
            int ticks = 0;
            for (const DrawOp& op : d.ops) {
                if (op.kind != DrawOp::Kind::line) continue;
                ++ticks;
                for (const LiveDial& g : lay.dials) {
                    std::vector<IRect> keep{g.value, g.unit};
                    keep.insert(keep.end(), g.labels.begin(), g.labels.end());
                    for (int s = 0; s <= 10; ++s) {
                        double x = op.pts[0].x + (op.pts[1].x - op.pts[0].x) * s / 10;
                        double y = op.pts[0].y + (op.pts[1].y - op.pts[0].y) * s / 10;
                        double w = op.width / 2;
                        IRect dot{static_cast<int>(std::floor(x - w)), static_cast<int>(std::floor(y - w)),
                                  static_cast<int>(std::ceil(x + w)), static_cast<int>(std::ceil(y + w))};
                        for (const IRect& k : keep) ASSERT_FALSE(overlap(dot, k)) << "tick at " << x << "," << y;
                    }
                }
            }
            EXPECT_EQ(ticks, 48 * static_cast<int>(lay.dials.size()));
        }
}

// Over the live screen the header keeps "Pomoc" and "Motyw"; the way back
// to the chart stands beside them, not over them, and above the card.
TEST(LiveLayout, TheWayBackBesideTheHeaderButtons) {
    for (Client c : kClients) {
        PageLayout header = headerLayout(c.W, c.H);
        Placement run = runPlacement(c.W, c.H);
        auto back = std::find_if(run.begin(), run.end(), [](const auto& p) { return p.first == Ctl::BackToChart; });
        ASSERT_NE(back, run.end());
        IRect b{back->second.x, back->second.y, back->second.x + back->second.w, back->second.y + back->second.h};
        SCOPED_TRACE(where(c, false));
        for (Ctl id : {Ctl::Help, Ctl::ThemeSwitch}) {
            PagePlace p = placeOf(header, id);
            EXPECT_FALSE(overlap(b, {p.x, p.y, p.x + p.w, p.y + p.h})) << "control " << number(id);
        }
        EXPECT_LE(b.B, liveLayout(c.W, c.H, false).card.T);
        EXPECT_GE(b.L, 0);
    }
}

TextFont textFontOf(FontRole f) {
    switch (f) {
        case FontRole::small: return TextFont::Small;
        case FontRole::button: return TextFont::Button;
        case FontRole::panelLabel: return TextFont::PanelLabel;
        case FontRole::live64: return TextFont::Live64;
        case FontRole::live46: return TextFont::Live46;
        default: return TextFont::Control;
    }
}

TEST(LiveLayout, EveryTextFitsItsBoxInItsFace) {
    for (Client c : kClients)
        for (bool coasting : {false, true}) {
            DrawList d = picture(c, coasting);
            SCOPED_TRACE(where(c, coasting));
            int texts = 0;
            for (const DrawOp* t : d.texts()) {
                TextFont f = textFontOf(t->font);
                ASSERT_NE(f, TextFont::Control) << t->text << ": a face the live screen does not use";
                ++texts;
                EXPECT_LE(textWidth(t->text, f) * t->fontScale, t->r.width()) << t->text;
                // A line is about 1.34 em high; the box must hold it whole.
                EXPECT_LE(fontSpec(f).height * 1.3 * t->fontScale, t->r.height() + 1) << t->text;
            }
            // Title, state, hint, and per dial its five labels, digits and unit.
            EXPECT_EQ(texts, 3 + 7 * (coasting ? 1 : 2));
        }
}

}  // namespace
}  // namespace vt::view
