/*
 * Checks that text can be read against its ground in the light and the dark theme. The colour
 * helpers are tested on known pairs first, then the caption pairs the view code declares, then the
 * display lists it builds. For the last step two synthetic runs and a status object feed the
 * chart, live, panel and strip builders, and expectLegible searches each list for what lies under
 * a text. The ratio it demands depends on the font size and weight.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "view/chart_view.h"
#include "view/contrast.h"
#include "view/dashboard_panels.h"
#include "view/live_screen.h"
#include "view/status_display.h"

namespace vt {
namespace {

using view::Colour;
using view::DrawList;
using view::DrawOp;
using view::FontRole;

TEST(Contrast, RatioAndTheLegibleColour) {
    // The ratio is (lighter + 0.05) / (darker + 0.05) on relative luminance, so black and white
    // give 1.05 / 0.05 = 21 and a colour against itself gives 1, the two ends of the range.
    EXPECT_NEAR(view::contrastRatio(view::rgb(0, 0, 0), view::rgb(255, 255, 255)), 21.0, 1e-9);
    EXPECT_NEAR(view::contrastRatio(view::rgb(90, 90, 90), view::rgb(90, 90, 90)), 1.0, 1e-9);
    // The light theme's old active tab: white on #C88992.
    EXPECT_LT(view::contrastRatio(view::rgb(255, 255, 255), view::hexColour("#c88992")), 3.0);
    EXPECT_GT(view::contrastRatio(view::rgb(255, 255, 255), view::hexColour("#767676")), 4.5);
    // A colour that reads already is kept; one that does not is darkened
    // on a light ground and lightened on a dark one.
    Colour green = view::kGoGreen, white = view::rgb(255, 255, 255), dark = view::hexColour("#1a1e22");
    EXPECT_EQ(view::legibleOn(green, dark, 3), green);
    Colour onWhite = view::legibleOn(green, white, 4.5);
    EXPECT_GE(view::contrastRatio(onWhite, white), 4.5);
    EXPECT_LT(view::luminance(onWhite), view::luminance(green));
    Colour red = view::kCoastRedEven;
    Colour onDark = view::legibleOn(red, dark, 3);
    EXPECT_GE(view::contrastRatio(onDark, dark), 3.0);
    EXPECT_GT(view::luminance(onDark), view::luminance(red));
    EXPECT_TRUE(view::largeText(24, 400));
    EXPECT_TRUE(view::largeText(19, 600));
    EXPECT_FALSE(view::largeText(16, 400));
    EXPECT_FALSE(view::largeText(15, 600));
}

double needed(bool large) { return large ? view::kLargeContrast : view::kBodyContrast; }

TEST(Contrast, EveryControlCaptionReadsInBothThemes) {
    for (bool light : {true, false}) {
        for (const view::TextPair& t : view::controlTextPairs(light)) {
            double r = view::contrastRatio(t.text, t.background);
            EXPECT_GE(r, needed(t.large)) << (light ? "light: " : "dark: ") << t.what << " " << std::hex << t.text
                                          << " on " << t.background << std::dec << " is " << r;
        }
    }
}

// Pixel height and weight of each painter font.
bool largeRole(FontRole f) {
    // These sizes are written out by hand, so a font change in the painter has to be repeated
    // here, or its text is held to the wrong limit. There is no default case, which lets a
    // compiler that checks enum switches report a new role.
    switch (f) {
        case FontRole::control: return view::largeText(16, 400);
        case FontRole::value: return view::largeText(19, 600);
        case FontRole::small: return view::largeText(13, 400);
        case FontRole::button: return view::largeText(15, 600);
        case FontRole::title: return view::largeText(20, 650);
        case FontRole::panelFigure: return view::largeText(31, 700);
        case FontRole::panelLabel: return view::largeText(14, 600);
        case FontRole::live64: return view::largeText(64, 750);
        case FontRole::live38: return view::largeText(38, 750);
        case FontRole::live46: return view::largeText(46, 650);
        case FontRole::large82: return view::largeText(82, 750);
        case FontRole::large39: return view::largeText(39, 350);
    }
    // Reached only for a value outside the listed roles, which then gets the body text limit.
    return false;
}

// Checks every text of a display list against each colour painted under
// the middle of its box before it (a gradient by both of its ends), the
// ground being `base` where the list paints nothing under it.
void expectLegible(const DrawList& d, Colour base, const view::Palette& p, const std::string& what) {
    for (std::size_t i = 0; i < d.ops.size(); ++i) {
        const DrawOp& t = d.ops[i];
        if (t.kind != DrawOp::Kind::text || t.text.empty()) continue;
        // The centre point alone decides the ground, so a box that spans two fills is judged by
        // the one under its middle.
        int cx = (t.r.L + t.r.R) / 2, cy = (t.r.T + t.r.B) / 2;
        std::vector<Colour> under{base};
        // Later operations paint over earlier ones, so the walk goes back from the text and stops
        // at the first area that covers the centre. The condition compares before it decrements:
        // for i = 3 it visits 2, 1, 0, and for i = 0 the body is skipped and base stays as the
        // ground.
        for (std::size_t j = i; j-- > 0;) {
            const DrawOp& o = d.ops[j];
            bool paints = o.kind == DrawOp::Kind::fill || o.kind == DrawOp::Kind::roundRect ||
                          o.kind == DrawOp::Kind::gradientCard || o.kind == DrawOp::Kind::surface;
            // Thin strips (accent bars, separators) are decoration, not ground.
            if (!paints || !o.r.contains(cx, cy) || o.r.width() < 8 || o.r.height() < 8) continue;
            under.clear();
            if (o.kind == DrawOp::Kind::gradientCard) {
                under = {o.color, o.color2};
            } else if (o.kind == DrawOp::Kind::surface) {
                // A surface counts as four tones, its plain colour and three blends with the
                // palette's text and background colours, and the text has to pass on all of them.
                under = {view::blendColor(o.color, p.text, 0.045), view::blendColor(o.color, p.background, 0.12),
                         view::blendColor(o.color, p.text, 0.015), o.color};
            } else {
                under = {o.color};
            }
            break;
        }
        for (Colour u : under) {
            double r = view::contrastRatio(t.color, u);
            EXPECT_GE(r, needed(largeRole(t.font)))
                << what << ": \"" << t.text << "\" " << std::hex << t.color << " on " << u << std::dec << " is " << r;
        }
    }
}

// Builds a parabola with its top at peakRpm, sampled every 50 rpm from 1500 to 6000, which gives
// 91 points over about 9 s. With 150 and 4600 the first point is 150 - (3100 / 60)^2 * 0.05, about
// 16.5 hp, so power stays positive over the whole range.
Json curve(double peakHp, double peakRpm) {
    Json c = Json::array();
    double t = 0;
    for (double rpm = 1500; rpm <= 6000; rpm += 50, t += 0.1) {
        double hp = peakHp - std::pow((rpm - peakRpm) / 60, 2) * 0.05;
        c.push_back(Json{{"rpm", rpm}, {"hp", hp}, {"nm", hp * 7023.5 / rpm}, {"wheel_hp", hp * 0.9}, {"t", t}});
    }
    return c;
}

vt::Run runOf(int id, const char* label, Json c) {
    vt::Run r;
    r.fields = Json{{"id", id},
                    {"vehicle_id", 4},
                    {"label", label},
                    {"demo", false},
                    {"created", "2026-05-01 10:00"},
                    {"profile", Json{{"name", "Golf"}}},
                    {"result", Json{{"curve", std::move(c)}, {"peak_hp", 150.0}, {"peak_nm", 320.0},
                                    {"coverage", 96.0}, {"coast_coverage", 80.0}}}};
    return r;
}

TEST(Contrast, EveryPaintedTextReadsInBothThemes) {
    vt::Run stock = runOf(3, "BASE", curve(120, 4200)), mod = runOf(5, "MOD", curve(150, 4600));
    // The view inputs hold pointers to these curves, the runs and the status, so they are declared
    // outside the loops and outlive each build call.
    Curve cs = curveFromJson(get(stock.result(), "curve")), cm = curveFromJson(get(mod.result(), "curve"));
    Json good{{"t", 100.0}, {"v", 25.0}, {"valid", true}, {"fix", 3}, {"sv", 12}, {"sacc", 0.1}, {"source", "UBX"}};
    Json status{{"state", "online"}, {"hz", 25.0}, {"latest", good}, {"rpm", 3100.0}, {"capture", "recording"}};
    for (bool light : {true, false}) {
        view::Palette p = view::palette(light);
        std::string theme = light ? "light" : "dark";
        std::vector<view::Overlay> overlays{{},
                                            {"WYBIEG", "12 s", view::kCoastRedEven},
                                            {"WYBIEG", "11 s", view::kCoastRedOdd},
                                            {"GO!", "", view::kGoGreen},
                                            {"3", "", p.text}};
        for (const view::Overlay& o : overlays) {
            view::ChartView v;
            v.cursorInside = true;
            v.cursorX = 500;
            view::ChartInput in;
            in.rect = {260, 156, 857, 646};
            in.displayed = &cm;
            in.reference = &cs;
            in.current = &mod;
            in.referenceRun = &stock;
            in.overlay = o;
            in.colors = p;
            expectLegible(view::buildChart(in, v), p.card, p, theme + " chart " + o.text);

            view::LiveInput li;
            li.status = &status;
            li.overlay = o;
            li.gaugeSpeed = 90;
            li.gaugeRpm = 3100;
            li.colors = p;
            expectLegible(view::buildLive(li), p.background, p, theme + " live " + o.text);
        }
        // The panels are built once without a reference run and once with one, so the texts of
        // both layouts are checked.
        for (const vt::Run* ref : std::vector<const vt::Run*>{nullptr, &stock}) {
            view::PanelInput pi;
            pi.infoStrip = {260, 86, 857, 148};
            pi.metrics = {865, 86, 1090, 702};
            pi.current = &mod;
            pi.reference = ref;
            pi.displayed = &cm;
            pi.status = &status;
            pi.weatherTitle = "POGODA / MET Norway • 21.12 14:05 • aktualne dane";
            pi.weatherValues = "Temperatura 21.0 °C | Ciśnienie 1013 hPa (MSL) | Wiatr 3.0 m/s";
            pi.autoWeather = true;
            pi.colors = p;
            expectLegible(view::buildPanels(pi), p.background, p, theme + " panels");
        }
        view::StripInput si;
        si.status = &status;
        si.current = &mod;
        si.weatherTitle = "POGODA / MET Norway • aktualne";
        si.lastMessage = "Pomiar zakończony.";
        si.colors = p;
        expectLegible(view::buildStatusStrip(si), p.card, p, theme + " status strip");
        // The strip input points at status, so this change reaches the second build without
        // filling si again. It has to be undone afterwards, because the same object serves the
        // next theme, whose live view and panels would otherwise be built as offline.
        status["state"] = "offline";
        expectLegible(view::buildStatusStrip(si), p.card, p, theme + " status strip offline");
        status["state"] = "online";
    }
}

}  // namespace
}  // namespace vt
