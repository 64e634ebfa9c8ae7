/*
 * Builds the dashboard, status strip and live screen from hand-made JSON and run values, then
 * checks the resulting draw lists for texts, fonts, colours and rectangles instead of pixels. Most
 * tests keep one input struct and change a field between builds; since the inputs hold pointers to
 * local runs, curves and JSON, an edit to those locals shows up in the next build. The animation
 * test instead carries one state through many steps on a hand-moved clock, so its steps depend on
 * their order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "view/dashboard_panels.h"
#include "view/live_layout.h"
#include "view/live_screen.h"

using vt::view::Ctl;
using vt::view::Page;
using vt::view::Tag;

namespace vt {
namespace {

using view::DrawOp;
using view::IRect;

// The speed is given in km/h but stored in m/s, so 54 becomes v = 15. Expected texts can then be
// written in the unit the screen shows.
Json goodSample(double kmh) {
    return Json{{"t", 100.0}, {"v", kmh / 3.6}, {"valid", true}, {"fix", 3}, {"sv", 12}, {"sacc", 0.1}, {"source", "UBX"}};
}

// The result has no "uncertainty" key, so a run made here reads like one stored before intervals
// were kept; a test that needs intervals adds them itself. The coverages 96.4 and 81.0 are what
// the status strip later prints as 96% and 81%.
vt::Run run(int id, const char* label, double hp, double nm, bool demo = false) {
    vt::Run r;
    r.fields = Json{{"id", id},
                    {"vehicle_id", 4},
                    {"label", label},
                    {"demo", demo},
                    {"profile", Json{{"name", "Golf 1.9 TDI"}}},
                    {"result", Json{{"peak_hp", hp}, {"peak_nm", nm}, {"coverage", 96.4}, {"coast_coverage", 81.0}}}};
    return r;
}

// The rectangles of the dashboard at 1100 x 740.
view::PanelInput panels1100() {
    view::PanelInput in;
    in.W = 1100;
    in.H = 740;
    in.infoStrip = {260, 86, 857, 148};
    in.metrics = {865, 86, 1090, 702};
    return in;
}

TEST(Dashboard, ComparisonStripShowsTheGain) {
    // The differences are rounded once, after subtracting: 128.6 - 101.4 = 27.2 gives +27, and
    // 290.0 - 240.2 = 49.8 gives +50.
    vt::Run stock = run(9, "BASE", 101.4, 240.2), mod = run(12, "MOD", 128.6, 290.0);
    auto in = panels1100();
    in.current = &mod;
    in.reference = &stock;
    in.colors = view::palette(true);
    auto d = view::buildPanels(in);
    EXPECT_TRUE(d.findText("SERIA"));
    EXPECT_TRUE(d.findText("101 KM / 240 Nm"));
    EXPECT_TRUE(d.findText("MOD"));
    EXPECT_TRUE(d.findText("129 KM / 290 Nm"));
    const DrawOp* gain = d.findText("+27 KM / +50 Nm");
    ASSERT_TRUE(gain);
    EXPECT_EQ(gain->color, view::rgb(16, 123, 54));
    EXPECT_TRUE(d.findText("PRZYROST"));
    // The same pair the other way round is still SERIA first.
    in.current = &stock;
    in.reference = &mod;
    in.colors = view::palette(false);
    d = view::buildPanels(in);
    EXPECT_TRUE(d.findText("+27 KM / +50 Nm"));
    EXPECT_EQ(d.findText("+27 KM / +50 Nm")->color, view::rgb(100, 224, 97)) << "dark theme green";
}

// The gain card takes the sign of what it shows: green when neither figure
// went down, red when both did, the text colour when they disagree.
TEST(Dashboard, GainCardColourFollowsTheSign) {
    // Against the stock run's 101.4 KM and 240.2 Nm, the loss rows give -6.4 and -10.2, and the
    // mixed row gives +8.6 and -9.2. In the last row both differences are -0.2; they round to +0
    // and count as a gain, so the colour follows the printed figures and not the raw ones.
    struct Case {
        const char* what;
        double hp, nm;
        const char* text;
        bool light;
        view::Colour colour;
    } cases[] = {
        {"gain", 128.6, 290.0, "+27 KM / +50 Nm", true, view::rgb(16, 123, 54)},
        {"loss", 95.0, 230.0, "-6 KM / -10 Nm", true, view::hexColour("#c62828")},
        {"loss, dark", 95.0, 230.0, "-6 KM / -10 Nm", false, view::hexColour("#ff6b6b")},
        {"more power, less torque", 110.0, 231.0, "+9 KM / -9 Nm", true, view::palette(true).text},
        {"a loss that rounds to nothing", 101.2, 240.0, "+0 KM / +0 Nm", true, view::rgb(16, 123, 54)},
    };
    for (const auto& c : cases) {
        vt::Run stock = run(9, "BASE", 101.4, 240.2), mod = run(12, "MOD", c.hp, c.nm);
        auto in = panels1100();
        in.current = &mod;
        in.reference = &stock;
        in.colors = view::palette(c.light);
        auto d = view::buildPanels(in);
        // The lookup is by the full text, so finding the op already proves the rounding and the
        // signs. It has to be asserted before the colour is read, because a missing text gives
        // null.
        const DrawOp* gain = d.findText(c.text);
        ASSERT_TRUE(gain) << c.what;
        EXPECT_EQ(gain->color, c.colour) << c.what;
    }
}

TEST(Dashboard, SingleRunStrip) {
    // The first line names the vehicle: the run's own profile if a run is current, otherwise the
    // text of the vehicle list. The second line goes by the situation: a capture in progress wins
    // over the current run's figures, and with no run the receiver state decides.
    struct Case {
        const char* what;
        bool current, reference, live;
        const char* state;
        bool fix;
        std::string first, second;
    } cases[] = {
        {"run with its kind", true, false, false, "online", true, "POMIAR  /  Golf 1.9 TDI", "MOD   128.6 KM / 290.0 Nm"},
        {"reference not a pair", true, true, false, "online", true, "POMIAR  /  Golf 1.9 TDI",
         "MOD   128.6 KM / 290.0 Nm  ·  ref.: TEST"},
        {"live", true, false, true, "online", true, "POMIAR  /  Golf 1.9 TDI", "Pomiar w toku · podgląd wstępny"},
        {"ready", false, false, false, "online", true, "POMIAR  /  Fiat Panda", "GNSS gotowy • sprawdź parametry pojazdu"},
        {"no fix", false, false, false, "online", false, "POMIAR  /  Fiat Panda", "Oczekiwanie na stabilny sygnał GNSS"},
        {"offline", false, false, false, "offline", false, "POMIAR  /  Fiat Panda", "Połącz odbiornik GNSS"},
    };
    // The second run has an empty label, which the strip shows as TEST. With MOD it makes no BASE
    // and MOD pair, so the strip stays in its single-run form and only appends the reference's
    // kind.
    vt::Run mod = run(12, "MOD", 128.6, 290.0), test = run(3, "", 90, 200);
    for (const Case& c : cases) {
        auto in = panels1100();
        // Without a fix "latest" is a JSON null, not a sample marked invalid. The object lives for
        // one pass of the loop, which is enough because the panels are built in the same pass.
        Json st{{"state", c.state}, {"latest", c.fix ? goodSample(40) : Json()}, {"capture", "idle"}};
        in.status = &st;
        in.current = c.current ? &mod : nullptr;
        in.reference = c.reference ? &test : nullptr;
        in.live = c.live;
        in.vehicleListText = "Fiat Panda";
        auto d = view::buildPanels(in);
        EXPECT_TRUE(d.findText(c.first)) << c.what;
        EXPECT_TRUE(d.findText(c.second)) << c.what;
    }
    // No status, run or vehicle text is set here, so this also covers building the panels from
    // nothing but rectangles.
    auto none = panels1100();
    EXPECT_TRUE(view::buildPanels(none).findText("POMIAR  /  Nieprzypisany pojazd")) << "no vehicle list text";
    // A lost pull's kept samples are announced over whatever run is current,
    // but never while the next capture runs.
    for (bool live : {false, true}) {
        auto lost = panels1100();
        lost.current = &mod;
        lost.recoveryKept = true;
        lost.live = live;
        EXPECT_EQ(bool(view::buildPanels(lost).findText(view::kRecoveryHint)), !live) << "live " << live;
    }
    vt::Run blank = run(5, "MOD", 1, 1);
    // A name of blanks counts as no name. The text differs from the one used when there is no run
    // at all, so the two cases can be told apart on screen.
    blank.fields["profile"]["name"] = "   ";
    auto in = panels1100();
    in.current = &blank;
    EXPECT_TRUE(view::buildPanels(in).findText("POMIAR  /  Pojazd bez przypisania"));
}

TEST(Dashboard, MetricCards) {
    // The two peaks lie on different points: power is highest at 4200 RPM and torque at 3000 RPM.
    // Each card must therefore find its own maximum and print that point's engine speed. No run is
    // set, so the figures come from the curve alone.
    Curve curve = curveFromJson(Json::array({Json{{"rpm", 3000}, {"hp", 100.0}, {"nm", 260.04}, {"wheel_hp", 88.0}},
                                             Json{{"rpm", 4200}, {"hp", 131.26}, {"nm", 223.0}, {"wheel_hp", 116.1}}}));
    // These values sit off the printed precision on purpose of the check: 87.34 km/h shows as 87.3
    // and 3412.6 RPM as 3413.
    Json st{{"state", "online"}, {"latest", goodSample(87.34)}, {"rpm", 3412.6}, {"capture", "recording"}};
    auto in = panels1100();
    in.displayed = &curve;
    in.status = &st;
    auto d = view::buildPanels(in);
    for (const char* t : {"MOC MAKSYMALNA", "131.3 KM", "przy 4200 RPM · est.", "MOMENT MAKSYMALNY", "260.0 Nm",
                          "przy 3000 RPM · est.", "MOC NA KOŁACH", "116.1 KM", "wartość estymowana", "PRĘDKOŚĆ",
                          "87.3 km/h", "RPM (EST.)", "3413 RPM"})
        EXPECT_TRUE(d.findText(t)) << t;
    // The column is 1090 - 865 = 225 px wide; less a 7 px gap, two cards side by side get 109 px
    // each. That is too narrow for the larger figure faces.
    EXPECT_EQ(d.findText("3413 RPM")->font, view::FontRole::button) << "a 109 px half card";
    // Card heights: 77 from H 690, 70 below.
    EXPECT_EQ(d.findText("MOC MAKSYMALNA")->r.T, 86 + 5);
    // The column's top is 86, the first card takes 77, the gap 7 and the title's inset 5, so the
    // second title starts at 175. One pixel less window height switches to 70 px cards and moves
    // it to 168.
    EXPECT_EQ(d.findText("MOMENT MAKSYMALNY")->r.T, 86 + 77 + 7 + 5);
    in.H = 689;
    d = view::buildPanels(in);
    EXPECT_EQ(d.findText("MOMENT MAKSYMALNY")->r.T, 86 + 70 + 7 + 5);
    // Maximised, the peak cards take more of the column's height, within a
    // cap, and the weather card below them still fits.
    EXPECT_GT(view::metricCardHeight(1040), view::metricCardHeight(740));
    // Equal heights at 1040 and 1600 show that the cap is already reached at 1040.
    EXPECT_EQ(view::metricCardHeight(1600), view::metricCardHeight(1040));
    for (int H : {881, 1040}) {
        view::PanelInput tall = in;
        tall.H = H;
        // The column must grow with the window, keeping the 38 px below it that the 740 px layout
        // has (740 - 702). With H alone raised, taller cards would have to share the old column.
        tall.metrics.B = H - 38;
        auto t = view::buildPanels(tall);
        int card = view::metricCardHeight(H);
        EXPECT_EQ(t.findText("MOMENT MAKSYMALNY")->r.T, 86 + card + 7 + 5) << H;
        ASSERT_TRUE(t.findText("Temperatura")) << H;
        EXPECT_GT(t.findText("Temperatura")->r.T, t.findText("PRĘDKOŚĆ")->r.T) << H;
        for (const view::DrawOp* op : t.texts()) EXPECT_LE(op->r.B, tall.metrics.B) << op->text << " at " << H;
    }
    // The value font shrinks on small cards (lower than 75 or narrower than 245).
    EXPECT_EQ(d.findText("131.3 KM")->font, view::FontRole::value);
    in.H = 740;
    // Now both limits are met: the column is 290 px wide and the cards are 77 px high at H 740.
    in.metrics = {800, 86, 1090, 702};
    EXPECT_EQ(view::buildPanels(in).findText("131.3 KM")->font, view::FontRole::panelFigure);

    // Nothing measured; coasting fills the RPM card.
    in = panels1100();
    // The input was just reset, so neither curve nor run is left and every figure falls back to a
    // dash. While coasting, the engine speed card shows the phase in place of its usual title.
    Json coast{{"state", "online"}, {"latest", nullptr}, {"capture", "coasting"}};
    in.status = &coast;
    d = view::buildPanels(in);
    for (const char* t : {"— KM", "— Nm", "estymowane", "— km/h", "WYBIEG"}) EXPECT_TRUE(d.findText(t)) << t;
    EXPECT_FALSE(d.findText("RPM (EST.)"));
}

// A stored run's peaks carry their 95 % interval; a preview and a run
// stored before intervals were kept read as before.
TEST(Dashboard, PeakCardsWithTheirUncertainty) {
    Curve curve = curveFromJson(Json::array({Json{{"rpm", 3000}, {"hp", 100.0}, {"nm", 260.04}, {"wheel_hp", 88.0}},
                                             Json{{"rpm", 4200}, {"hp", 146.1}, {"nm", 223.0}, {"wheel_hp", 131.5}}}));
    vt::Run r = run(5, "MOD", 146.1, 260.04);
    // The printed margin is half the width of the interval: (149.3 - 142.9) / 2 = 3.2, (265.54 -
    // 254.54) / 2 = 5.5 and (134.0 - 129.0) / 2 = 2.5. Each interval is centred on the peak it
    // belongs to.
    r.fields["result"]["uncertainty"] =
        Json{{"peak_hp", {142.9, 149.3}}, {"peak_nm", {254.54, 265.54}}, {"wheel_hp", {129.0, 134.0}}};
    auto in = panels1100();
    in.displayed = &curve;
    in.current = &r;
    auto d = view::buildPanels(in);
    for (const char* t : {"146.1 ± 3.2 KM", "260.0 ± 5.5 Nm", "131.5 ± 2.5 KM"}) EXPECT_TRUE(d.findText(t)) << t;
    // On a wide column the figure keeps the large face while it fits; one
    // too long for it takes the value face instead of an ellipsis.
    in.metrics = {800, 86, 1090, 702};
    // The wider interval gives (272.64 - 247.44) / 2 = 12.6, one character more than 5.5. That is
    // enough to push this card to the smaller face, while the power card beside it keeps the large
    // one: the face is chosen per card.
    r.fields["result"]["uncertainty"]["peak_nm"] = {247.44, 272.64};
    d = view::buildPanels(in);
    EXPECT_EQ(d.findText("146.1 ± 3.2 KM")->font, view::FontRole::panelFigure);
    EXPECT_EQ(d.findText("260.0 ± 12.6 Nm")->font, view::FontRole::value);
    in.metrics = {865, 86, 1090, 702};
    // The run still has its intervals here, but a capture in progress makes the displayed curve a
    // preview, and the stored intervals do not describe that.
    in.live = true;
    d = view::buildPanels(in);
    EXPECT_TRUE(d.findText("146.1 KM"));
    in.live = false;
    r.fields["result"].erase("uncertainty");
    EXPECT_TRUE(view::buildPanels(in).findText("146.1 KM"));
}

TEST(Dashboard, WeatherRows) {
    // The text is cut at the bars and the parts are taken by position. Each part loses what its
    // row already says or has no room for: the (MSL) mark, the repeated wind speed in km/h and the
    // leading word Wiatr.
    auto rows = view::weatherRows("7.5 °C     |     1021 hPa (MSL)     |     Wiatr 4.0 m/s (14 km/h) z W", false);
    EXPECT_EQ(rows[0], (std::pair<std::string, std::string>{"Temperatura", "7.5 °C"}));
    EXPECT_EQ(rows[1], (std::pair<std::string, std::string>{"Ciśnienie MSL", "1021 hPa"}));
    EXPECT_EQ(rows[2], (std::pair<std::string, std::string>{"Wiatr", "4.0 m/s z W"}));
    // Placeholder parts carry their own label, which must not end up in the value column beside
    // the same label.
    auto none = view::weatherRows("Temperatura: —   |   Ciśnienie: —   |   Wiatr: —", false);
    for (auto& r : none) EXPECT_EQ(r.second, "—");
    // Manual values bring no labels, so position alone tells them apart. The flag changes the name
    // of the pressure row, and the minus sign of the wind has to survive.
    auto manual = view::weatherRows("21 °C | 990 hPa | -2 m/s", true);
    EXPECT_EQ(manual[1], (std::pair<std::string, std::string>{"Ciśn. lokalne", "990 hPa"}));
    EXPECT_EQ(manual[2].second, "-2 m/s");
    // Missing parts read as a dash, so callers get all three rows even from a short text.
    auto short_ = view::weatherRows("21 °C", false);
    EXPECT_EQ(short_[1].second, "—");
    // Only the leading POGODA and its slash are dropped. The title is split at the bullets, so the
    // slash inside the source name stays.
    EXPECT_EQ(view::weatherTitleParts("POGODA / Bright Sky / DWD   •   21.12 14:05   •   aktualne dane"),
              (std::vector<std::string>{"Bright Sky / DWD", "21.12 14:05", "aktualne dane"}));
    EXPECT_EQ(view::weatherTitleParts("POGODA / oczekiwanie na GPS"), (std::vector<std::string>{"oczekiwanie na GPS"}));
}

TEST(Dashboard, WeatherCardRowsFitTheColumn) {
    auto in = panels1100();
    in.weatherTitle = "POGODA / Bright Sky / DWD   •   21.12 14:05   •   aktualne dane";
    in.weatherValues = "7.5 °C     |     1021 hPa (MSL)     |     Wiatr 4.0 m/s (14 km/h) z W";
    in.autoWeather = true;
    auto d = view::buildPanels(in);
    for (const char* t : {"Aktualna pogoda", "Temperatura", "7.5 °C", "1021 hPa", "4.0 m/s z W", "Bright Sky / DWD",
                          "aktualne dane", "Dane stacji / nie pomiar na drodze"})
        EXPECT_TRUE(d.findText(t)) << t;
    for (const DrawOp* t : d.texts()) EXPECT_LE(t->r.B, in.metrics.B) << t->text;
    // A short column drops what does not fit, bottom first.
    in.metrics.B = 86 + 3 * 77 + 230;  // the three rows, no title lines
    d = view::buildPanels(in);
    EXPECT_TRUE(d.findText("Wiatr"));
    EXPECT_FALSE(d.findText("Bright Sky / DWD"));
    EXPECT_FALSE(d.findText("Dane stacji / nie pomiar na drodze"));
    // Another 60 px less, down to 487, leaves space for a single row. A row that does not fit is
    // left out whole and not drawn across the column's edge.
    in.metrics.B = 86 + 3 * 77 + 170;  // the first row only
    d = view::buildPanels(in);
    EXPECT_TRUE(d.findText("Temperatura"));
    EXPECT_FALSE(d.findText("Wiatr"));
    // The column is back to full height, so the station note is missing because the values are
    // manual, not for lack of space. This holds even though autoWeather is still set.
    in.manualWeather = true;
    in.metrics.B = 702;
    EXPECT_FALSE(view::buildPanels(in).findText("Dane stacji / nie pomiar na drodze"));
}

TEST(Dashboard, StatusStrip) {
    Json st{{"state", "online"}, {"hz", 25.0}, {"latest", goodSample(30)}};
    vt::Run r = run(5, "MOD", 120, 250);
    view::StripInput in;
    in.status = &st;
    in.current = &r;
    in.weatherTitle = "POGODA / MET Norway   •   21.12 14:05   •   aktualne dane";
    in.lastMessage = "Pomiar zakończony. Możesz zapisać kartę pojazdu.";
    in.colors = view::palette(true);
    auto d = view::buildStatusStrip(in);
    const DrawOp* fix = d.findText("GPS / FIX");
    ASSERT_TRUE(fix);
    EXPECT_EQ(fix->color, view::rgb(16, 123, 54));
    // The strip's texts share the band from 710 to 738, at the bottom of a 740 px window; only
    // their left and right edges differ.
    EXPECT_EQ(fix->r, (IRect{39, 710, 166, 738}));
    EXPECT_EQ(d.findText("25.0 Hz")->r.L, 170);
    EXPECT_TRUE(d.findText("Pogoda: MET Norway"));
    EXPECT_TRUE(d.findText("Zakres 96% / wybieg 81%"));
    const DrawOp* msg = d.findText(in.lastMessage);
    ASSERT_TRUE(msg);
    EXPECT_EQ(msg->r, (IRect{766, 710, 1090, 738}));
    // The bars are plain fills with no text to find them by, so they are counted by colour. Any
    // other fill in the status green would change this count.
    int green = 0;
    for (const DrawOp& op : d.ops)
        if (op.kind == DrawOp::Kind::fill && op.color == view::rgb(16, 123, 54)) ++green;
    EXPECT_EQ(green, 4) << "four signal bars";

    // The sample still says fix 3, so the valid flag alone is enough to lose the fix. The strip
    // holds a pointer to this object and sees the edit at the next build.
    st["latest"]["valid"] = false;
    r.fields["demo"] = true;
    // The message is the one item dropped on a narrow strip; the fix, weather and coverage texts
    // are still expected at this width.
    in.W = 770;
    in.weatherTitle = "";
    d = view::buildStatusStrip(in);
    EXPECT_TRUE(d.findText("GPS / BRAK FIX"));
    EXPECT_TRUE(d.findText("Pogoda: brak danych"));
    EXPECT_TRUE(d.findText("DEMO | Zakres 96% / wybieg 81%"));
    EXPECT_FALSE(d.findText(in.lastMessage)) << "no message at 770 px";
    // Being offline outranks whatever the last sample says, and the rate turns into a dash
    // although 25.0 is still stored in the status.
    st["state"] = "offline";
    in.current = nullptr;
    d = view::buildStatusStrip(in);
    EXPECT_TRUE(d.findText("GPS OFFLINE"));
    EXPECT_TRUE(d.findText("— Hz"));
    EXPECT_TRUE(d.findText("Brak pomiaru"));
    in.live = true;
    EXPECT_TRUE(view::buildStatusStrip(in).findText("Pomiar w toku"));
}

TEST(LiveScreen, GaugeTicks) {
    // Half scale falls at 23.5 of the 47 steps between the 48 ticks, which lights ticks 0 to 23.
    // Values outside the scale are clamped, so -5 reads like 0 and 9000 like full scale; without a
    // reading even tick 0 stays dark.
    EXPECT_EQ(view::gaugeTicksLit(true, 3000, 6000), 24) << "ticks 0 … 23";
    EXPECT_EQ(view::gaugeTicksLit(true, 0, 6000), 1) << "tick 0 is lit at 0";
    EXPECT_EQ(view::gaugeTicksLit(true, 9000, 6000), 48);
    EXPECT_EQ(view::gaugeTicksLit(true, -5, 6000), 1);
    EXPECT_EQ(view::gaugeTicksLit(false, 3000, 6000), 0);
    view::DrawList d;
    auto col = view::palette(false);
    view::drawGauge(d, col, 300, 235, 92, col.accent, true, 3000, 6000);
    // The ticks are the gauge's only line ops, so counting lines counts ticks, and those in the
    // accent colour are the lit ones.
    int lit = 0, total = 0;
    for (const DrawOp& op : d.ops)
        if (op.kind == DrawOp::Kind::line) {
            ++total;
            if (op.color == col.accent) ++lit;
        }
    EXPECT_EQ(total, 48);
    EXPECT_EQ(lit, 24);
    // Tick 0 at 140°, the last at 400° (= 40°), from radius − 12 to radius.
    const DrawOp& first = d.ops[0];
    // The second point is the outer end. For 140° it is about (229.5, 294.1), which is lower left
    // of the centre because y grows downwards. Reading it from the first op also fixes that the
    // ticks are drawn before everything else.
    EXPECT_NEAR(first.pts[1].x, 300 + 92 * std::cos(140 * std::numbers::pi / 180), 1e-9);
    EXPECT_NEAR(first.pts[1].y, 235 + 92 * std::sin(140 * std::numbers::pi / 180), 1e-9);
    // The scale is labelled at its quarters, each 1500 apart for a maximum of 6000.
    EXPECT_TRUE(d.findText("0") && d.findText("1500") && d.findText("3000") && d.findText("4500") && d.findText("6000"));
    view::DrawList small;
    // A dial of radius 24 has no room for its contents, so nothing is drawn at all, not even a
    // part of it.
    view::drawGauge(small, col, 0, 0, 24, col.accent, true, 1, 2);
    EXPECT_TRUE(small.ops.empty());
}

TEST(LiveScreen, Ease) {
    // The step is exponential: 1 - exp(-0.033 / 0.065) = 0.398 of the remaining distance.
    EXPECT_NEAR(view::easeToward(0, 1, 0.033, 0.065), 0.398, 1e-3);
    // An exponential alone would never arrive. The snap lets callers compare with the target
    // exactly, which the end of the page fade and the removal of hover entries rely on.
    EXPECT_EQ(view::easeToward(0.99, 1, 0.001, 0.065), 1) << "snaps within 0.015";
    EXPECT_EQ(view::easeToward(0.3, 1, 0, 0.065), 0.3);
    // A clock that stands still or runs backwards must leave the level alone, while a time
    // constant of 0 jumps to the target without dividing by it.
    EXPECT_EQ(view::easeToward(0.3, 1, -1, 0.065), 0.3);
    EXPECT_EQ(view::easeToward(0.3, 1, 0.05, 0), 1);
}

TEST(LiveScreen, Picture) {
    Json st{{"state", "online"}, {"latest", goodSample(88)}, {"rpm", 3120.0}, {"capture", "recording"}};
    view::LiveInput in;
    in.W = 1100;
    in.H = 740;
    in.status = &st;
    // The dial's position and its printed number are separate inputs: the needle value is 3000,
    // but the text expected below is the 3120 from the status.
    in.gaugeRpm = 3000;
    in.gaugeSpeed = 88;
    auto d = view::buildLive(in);
    for (const char* t : {"TRYB POMIAROWY / GNSS", "88", "km/h", "3120", "RPM est.", "POMIAR W TOKU",
                          "Automatyczne wykrywanie końca • ESC: powrót do wykresu"})
        EXPECT_TRUE(d.findText(t)) << t;
    // The bar's segments are fills with no text, so they are recognised by sharing the top and
    // bottom edge that the layout gives for the bar.
    int bar = 0, barLit = 0;
    view::IRect barAt = view::liveLayout(1100, 740, false).bar;
    for (const DrawOp& op : d.ops)
        if (op.kind == DrawOp::Kind::fill && op.r.T == barAt.T && op.r.B == barAt.B) {
            ++bar;
            if (op.color == in.colors.accent) ++barLit;
        }
    EXPECT_EQ(bar, 36);
    EXPECT_EQ(barLit, 18);
    // Gauge centres and radius for 1100 px.
    const DrawOp* speedUnit = d.findText("km/h");
    // With two dials the speed dial is centred at (550 + 16) / 2 = 283. Once only one is left,
    // while coasting, its centre moves to the middle of the window at 550.
    EXPECT_EQ((speedUnit->r.L + speedUnit->r.R) / 2, (1100 / 2 + 16) / 2);
    // One face per dial, grown so its widest value fills the dial's inside.
    EXPECT_EQ(d.findText("3120")->font, view::FontRole::live64);
    EXPECT_EQ(d.findText("88")->font, view::FontRole::live64);
    EXPECT_GT(d.findText("88")->fontScale, d.findText("3120")->fontScale);

    // Coasting: one gauge, overlay with its seconds.
    st["capture"] = "coasting";
    st["rpm"] = nullptr;
    // The title and the seconds are separate fields that are drawn as one text with two spaces
    // between them.
    in.overlay = {"WYBIEG", "12 s", view::kCoastRedEven};
    d = view::buildLive(in);
    EXPECT_FALSE(d.findText("RPM est."));
    EXPECT_TRUE(d.findText("WYBIEG  12 s"));
    EXPECT_TRUE(d.findText("Rozłącz napęd, gdy bezpiecznie • bez gazu i hamowania"));
    EXPECT_EQ((d.findText("km/h")->r.L + d.findText("km/h")->r.R) / 2, 550);
    // Armed, no sample yet.
    Json armed{{"state", "online"}, {"capture", "armed"}};
    in.status = &armed;
    // The overlay must be cleared by hand, or the coasting text would stay in front of the armed
    // state.
    in.overlay = {};
    d = view::buildLive(in);
    EXPECT_TRUE(d.findText("OCZEKIWANIE"));
    EXPECT_TRUE(d.findText("—"));
    in.overlay = {"GO!", "", view::kGoGreen};
    EXPECT_EQ(view::buildLive(in).findText("GO!")->color, view::kGoGreen);
}

TEST(LiveScreen, AnimationStep) {
    ManualClock clock;
    view::AnimState st;
    view::AnimInputs in;
    std::set<Ctl> disabled;
    // The set is captured by reference, so later changes to it take effect without setting the
    // callback again.
    in.enabled = [&](Ctl id) { return !disabled.count(id); };
    in.visible = [](Ctl) { return true; };
    in.now = clock.now();
    view::animateUI(st, in);  // first step sets the time

    st.hovered = {Ctl::Arm};
    clock.advance(std::chrono::milliseconds(33));
    in.now = clock.now();
    auto r = view::animateUI(st, in);
    // One 33 ms step from 0 gives the same 0.398 as in the Ease test. The result lists the control
    // for repainting, and the window as a whole is left alone.
    EXPECT_NEAR(st.hover[Ctl::Arm], 0.398, 1e-3);
    EXPECT_EQ(r.controls, std::vector<Ctl>{Ctl::Arm});
    EXPECT_FALSE(r.window);
    // The mouse leaves: the level eases back and the entry goes at 0.
    st.hovered.clear();
    // Enough steps for the level to snap to exactly 0, which is when its entry may go. Finished
    // controls then no longer take part in later steps.
    for (int i = 0; i < 30; ++i) {
        clock.advance(std::chrono::milliseconds(50));
        in.now = clock.now();
        view::animateUI(st, in);
    }
    EXPECT_FALSE(st.hover.count(Ctl::Arm));
    // A disabled hovered control does not light up; nothing to repaint.
    st.hovered = {Ctl::StopCancel};
    disabled = {Ctl::StopCancel};
    clock.advance(std::chrono::milliseconds(50));
    in.now = clock.now();
    r = view::animateUI(st, in);
    EXPECT_TRUE(r.controls.empty());
    // A long pause counts as 33 ms.
    st.hovered = {Ctl::Arm};
    clock.advance(std::chrono::seconds(5));
    in.now = clock.now();
    view::animateUI(st, in);
    // Taken at face value, five seconds would have lit the control fully in one jump. With the
    // limit the light-up stays visible after a stall.
    EXPECT_NEAR(st.hover[Ctl::Arm], 0.398, 1e-3);
    // Modal dialog: nothing moves.
    double before = st.hover[Ctl::Arm];
    in.modal = true;
    clock.advance(std::chrono::milliseconds(50));
    in.now = clock.now();
    r = view::animateUI(st, in);
    // The control is still hovered and not yet fully lit, so an unchanged level proves that the
    // dialog stopped the step.
    EXPECT_EQ(st.hover[Ctl::Arm], before);
    EXPECT_TRUE(r.controls.empty());
    in.modal = false;

    // Page fade repaints the tabs until it reaches 1.
    st.fade = 0;
    clock.advance(std::chrono::milliseconds(50));
    in.now = clock.now();
    EXPECT_TRUE(view::animateUI(st, in).tabs);
    // The fade has to land on exactly 1, otherwise the tabs would be repainted for ever.
    for (int i = 0; i < 40; ++i) {
        clock.advance(std::chrono::milliseconds(50));
        in.now = clock.now();
        view::animateUI(st, in);
    }
    EXPECT_EQ(st.fade, 1);
    clock.advance(std::chrono::milliseconds(50));
    in.now = clock.now();
    EXPECT_FALSE(view::animateUI(st, in).tabs);

    // Gauges follow the targets while the live screen is shown, else reset.
    in.liveShown = true;
    in.targetSpeed = 100;
    in.targetRpm = 4000;
    clock.advance(std::chrono::milliseconds(50));
    in.now = clock.now();
    EXPECT_TRUE(view::animateUI(st, in).window);
    // After one step each needle is on its way but not there. Leaving the live screen sets both to
    // 0 at once, so the next visit starts from rest.
    EXPECT_GT(st.gaugeSpeed, 0);
    EXPECT_LT(st.gaugeSpeed, 100);
    in.liveShown = false;
    clock.advance(std::chrono::milliseconds(50));
    in.now = clock.now();
    EXPECT_FALSE(view::animateUI(st, in).window);
    EXPECT_EQ(st.gaugeSpeed, 0);
    EXPECT_EQ(st.gaugeRpm, 0);

    Json coast{{"capture", "coasting"}, {"rpm", 3000}, {"latest", goodSample(54)}};
    // The engine speed is ignored while coasting even though the status still has 3000, because
    // the drive is disconnected then. The speed comes back from m/s as 15 * 3.6 = 54.
    EXPECT_EQ(view::liveRpmTarget(coast), 0);
    EXPECT_NEAR(view::liveSpeedTarget(coast), 54, 1e-9);
    EXPECT_EQ(view::liveSpeedTarget(Json::object()), 0);
}


}  // namespace
}  // namespace vt
