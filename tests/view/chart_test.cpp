#include <gtest/gtest.h>

#include <cmath>
#include <list>

#include "reports/layout.h"
#include "view/chart_view.h"

namespace vt {
namespace {

using view::ChartInput;
using view::ChartView;
using view::DrawOp;
using view::IRect;

// A curve on a 50 RPM grid, 0.1 s apart, power rising to a peak at peakRpm.
Json gridCurve(double from, double to, double peakHp, double peakRpm, double gain = 1) {
    // Both ends are included: 1500 to 4500 gives 61 points with t from 0 to 6 s.
    Json c = Json::array();
    double t = 0;
    for (double rpm = from; rpm <= to + 1e-9; rpm += 50, t += 0.1) {
        // Power falls with the square of the distance from the peak: 600 RPM away it is 10² × 0.05
        // = 5 below peakHp. gain scales the whole curve, so two runs can share a shape. Torque is
        // derived from power and rpm, 120 at 4000 giving about 210.7 Nm.
        double hp = gain * (peakHp - std::pow((rpm - peakRpm) / 60, 2) * 0.05);
        double nm = hp * 7023.5 / rpm;
        c.push_back(Json{{"rpm", rpm}, {"hp", hp}, {"nm", nm}, {"wheel_hp", hp * 0.9}, {"t", t}, {"kmh", rpm / 40}});
    }
    return c;
}

// The curve is nested under result, where curveOf() looks for it. Runs share vehicle 4 unless a
// test passes another.
Run runOf(int id, const char* label, Json curve, int vehicle = 4) {
    Run r;
    r.fields = Json{{"id", id},           {"vehicle_id", vehicle}, {"label", label}, {"demo", false},
                    {"profile", Json{{"name", "Golf"}}}, {"result", Json{{"curve", std::move(curve)}}}};
    return r;
}

// The typed curve of a run, kept for the test's duration.
const Curve* curveOf(const vt::Run& r) {
    // A list keeps its elements in place as it grows, so pointers handed out earlier stay valid; a
    // vector could move them.
    static std::list<Curve> keep;
    keep.push_back(curveFromJson(get(r.result(), "curve")));
    return &keep.back();
}

// The pointers refer into d.ops, so they must be fetched again after the draw list is replaced.
std::vector<const DrawOp*> ofKind(const view::DrawList& d, DrawOp::Kind k) {
    std::vector<const DrawOp*> out;
    for (const DrawOp& op : d.ops)
        if (op.kind == k) out.push_back(&op);
    return out;
}

TEST(ChartGeometry, PlotAndTooSmallCharts) {
    // Rectangles are left, top, right, bottom. The plot is inset by 55 px on the left and right,
    // 58 at the top and 66 at the bottom.
    EXPECT_EQ(view::chartPlot({250, 156, 857, 646}), (IRect{305, 214, 802, 580}));
    // The smallest chart is 200 × 120 px; one pixel less in either direction gives no plot, and
    // buildChart() then draws nothing.
    EXPECT_FALSE(view::chartPlot({0, 0, 199, 400}));
    EXPECT_FALSE(view::chartPlot({0, 0, 400, 119}));
    EXPECT_TRUE(view::chartPlot({0, 0, 200, 120}));

    ChartView v;
    Curve c = curveFromJson(gridCurve(1500, 4500, 150, 4000));
    ChartInput in;
    in.rect = {0, 0, 199, 500};
    in.displayed = &c;
    EXPECT_TRUE(view::buildChart(in, v).ops.empty());
}

TEST(ChartGeometry, ZoomRange) {
    // Arguments are zoom level, full range and centre. Each level divides the span by 1.45 until
    // the floor is reached, so level 1 shows about 2069 RPM.
    auto [a, b] = view::zoomRange(1, 1500, 4500, 3000);
    EXPECT_NEAR(b - a, 3000 / 1.45, 1e-9);
    EXPECT_EQ(std::lround(b - a), 2069);
    auto [c, d] = view::zoomRange(5, 1500, 4500, 3000);
    EXPECT_DOUBLE_EQ(d - c, 500) << "the 500 RPM floor, not 3000 / 1.45^5 = 468";
    EXPECT_DOUBLE_EQ(c, 2750);
    auto [e, f] = view::zoomRange(0, 1500, 4500, 2000);
    EXPECT_EQ(e, 1500);
    EXPECT_EQ(f, 4500);
    // The window stays inside the range whatever the centre.
    auto [g, h] = view::zoomRange(2, 1500, 4500, 1000);
    // Level 2 spans about 1427 RPM, so a centre of 1000 would start the window near 287; it is
    // moved up to start at 1500.
    EXPECT_DOUBLE_EQ(g, 1500);
    auto [i, j] = view::zoomRange(2, 1500, 4500, 9000);
    EXPECT_DOUBLE_EQ(j, 4500);
    // A range no wider than the floor is never zoomed.
    auto [k, l] = view::zoomRange(3, 2000, 2500, 2200);
    EXPECT_EQ(k, 2000);
    EXPECT_EQ(l, 2500);
}

TEST(ChartGeometry, ZoomAnchorKeepsTheRpmUnderTheCursor) {
    // chartZoomAnchor() takes the old and new level, the range, the old centre and the cursor's
    // place as a fraction of the plot width, and returns the new centre.
    double lo = 1500, hi = 4500;
    // Left edge: the left end stays.
    double c = view::chartZoomAnchor(0, 1, lo, hi, 0, 0.0);
    EXPECT_DOUBLE_EQ(view::zoomRange(1, lo, hi, c).first, lo);
    // Anywhere: the RPM under the cursor is under it after the step.
    for (double f : {0.1, 0.33, 0.5, 0.8}) {
        // With centre 2600 the windows at both levels fit inside the range for all four fractions.
        // At f = 0.1 the cursor is over about 1772 RPM, and level 2 has to start near 1630 to keep
        // it there. A window stopped by a range end could not hold the RPM in place.
        auto [v0, v1] = view::zoomRange(1, lo, hi, 2600);
        double under = v0 + (v1 - v0) * f;
        double nc = view::chartZoomAnchor(1, 2, lo, hi, 2600, f);
        auto [w0, w1] = view::zoomRange(2, lo, hi, nc);
        EXPECT_NEAR(w0 + (w1 - w0) * f, under, 1e-6) << f;
    }
    // Out of range fractions are clamped; the centre stays inside.
    double far = view::chartZoomAnchor(0, 3, lo, hi, 0, 7);
    // A fraction of 7 acts as 1, so the right end stays at 4500 and the centre comes to about
    // 4008.
    auto [x0, x1] = view::zoomRange(3, lo, hi, far);
    EXPECT_DOUBLE_EQ(x1, hi);
    EXPECT_NEAR(far, (x0 + x1) / 2, 1e-9);
}

TEST(ChartGeometry, Pan) {
    // Arguments are level, range, centre, pixels dragged and plot width. An unzoomed view or a
    // plot of zero width returns the middle of the range, since neither gives a usable shift.
    EXPECT_EQ(view::chartPan(0, 1500, 4500, 2000, 100, 500), 3000);
    EXPECT_EQ(view::chartPan(2, 1500, 4500, 2000, 100, 0), 3000);
    double s = 3000 / (1.45 * 1.45);
    // Dragging right by a fifth of the plot moves the view left by a fifth of its span.
    EXPECT_NEAR(view::chartPan(2, 1500, 4500, 3000, 100, 500), 3000 - s / 5, 1e-9);
    // However far the drag, the centre stops half a span from the range end, at about 2213 on the
    // left and 3787 on the right.
    EXPECT_NEAR(view::chartPan(2, 1500, 4500, 3000, 100000, 500), 1500 + s / 2, 1e-9);
    EXPECT_NEAR(view::chartPan(2, 1500, 4500, 3000, -100000, 500), 4500 - s / 2, 1e-9);
}

TEST(ChartGeometry, PeakPointTakesTheFirstOfEqualMaxima) {
    Curve c = curveFromJson(Json::array({Json{{"rpm", 2000}, {"hp", 90}}, Json{{"rpm", 2500}, {"hp", 120}},
                                         Json{{"rpm", 3000}, {"hp", 120}}, Json{{"rpm", 3500}, {"hp", 110}}}));
    ASSERT_TRUE(view::peakPoint(c, &CurvePoint::hp));
    EXPECT_EQ(view::peakPoint(c, &CurvePoint::hp)->rpm, 2500);
    // The result points into the curve passed in; an empty curve has no point to give, so callers
    // must test for null.
    EXPECT_EQ(view::peakPoint(Curve{}, &CurvePoint::hp), nullptr);
}

TEST(ChartGeometry, PeakLabelBoxes) {
    IRect plot{100, 100, 700, 400};
    // The arguments are the plot, the point, whether the label is for torque, and the boxes
    // already placed. Labels are 145 × 24 px.
    auto first = view::peakLabelBox(plot, 400, 250, false, {});
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, (IRect{328, 216, 473, 240})) << "power: 72 left, 34 above";
    auto torque = view::peakLabelBox(plot, 400, 250, true, {});
    ASSERT_TRUE(torque);
    EXPECT_EQ(*torque, (IRect{328, 260, 473, 284})) << "torque: 10 below";
    // Near the right edge the label is clamped into the plot.
    auto edge = view::peakLabelBox(plot, 695, 105, false, {});
    // Unclamped, the box would run from 623 to 768 across and start at 71, outside the plot on two
    // sides.
    ASSERT_TRUE(edge);
    EXPECT_EQ(edge->R, 700);
    EXPECT_EQ(edge->T, 100);
    // A second label for the same point keeps 3 px from the first.
    auto second = view::peakLabelBox(plot, 400, 250, false, {*first});
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->L >= first->R + 3 || second->R <= first->L - 3 || second->T >= first->B + 3 ||
                second->B <= first->T - 3);
    // No room at all: no label.
    EXPECT_FALSE(view::peakLabelBox(plot, 400, 250, false, {IRect{0, 0, 800, 500}}));
    // This plot is 144 px wide, one less than a label.
    EXPECT_FALSE(view::peakLabelBox({0, 0, 144, 300}, 50, 50, false, {}));
}

TEST(ChartGeometry, SeriesBreakAtAHole) {
    Json j = Json::array({Json{{"rpm", 2000}, {"hp", 50}, {"t", 0.0}}, Json{{"rpm", 2050}, {"hp", 55}, {"t", 0.1}},
                          Json{{"rpm", 2100}, {"hp", 60}, {"t", 0.2}}, Json{{"rpm", 2300}, {"hp", 70}, {"t", 0.8}},
                          Json{{"rpm", 2350}, {"hp", 72}, {"t", 0.9}}});
    Curve c = curveFromJson(j);
    auto pieces = view::seriesPieces(c, &CurvePoint::hp, {0, 0, 500, 300}, 2000, 2500, 100);
    // The step from 2100 to 2300 covers 200 RPM and 0.6 s, which counts as a hole.
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].size(), 3u);
    EXPECT_EQ(pieces[1].size(), 2u);
    // The point at 2300 RPM and 70 hp lies 300/500 across and 70/100 up, so x = 300 and y = 300 -
    // 210 = 90.
    EXPECT_DOUBLE_EQ(pieces[1][0].x, 300);
    EXPECT_DOUBLE_EQ(pieces[1][0].y, 90);
    // Far apart in RPM but close in time (a fast pull at a low rate) joins.
    c[3].t = 0.5;
    // The 200 RPM step now takes 0.3 s. The next one grows to 0.4 s but covers just 50 RPM, so it
    // does not break the line either.
    EXPECT_EQ(view::seriesPieces(c, &CurvePoint::hp, {0, 0, 500, 300}, 2000, 2500, 100).size(), 1u);
    // A lone point after a hole is not drawn.
    Curve lone = curveFromJson(
        Json::array({Json{{"rpm", 2000}, {"t", 0}}, Json{{"rpm", 2050}, {"t", 0.1}}, Json{{"rpm", 2400}, {"t", 2}}}));
    auto p = view::seriesPieces(lone, &CurvePoint::hp, {0, 0, 500, 300}, 2000, 2500, 100);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].size(), 2u);
}

// The screen and the report of one comparison draw the same curves: every
// vertex at the same place relative to the plot, in both runs.
TEST(ChartPicture, SameCurvesAsTheReport) {
    vt::Run stock = runOf(9, "BASE", gridCurve(1800, 4300, 120, 3900));
    vt::Run mod = runOf(12, "MOD", gridCurve(1800, 4400, 120, 4000, 1.18));
    ChartView v;
    ChartInput in;
    in.rect = {250, 156, 857, 646};
    in.displayed = curveOf(mod);
    in.reference = curveOf(stock);
    in.current = &mod;
    in.referenceRun = &stock;
    auto d = view::buildChart(in, v);

    Json record = mod.record();
    record["report_reference"] = stock.record();
    auto page = reportLayout(record);
    ASSERT_TRUE(page) << page.error().message;

    auto normalised = [](double x, double y, double L, double T, double R, double B) {
        return std::pair{(x - L) / (R - L), (B - y) / (B - T)};
    };
    std::vector<std::vector<std::pair<double, double>>> report, screen;
    for (const reportOp& op : *page)
        if (op.kind == vt::reportKind::path && op.pts.size() > 2 && (op.color == "#d21d37" || op.color == "#2056bd")) {
            report.emplace_back();
            for (auto p : op.pts) report.back().push_back(normalised(p.x, p.y, 52, 157, 796, 531));
        }
    for (const DrawOp* op : ofKind(d, DrawOp::Kind::polyline)) {
        screen.emplace_back();
        for (auto p : op->pts) screen.back().push_back(normalised(p.x, p.y, v.plot.L, v.plot.T, v.plot.R, v.plot.B));
    }
    // The report draws SERIA power, torque, then MOD; the screen reference first.
    ASSERT_EQ(report.size(), 4u);
    ASSERT_EQ(screen.size(), 4u);
    for (std::size_t s = 0; s < 4; ++s) {
        ASSERT_EQ(report[s].size(), screen[s].size()) << s;
        for (std::size_t i = 0; i < report[s].size(); ++i) {
            EXPECT_NEAR(report[s][i].first, screen[s][i].first, 1e-9) << s << "/" << i;
            EXPECT_NEAR(report[s][i].second, screen[s][i].second, 1e-9) << s << "/" << i;
        }
    }
    // SERIA is the reference here: its series are dashed, MOD's solid; the
    // footer names them by kind, SERIA first.
    auto lines = ofKind(d, DrawOp::Kind::polyline);
    EXPECT_EQ(lines[0]->stroke, view::Stroke::dashed);
    EXPECT_EQ(lines[2]->stroke, view::Stroke::solid);
    ASSERT_TRUE(d.findText("KM SERIA"));
    ASSERT_TRUE(d.findText("Nm MOD"));
    ASSERT_TRUE(d.findText("SERIA – – / MOD —"));
    EXPECT_TRUE(d.findText("CHARAKTERYSTYKA SILNIKA"));
    ASSERT_EQ(v.footerBoxes.size(), 4u);
    EXPECT_EQ(v.footerBoxes[0].second, view::refPower);
    EXPECT_EQ(v.footerBoxes[1].second, view::curPower);

    // Opened the other way round (SERIA current, MOD as reference): the MOD
    // run still draws solid and the footer's first entry is the current run.
    in.displayed = curveOf(stock);
    in.reference = curveOf(mod);
    in.current = &stock;
    in.referenceRun = &mod;
    d = view::buildChart(in, v);
    lines = ofKind(d, DrawOp::Kind::polyline);
    EXPECT_EQ(lines[0]->stroke, view::Stroke::solid) << "reference (MOD) solid";
    EXPECT_EQ(lines[2]->stroke, view::Stroke::dashed) << "current (SERIA) dashed";
    EXPECT_EQ(v.footerBoxes[0].second, view::curPower);
}

// Each stored run's 95 % band goes under the curves, seen through: the
// reference's fainter, each in its series colour, in both themes.
TEST(ChartPicture, BandsOfBothRunsUnderTheCurves) {
    auto banded = [](Json curve, double share) {
        for (Json& p : curve) {
            for (const char* k : {"hp", "nm"}) {
                double x = num(p, k);
                p[std::string(k) + "_lo"] = x * (1 - share);
                p[std::string(k) + "_hi"] = x * (1 + share);
            }
        }
        return curve;
    };
    vt::Run stock = runOf(9, "BASE", banded(gridCurve(1800, 4300, 120, 3900), 0.05));
    vt::Run mod = runOf(12, "MOD", banded(gridCurve(1800, 4400, 120, 4000, 1.18), 0.03));
    for (bool light : {true, false}) {
        ChartView v;
        ChartInput in;
        in.rect = {250, 156, 857, 646};
        in.displayed = curveOf(mod);
        in.reference = curveOf(stock);
        in.current = &mod;
        in.referenceRun = &stock;
        in.colors = view::palette(light);
        auto d = view::buildChart(in, v);
        auto bands = ofKind(d, DrawOp::Kind::band);
        ASSERT_EQ(bands.size(), 4u) << light;
        // Reference power, reference torque, then the current run's, all
        // before the first curve.
        EXPECT_EQ(bands[0]->color, in.colors.accent);
        EXPECT_EQ(bands[1]->color, in.colors.blue);
        EXPECT_LT(bands[0]->alpha, bands[2]->alpha);
        EXPECT_GT(bands[2]->alpha, 0);
        EXPECT_LT(bands[2]->alpha, 128);
        EXPECT_LT(bands[3] - &d.ops[0], ofKind(d, DrawOp::Kind::polyline)[0] - &d.ops[0]);
        // The current power band: upper edge left to right, then the lower
        // edge back, around the curve at every grid point.
        const Curve& c = *in.displayed;
        const auto& pts = bands[2]->pts;
        ASSERT_EQ(pts.size(), 2 * c.size());
        for (std::size_t i = 0; i < c.size(); ++i) {
            EXPECT_DOUBLE_EQ(pts[i].x, pts[pts.size() - 1 - i].x);
            EXPECT_LT(pts[i].y, pts[pts.size() - 1 - i].y) << "higher power is higher on the screen";
        }
        // A hidden series takes its band along; a preview has none.
        v.hidden[view::curPower] = true;
        EXPECT_EQ(ofKind(view::buildChart(in, v), DrawOp::Kind::band).size(), 3u);
        v.hidden[view::curPower] = false;
        in.live = true;
        EXPECT_TRUE(ofKind(view::buildChart(in, v), DrawOp::Kind::band).empty());
    }
    // Runs stored before intervals were kept draw no band.
    vt::Run old = runOf(13, "MOD", gridCurve(1800, 4400, 120, 4000));
    ChartView v;
    ChartInput in;
    in.rect = {250, 156, 857, 646};
    in.displayed = curveOf(old);
    in.current = &old;
    EXPECT_TRUE(ofKind(view::buildChart(in, v), DrawOp::Kind::band).empty());
}

TEST(ChartPicture, PeakLabelsTextsAndPlacement) {
    vt::Run mod = runOf(12, "MOD", gridCurve(1800, 4400, 150, 4000));
    ChartView v;
    ChartInput in;
    in.rect = {250, 156, 857, 646};
    in.displayed = curveOf(mod);
    in.current = &mod;
    auto d = view::buildChart(in, v);
    const CurvePoint* p = view::peakPoint(*in.displayed, &CurvePoint::hp);
    char want[64];
    // Formatted from the curve's own peak, here 150.0 KM @ 4000, since 4000 lies on the 50 RPM
    // grid.
    std::snprintf(want, sizeof want, "%.1f KM @ %.0f", p->hp, p->rpm);
    const DrawOp* label = d.findText(want);
    ASSERT_TRUE(label) << want;
    EXPECT_EQ(label->r.width(), 145);
    EXPECT_EQ(label->r.height(), 24);
    EXPECT_GE(label->r.L, v.plot.L);
    EXPECT_LE(label->r.R, v.plot.R);
    // Torque's label is placed too and does not touch power's.
    const DrawOp* torque = nullptr;
    for (const DrawOp* t : d.texts())
        if (t->text.find(" Nm @ ") != std::string::npos) torque = t;
    ASSERT_TRUE(torque);
    const IRect& a = label->r;
    const IRect& b = torque->r;
    // The boxes count as touching when they come closer than 3 px on both axes at once.
    EXPECT_FALSE(a.L < b.R + 3 && b.L - 3 < a.R && a.T < b.B + 3 && b.T - 3 < a.B);
    // While live no peaks are labelled and the curves go to plain GDI.
    in.live = true;
    d = view::buildChart(in, v);
    EXPECT_FALSE(d.findText(want));
    for (const DrawOp* l : ofKind(d, DrawOp::Kind::polyline)) EXPECT_FALSE(l->smooth);
}

TEST(ChartPicture, HidingEverySeries) {
    vt::Run stock = runOf(9, "BASE", gridCurve(1800, 4300, 120, 3900));
    vt::Run mod = runOf(12, "MOD", gridCurve(1800, 4400, 120, 4000, 1.1));
    ChartView v;
    // The flags belong to the view, so they outlast a rebuild. Legend entries stay when a series
    // is off, which leaves something to click to bring it back.
    v.hidden = {true, true, true, true};
    ChartInput in;
    in.rect = {250, 156, 857, 646};
    in.displayed = curveOf(mod);
    in.reference = curveOf(stock);
    in.current = &mod;
    in.referenceRun = &stock;
    auto d = view::buildChart(in, v);
    EXPECT_TRUE(ofKind(d, DrawOp::Kind::polyline).empty());
    EXPECT_TRUE(d.findText("Moc [wył.]"));
    EXPECT_TRUE(d.findText("Moment [wył.]"));
    EXPECT_TRUE(d.findText("CHARAKTERYSTYKA SILNIKA"));
    EXPECT_TRUE(d.findText("KM SERIA ×"));
    EXPECT_GE(ofKind(d, DrawOp::Kind::line).size(), 7u + 4u) << "grid and plot border stay";
}

TEST(ChartPicture, ARejectedRunIsSaidOnTheChartInTheWarningColour) {
    for (bool light : {false, true}) {
        ChartView v;
        ChartInput in;
        in.rect = {250, 156, 857, 646};
        in.colors = view::palette(light);
        in.rejected = "Pomiar odrzucony: Niepełny zakres RPM";
        auto d = view::buildChart(in, v);
        EXPECT_FALSE(d.findText("Oczekiwanie na pomiar"));
        const DrawOp* title = d.findText("POMIAR ODRZUCONY");
        const DrawOp* why = d.findText("Niepełny zakres RPM");
        ASSERT_TRUE(title && why) << "the reason without its prefix said twice";
        EXPECT_EQ(title->color, view::warningColour(in.colors));
        EXPECT_EQ(why->color, view::warningColour(in.colors));
        EXPECT_NE(title->color, in.colors.muted);
    }
    EXPECT_NE(view::warningColour(view::palette(true)), view::warningColour(view::palette(false)));

    // While armed again (live) the old reason is gone.
    ChartView v;
    ChartInput in;
    in.rect = {250, 156, 857, 646};
    in.rejected = "Utrata sygnału GPS";
    in.live = true;
    EXPECT_FALSE(view::buildChart(in, v).findText("POMIAR ODRZUCONY"));
}

TEST(ChartPicture, EmptyChartAndTitles) {
    ChartView v;
    ChartInput in;
    in.rect = {250, 156, 857, 646};
    auto d = view::buildChart(in, v);
    EXPECT_TRUE(d.findText("Oczekiwanie na pomiar"));
    EXPECT_TRUE(d.findText("1000")) << "bounds of no curves: 1000 … 5000 RPM";
    EXPECT_TRUE(d.findText("5000"));
    EXPECT_TRUE(d.findText(" 300")) << "power top 300, written %4.0f";
    EXPECT_TRUE(d.findText(" 600"));
    EXPECT_TRUE(d.findText("Moc [KM]"));
    EXPECT_EQ(v.footerBoxes.size(), 2u);
    in.demo = true;
    EXPECT_TRUE(view::buildChart(in, v).findText("CHARAKTERYSTYKA / MODEL"));
}

TEST(ChartPicture, FooterForms) {
    struct Case {
        bool reference, comparison, currentFirst, compact;
        std::vector<std::string> labels;
    } cases[] = {
        {false, false, false, false, {"Moc [KM]", "Moment [Nm]"}},
        {true, false, false, false, {"KM ref.", "KM pomiar", "Nm ref.", "Nm pomiar"}},
        {true, false, false, true, {"KM ref.", "KM pom.", "Nm ref.", "Nm pom."}},
        {true, true, false, false, {"KM SERIA", "KM MOD", "Nm SERIA", "Nm MOD"}},
        {true, true, true, true, {"KM S", "KM M", "Nm S", "Nm M"}},
    };
    for (const Case& c : cases) {
        auto e = view::footerEntries(c.reference, c.comparison, c.currentFirst, c.compact);
        ASSERT_EQ(e.size(), c.labels.size());
        for (std::size_t i = 0; i < e.size(); ++i) EXPECT_EQ(e[i].label, c.labels[i]);
    }
    // Labels stay SERIA first either way. currentFirst swaps which run each place controls: entry
    // 0 goes from refPower to curPower and entry 3 from curTorque to refTorque.
    auto plain = view::footerEntries(true, true, false, false);
    EXPECT_EQ(plain[0].flag, view::refPower);
    EXPECT_EQ(plain[3].flag, view::curTorque);
    auto first = view::footerEntries(true, true, true, false);
    EXPECT_EQ(first[0].flag, view::curPower);
    EXPECT_EQ(first[3].flag, view::refTorque);

    // Widths: a reference needs 476 px of plot, compact from 300.
    vt::Run stock = runOf(9, "BASE", gridCurve(1800, 4300, 120, 3900));
    vt::Run mod = runOf(12, "MOD", gridCurve(1800, 4400, 120, 4000, 1.1));
    ChartInput in;
    in.displayed = curveOf(mod);
    in.reference = curveOf(stock);
    in.current = &mod;
    in.referenceRun = &stock;
    ChartView v;
    // The 110 px are the two 55 px side margins, so the other number is the plot width: 476 gives
    // full labels, 475 short ones, 299 none.
    in.rect = {0, 0, 110 + 476, 400};
    EXPECT_TRUE(view::buildChart(in, v).findText("KM SERIA"));
    in.rect = {0, 0, 110 + 475, 400};
    EXPECT_TRUE(view::buildChart(in, v).findText("KM S"));
    in.rect = {0, 0, 110 + 299, 400};
    auto d = view::buildChart(in, v);
    EXPECT_FALSE(d.findText("KM S"));
    // v was also used for the wider builds; their boxes must go, or a press could hit an entry
    // that is not drawn.
    EXPECT_TRUE(v.footerBoxes.empty());
}

TEST(ChartMouse, LegendsWheelAndDrag) {
    vt::Run stock = runOf(9, "BASE", gridCurve(1500, 4500, 120, 3900));
    vt::Run mod = runOf(12, "MOD", gridCurve(1500, 4500, 120, 4000, 1.1));
    ChartView v;
    ChartInput in;
    in.rect = {250, 156, 857, 646};
    in.displayed = curveOf(mod);
    in.reference = curveOf(stock);
    in.current = &mod;
    in.referenceRun = &stock;
    // Fills the plot and the legend boxes that the presses below aim at.
    view::buildChart(in, v);
    view::ChartMouseGate gate;

    // Footer entry: one series.
    IRect kmMod = v.footerBoxes[1].first;
    EXPECT_EQ(view::chartPress(v, kmMod.L + 3, kmMod.T + 3, gate), view::PressResult::toggled);
    EXPECT_TRUE(v.hidden[view::curPower]);
    EXPECT_FALSE(v.hidden[view::refPower]);
    auto d = view::buildChart(in, v);
    EXPECT_TRUE(d.findText("KM MOD ×"));
    EXPECT_EQ(ofKind(d, DrawOp::Kind::polyline).size(), 3u);
    // Header: both runs follow the current run's flag.
    IRect power = v.headerBoxes[0];
    // At this point the current power is hidden and the reference shown. The press flips the
    // current flag and copies it to the reference, so both show; flipping each by itself would
    // hide the reference.
    view::chartPress(v, power.L + 1, power.T + 1, gate);
    EXPECT_FALSE(v.hidden[view::curPower]);
    EXPECT_FALSE(v.hidden[view::refPower]);
    view::chartPress(v, power.L + 1, power.T + 1, gate);
    EXPECT_TRUE(v.hidden[view::curPower] && v.hidden[view::refPower]);
    EXPECT_TRUE(view::buildChart(in, v).findText("Moc [wył.]"));

    // A press in the plot at level 0 does not drag.
    int mx = (v.plot.L + v.plot.R) / 2, my = (v.plot.T + v.plot.B) / 2;
    EXPECT_EQ(view::chartPress(v, mx, my, gate), view::PressResult::none);
    // Wheel at the plot's left edge: the left end stays.
    EXPECT_TRUE(view::chartWheel(v, 120, v.plot.L, my, gate));
    EXPECT_EQ(v.zoom, 1);
    // chartBounds() works the range out from the curves and the view, so the effect of the wheel
    // shows without a rebuild.
    auto r = view::chartBounds(*in.displayed, *in.reference, v, false);
    EXPECT_DOUBLE_EQ(r.viewLo, 1500);
    EXPECT_NEAR(r.viewHi - r.viewLo, 3000 / 1.45, 1e-9);
    // Outside the plot, or while measuring, the wheel is not taken.
    EXPECT_FALSE(view::chartWheel(v, 120, v.plot.L - 5, my, gate));
    view::ChartMouseGate busy;
    busy.busy = true;
    EXPECT_FALSE(view::chartWheel(v, 120, mx, my, busy));
    EXPECT_EQ(view::chartPress(v, power.L + 1, power.T + 1, busy), view::PressResult::none);
    EXPECT_EQ(v.zoom, 1);

    // Drag pans: moving right shows lower RPM.
    view::buildChart(in, v);
    // A second notch in the middle gives a window of roughly 1821 to 3248 RPM, which leaves room
    // to pan both ways.
    view::chartWheel(v, 120, mx, my, gate);
    double before = view::chartBounds(*in.displayed, *in.reference, v, false).viewLo;
    EXPECT_EQ(view::chartPress(v, mx, my, gate), view::PressResult::dragStarted);
    // dragChart() takes the cursor's absolute x and works from where the press began. Going 60 px
    // left on a 497 px plot raises the view by about 172 RPM.
    view::dragChart(v, mx - 60);
    double after = view::chartBounds(*in.displayed, *in.reference, v, false).viewLo;
    EXPECT_GT(after, before);
    // Buttons.
    for (int i = 0; i < 8; ++i) view::zoomIn(v);
    // Eight steps each way show that the level stops at 5 and at 0.
    EXPECT_EQ(v.zoom, 5);
    for (int i = 0; i < 8; ++i) view::zoomOut(v);
    EXPECT_EQ(v.zoom, 0);
    v.zoom = 3;
    v.centre = 2000;
    view::zoomReset(v);
    EXPECT_EQ(v.zoom, 0);
    EXPECT_EQ(v.centre, 0);
    // The zoomed range ignores zoom while a capture is live.
    v.zoom = 2;
    auto live = view::chartBounds(*in.displayed, *in.reference, v, true);
    EXPECT_EQ(live.viewLo, live.lo);
    EXPECT_EQ(live.viewHi, live.hi);
}

TEST(ChartPicture, CursorReadoutAndOverlay) {
    vt::Run mod = runOf(12, "MOD", gridCurve(1500, 4500, 120, 4000));
    ChartView v;
    ChartInput in;
    in.rect = {250, 156, 857, 646};
    in.displayed = curveOf(mod);
    in.current = &mod;
    view::buildChart(in, v);
    // Cursor at 3000 RPM: the middle of 1500 … 4500.
    v.cursorInside = true;
    // Half of the 497 px plot is 248 px, which lies near 2997 RPM, so the read-out has to settle
    // on the curve point at 3000.
    v.cursorX = v.plot.L + v.plot.width() / 2;
    auto d = view::buildChart(in, v);
    const CurvePoint* at = nullptr;
    for (const CurvePoint& p : *in.displayed)
        if (p.rpm == 3000) at = &p;
    ASSERT_TRUE(at);
    char want[64];
    std::snprintf(want, sizeof want, "%.1f KM  /  %.1f Nm", at->hp, at->nm);
    ASSERT_TRUE(d.findText("3000 RPM"));
    EXPECT_TRUE(d.findText(want)) << want;
    const DrawOp* card = d.findText("3000 RPM");
    EXPECT_LE(card->r.R, v.plot.R);
    // With an overlay the read-out gives way to the overlay box.
    in.overlay = {"GO!", "", view::kGoGreen};
    d = view::buildChart(in, v);
    EXPECT_FALSE(d.findText("3000 RPM"));
    const DrawOp* go = d.findText("GO!");
    ASSERT_TRUE(go);
    EXPECT_EQ(go->color, view::kGoGreen);
    EXPECT_EQ(go->r.height(), 132);
    EXPECT_EQ(go->r.width(), 380);
    in.overlay = {"WYBIEG", "12 s", view::kCoastRedOdd};
    d = view::buildChart(in, v);
    ASSERT_TRUE(d.findText("WYBIEG"));
    ASSERT_TRUE(d.findText("12 s"));
    EXPECT_LT(d.findText("WYBIEG")->r.B, d.findText("12 s")->r.B);
    // A narrow chart has no room for the box.
    in.rect = {0, 0, 202, 300};
    // A width of 202 is enough for a chart but leaves a 92 px plot, far less than the 380 px box.
    EXPECT_FALSE(view::buildChart(in, v).findText("WYBIEG"));
}

TEST(ChartColors, SeriesTakeTheThemeColours) {
    vt::Run mod = runOf(12, "MOD", gridCurve(1800, 4400, 150, 4000));
    for (bool light : {true, false}) {
        ChartView v;
        ChartInput in;
        in.rect = {250, 156, 857, 646};
        in.displayed = curveOf(mod);
        in.current = &mod;
        in.colors = view::palette(light);
        auto d = view::buildChart(in, v);
        auto lines = ofKind(d, DrawOp::Kind::polyline);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0]->color, view::hexColour(light ? "#c21e34" : "#ff505a"));
        EXPECT_EQ(lines[1]->color, view::hexColour(light ? "#245db9" : "#2a99ff"));
    }
}


bool touches(const IRect& a, const IRect& b, int gap) {
    return a.L < b.R + gap && b.L - gap < a.R && a.T < b.B + gap && b.T - gap < a.B;
}

// Peak labels keep clear of each other, of every peak marker and of the
// axis labels, for close and far peaks and for charts from the smallest
// window to a maximised one; a label with no free place is left out.
TEST(ChartPicture, PeakLabelsNeverOverlapMarkersLabelsOrAxes) {
    struct Case {
        IRect rect;
        double stockPeak, modPeak;
    } cases[] = {
        {{260, 156, 857, 646}, 3900, 4000},   // 1100 x 740, peaks 100 RPM apart
        {{260, 156, 857, 646}, 2600, 4300},   // far apart
        {{250, 156, 805, 541}, 4000, 4000},   // the minimum window, the same RPM
        {{300, 156, 1612, 986}, 3950, 4050},  // maximised on 1920 x 1080
        {{0, 0, 380, 260}, 3000, 3100},       // a cramped chart: some labels must go
    };
    for (const Case& c : cases) {
        vt::Run stock = runOf(9, "BASE", gridCurve(1800, 4600, 120, c.stockPeak));
        vt::Run mod = runOf(12, "MOD", gridCurve(1800, 4600, 124, c.modPeak, 1.02));
        ChartView v;
        ChartInput in;
        in.rect = c.rect;
        in.displayed = curveOf(mod);
        in.reference = curveOf(stock);
        in.current = &mod;
        in.referenceRun = &stock;
        auto d = view::buildChart(in, v);
        std::vector<IRect> labels, markers, axes;
        for (const DrawOp& op : d.ops) {
            if (op.kind == DrawOp::Kind::text && op.text.find(" @ ") != std::string::npos) labels.push_back(op.r);
            if (op.kind == DrawOp::Kind::roundRect && op.r.width() == 9 && op.r.height() == 9) markers.push_back(op.r);
            if (op.kind == DrawOp::Kind::text && op.font == view::FontRole::small && op.text.find(" @ ") == std::string::npos &&
                (op.r.R <= v.plot.L || op.r.L >= v.plot.R || op.r.T >= v.plot.B))
                axes.push_back(op.r);
        }
        SCOPED_TRACE(testing::Message() << "chart " << c.rect.width() << " x " << c.rect.height());
        EXPECT_EQ(markers.size(), 4u) << "every peak keeps its marker";
        EXPECT_FALSE(axes.empty());
        if (c.rect.width() > 500) {
            EXPECT_GE(labels.size(), 3u) << "a roomy chart places most labels";
        }
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const IRect& a = labels[i];
            EXPECT_TRUE(a.L >= v.plot.L && a.R <= v.plot.R && a.T >= v.plot.T && a.B <= v.plot.B);
            for (std::size_t j = i + 1; j < labels.size(); ++j) EXPECT_FALSE(touches(a, labels[j], 3)) << i << "/" << j;
            for (const IRect& m : markers) EXPECT_FALSE(touches(a, m, 3)) << "label " << i << " on a marker";
            for (const IRect& x : axes) EXPECT_FALSE(touches(a, x, 0)) << "label " << i << " on an axis label";
        }
    }
}

TEST(ChartGeometry, PeakLabelsPreferAPlaceOffTheCurves) {
    IRect plot{100, 100, 700, 400};
    view::LabelObstacles obs;
    // A flat curve through the first candidate (34 above the point).
    obs.curves = {{{100, 228}, {700, 228}}};
    auto box = view::peakLabelBox(plot, 400, 250, false, {}, &obs);
    ASSERT_TRUE(box);
    EXPECT_FALSE(box->T - 2 <= 228 && 228 <= box->B + 2) << "the label does not sit on the curve";
    // With every place on a curve the first free one is still taken.
    obs.curves.clear();
    for (int y = 100; y <= 400; y += 10) obs.curves.push_back({{100.0, double(y)}, {700.0, double(y)}});
    auto crowded = view::peakLabelBox(plot, 400, 250, false, {}, &obs);
    ASSERT_TRUE(crowded);
    EXPECT_EQ(*crowded, (IRect{328, 216, 473, 240}));
    // A marker in the way is never covered.
    obs.curves.clear();
    obs.markers = {IRect{330, 220, 339, 229}};
    auto off = view::peakLabelBox(plot, 400, 250, false, {}, &obs);
    ASSERT_TRUE(off);
    EXPECT_FALSE(touches(*off, obs.markers[0], 3));
}

TEST(ChartGeometry, PeakLabelLinesCrossNoOtherLabel) {
    IRect plot{100, 100, 700, 400};
    // A label placed just above the peak, everything below taken: the only
    // free places lie above it, and the line up to any of them would run
    // through it, so the label is dropped.
    IRect above{300, 262, 500, 286};
    view::LabelObstacles obs;
    obs.axisLabels = {IRect{100, 290, 700, 400}};
    EXPECT_FALSE(view::peakLabelBox(plot, 400, 300, false, {above}, &obs));
    // Another label's line through the first place: the label goes beside it.
    view::LabelObstacles crossed;
    crossed.leaders = {{{400, 100}, {400, 400}}};
    auto box = view::peakLabelBox(plot, 400, 250, false, {}, &crossed);
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->L > 402 || box->R < 398) << box->L << "-" << box->R;
    view::Leader own = view::leaderTo(400, 250, *box);
    EXPECT_DOUBLE_EQ(own.to.x, box->L);
    EXPECT_DOUBLE_EQ(own.to.y, 250 < box->T ? box->T : std::min(250.0, double(box->B)));
}

}  // namespace
}  // namespace vt
