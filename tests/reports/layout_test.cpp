// The report page: whole op lists of representative reports, written down by
// hand from the page geometry, plus the scale and label placement rules.
#include <gtest/gtest.h>

#include <cmath>

#include "reports/fixtures/report_fixtures.h"
#include "reports/image_info.h"
#include "rava/standard_air.h"
#include "reports/layout.h"
#include "reports/layout_details.h"
#include "reports/layout_text.h"
#include "reports/layout_sources.h"
#include "reports/options.h"
#include "reports/text_metrics.h"
#include "support/testutil.h"

using vt::Json;
using vt::test::curve;
using vt::test::dump;

namespace {

// Every page below uses curves of points 150 rpm apart (the widest step that
// still joins) over 2000..2450 rpm with peaks of 120 KM and 240 Nm: rpmLo 2000,
// rpmHi 2500, hpTop 6*5*ceil(23.8/5) = 150, nmTop 6*5*ceil(62.5/5) = 390.
// X = 52 + 744*(rpm-2000)/500: 52, 275.2, 498.4, 721.6; Y = 531 - 374*v/top.
Json modCurve() { return curve({{2000, 50, 180}, {2150, 100, 240}, {2300, 115, 230}, {2450, 120, 215}}); }
Json stockCurve() { return curve({{2000, 40, 150}, {2150, 80, 200}, {2300, 95, 195}, {2450, 100, 190}}); }

Json manualWeather() {
    return Json{{"name", "Golf 1.9 TDI"}, {"engine", "1.9 TDI AXR"}, {"year", "2004"},
                {"weather_source", "Ręczne"}, {"temp", 21.5}, {"pressure", 1013.2}};
}

// The grid, axes and axis titles, identical for every page with these scales.
const char* kChart = R"(text 40 147 10 b #17202b |Nm|
text 792 147 10 b #d21d37 |KM|
path 0.55 #d2d2d2 52,531 796,531
text 20 534 9 #17202b |0|
text 804 534 9 #d21d37 |0|
path 0.55 #d2d2d2 52,468.67 796,468.67
text 20 471.67 9 #17202b |65|
text 804 471.67 9 #d21d37 |25|
path 0.55 #d2d2d2 52,406.33 796,406.33
text 20 409.33 9 #17202b |130|
text 804 409.33 9 #d21d37 |50|
path 0.55 #d2d2d2 52,344 796,344
text 20 347 9 #17202b |195|
text 804 347 9 #d21d37 |75|
path 0.55 #d2d2d2 52,281.67 796,281.67
text 20 284.67 9 #17202b |260|
text 804 284.67 9 #d21d37 |100|
path 0.55 #d2d2d2 52,219.33 796,219.33
text 20 222.33 9 #17202b |325|
text 804 222.33 9 #d21d37 |125|
path 0.55 #d2d2d2 52,157 796,157
text 20 160 9 #17202b |390|
text 804 160 9 #d21d37 |150|
path 0.55 #d2d2d2 52,157 52,531
text 40 545 9 #17202b |2000|
path 0.55 #d2d2d2 796,157 796,531
text 784 545 9 #17202b |2500|
path 1.4 #17202b 52,157 52,531
path 1.4 #17202b 52,531 796,531
path 1.4 #d21d37 796,157 796,531
text 370 560 10 #17202b |Obroty silnika [rpm]|
)";

const char* kHeaderRule = "path 0.8 #b9b9b9 226,15 226,65\n";

// The date line of the fixtures' "created" (2025-03-05 12:07:09 UTC) in the
// zone the test runs in; every digit is 556 wide, so its place is fixed.
std::string dateLine() {
    using namespace std::chrono;
    vt::CivilTime c = vt::localTime(sys_days{year{2025} / 3 / 5} + hours{12} + minutes{7} + seconds{9});
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d", c.day, c.month, c.year, c.hour, c.minute);
    return std::string("text 601.26 23 8 #17202b |Data pomiaru: ") + buf + "|\n";
}

// The fixtures' manual weather (21.5 °C, 1013.2 hPa) in standard air.
const char* kGolfAir = "DIN 70020: 120.3 KM | SAE J1349: 117.3 KM";

// One run: the power label fits at the first candidate (dy -25, dx -72,
// clamped to 792 - 145 = 647); the torque label is pushed off both curves to
// the third row (dy 31) and the second column (dx 10).
const char* kSingleRunBody = R"(text 24 88 12 b #17202b |RUN 1|
path 2.5 #17202b 76,84 106,84
text 117 88 12.5 b #d21d37 |Pwr  120,0 KM @ 2450 rpm|
text 351 88 12.5 b #2056bd |Tq  240,0 Nm @ 2150 rpm|
text 24 101 9.5 #17202b |Golf 1.9 TDI - SERIA|
text 351 101 8 #536175 |DIN 70020: 120.3 KM | SAE J1349: 117.3 KM|
text 602 88 9 #17202b |Temp: 21,5 °C|
text 704 88 9 #17202b |Ciśn.: 1013 hPa|
)";

const char* kSingleRunCurves = R"(path 2.5 #d21d37 52,406.33 275.2,281.67 498.4,244.27 721.6,231.8
path 2.5 #2056bd 52,358.38 275.2,300.85 498.4,310.44 721.6,324.82
box 718.6 228.8 6 6 #d21d37
path 0.75 #d21d37 721.6,231.8 721,222
box 647 206 145 16 #ffffff
text 651 217 9 b #d21d37 |R1  120,0 KM @ 2450 rpm|
box 272.2 297.85 6 6 #2056bd
path 0.75 #2056bd 275.2,300.85 285,331
box 285 331 145 16 #ffffff
text 289 342 9 b #2056bd |R1  240,0 Nm @ 2150 rpm|
path 2.5 #d21d37 502,558 518,558
text 522 561 8 #d21d37 |Moc - RUN 1|
path 2.5 #2056bd 502,572 518,572
text 522 575 8 #2056bd |Moment - RUN 1|
)";

Json singleRun() {
    Json r = vt::test::run(12, 3, "BASE", modCurve(), manualWeather());
    r["report_contact"] = "Warsztat Kowalski, tel. 600 100 200";
    return r;
}

std::string layoutDump(const Json& record) {
    auto ops = vt::reportLayout(record);
    EXPECT_TRUE(ops) << (ops ? "" : ops.error().message);
    return ops ? dump(*ops) : "";
}

TEST(ReportLayout, SingleRunPage) {
    std::string expected = std::string("box 0 0 842 595 #ffffff\n") + kHeaderRule +
                           "text 244 29 17 b #17202b |Golf 1.9 TDI|\n"
                           "text 244 44 10 #17202b |1.9 TDI AXR | 2004|\n"
                           "text 244 59 10 b #17202b |SERIA|\n" +
                           dateLine() + kSingleRunBody + kChart + kSingleRunCurves +
                           "text 460 590 7 #536175 |Warsztat Kowalski, tel. 600 100 200|\n"
                           "text 24 578 8 #536175 |Pomiar drogowy GNSS|\n";
    EXPECT_EQ(layoutDump(singleRun()), expected);
}

// Both pair pages draw the stock curve (thin) and then the modified one
// (thick). Four labels on crowded curves: each avoids all four curves, and
// the last one also the label above its peak (dy 31 is taken), ending on the
// fourth row (dy -46) and third column (dx -155).
const char* kPairCurves = R"(path 1.1 #d21d37 52,431.27 275.2,331.53 498.4,294.13 721.6,281.67
path 1.1 #2056bd 52,387.15 275.2,339.21 498.4,344 721.6,348.79
path 2.5 #d21d37 52,406.33 275.2,281.67 498.4,244.27 721.6,231.8
path 2.5 #2056bd 52,358.38 275.2,300.85 498.4,310.44 721.6,324.82
box 718.6 278.67 6 6 #d21d37
path 0.75 #d21d37 721.6,281.67 721,272
box 647 256 145 16 #ffffff
text 651 267 9 b #d21d37 |R1  100,0 KM @ 2450 rpm|
box 272.2 336.21 6 6 #2056bd
path 0.75 #2056bd 275.2,339.21 285,349
box 285 349 145 16 #ffffff
text 289 360 9 b #2056bd |R1  200,0 Nm @ 2150 rpm|
box 718.6 228.8 6 6 #d21d37
path 0.75 #d21d37 721.6,231.8 721,222
box 647 206 145 16 #ffffff
text 651 217 9 b #d21d37 |R2  120,0 KM @ 2450 rpm|
box 272.2 297.85 6 6 #2056bd
path 0.75 #2056bd 275.2,300.85 265,270
box 120 254 145 16 #ffffff
text 124 265 9 b #2056bd |R2  240,0 Nm @ 2150 rpm|
)";

std::string pairLegend(const std::string& first, const std::string& second) {
    return "path 1.1 #d21d37 502,558 518,558\n"
           "text 522 561 8 #d21d37 |Moc - " + first + "|\n"
           "path 1.1 #2056bd 502,572 518,572\n"
           "text 522 575 8 #2056bd |Moment - " + first + "|\n"
           "path 2.5 #d21d37 649,558 665,558\n"
           "text 669 561 8 #d21d37 |Moc - " + second + "|\n"
           "path 2.5 #2056bd 649,572 665,572\n"
           "text 669 575 8 #2056bd |Moment - " + second + "|\n";
}

TEST(ReportLayout, StockAndModifiedPair) {
    Json mod = vt::test::run(12, 3, "MOD stage 1", modCurve(), manualWeather());
    Json stock = vt::test::run(9, 3, "BASE", stockCurve(), Json{{"name", "Golf 1.9 TDI"}});
    Json record = vt::reportWithReference(mod, stock);
    ASSERT_TRUE(record.contains("report_reference"));
    std::string expected = std::string("box 0 0 842 595 #ffffff\n") + kHeaderRule +
                           "text 244 29 17 b #17202b |Golf 1.9 TDI|\n"
                           "text 244 44 10 #17202b |1.9 TDI AXR | 2004|\n"
                           "text 244 59 10 b #17202b |SERIA / MOD|\n" +
                           dateLine() +
                           "text 24 88 12 b #17202b |RUN 1|\n"
                           "path 1.1 #17202b 76,84 106,84\n"
                           "text 117 88 12.5 b #d21d37 |Pwr  100,0 KM @ 2450 rpm|\n"
                           "text 351 88 12.5 b #2056bd |Tq  200,0 Nm @ 2150 rpm|\n"
                           "text 24 101 9.5 #17202b |Golf 1.9 TDI - SERIA|\n"
                           "text 24 121 12 b #17202b |RUN 2|\n"
                           "path 2.5 #17202b 76,117 106,117\n"
                           "text 117 121 12.5 b #d21d37 |Pwr  120,0 KM @ 2450 rpm|\n"
                           "text 351 121 12.5 b #2056bd |Tq  240,0 Nm @ 2150 rpm|\n"
                           "text 24 134 9.5 #17202b |Golf 1.9 TDI - MOD|\n"
                           "text 351 134 8 #536175 |" + kGolfAir + "|\n"
                           "text 602 121 9 #17202b |Temp: 21,5 °C|\n"
                           "text 704 121 9 #17202b |Ciśn.: 1013 hPa|\n"
                           // 100 -> 120 KM and 200 -> 240 Nm: a gain, in green.
                           "text 117 148 10 b #1e8e3e |Przyrost: +20.0 KM (+20.0 %) / +40.0 Nm (+20.0 %)|\n" +
                           kChart + kPairCurves + pairLegend("RUN 1", "RUN 2") +
                           "text 24 578 8 #536175 |Pomiar drogowy GNSS|\n";
    EXPECT_EQ(layoutDump(record), expected);
    // Selected in the archive in either order: the same page.
    for (const auto& sel : {std::vector<Json>{stock, mod}, std::vector<Json>{mod, stock}}) {
        auto src = vt::archiveExportSource(sel);
        ASSERT_TRUE(src);
        EXPECT_EQ(layoutDump(*src), expected);
    }
}

// Runs that carry their 95 % interval print their peaks with it and draw
// their bands under every curve, the reference's fainter; a run without one
// next to them draws none.
TEST(ReportLayout, PeaksWithTheirUncertaintyAndBands) {
    auto banded = [](Json rec, double share) {
        Json& r = rec["result"];
        for (Json& p : r["curve"])
            for (const char* k : {"hp", "nm"}) {
                p[std::string(k) + "_lo"] = vt::num(p, k) * (1 - share);
                p[std::string(k) + "_hi"] = vt::num(p, k) * (1 + share);
            }
        for (const char* k : {"peak_hp", "peak_nm"})
            r["uncertainty"][k] = {vt::num(r, k) * (1 - share), vt::num(r, k) * (1 + share)};
        return rec;
    };
    Json mod = banded(vt::test::run(12, 3, "MOD stage 1", modCurve(), manualWeather()), 0.03);
    Json stock = banded(vt::test::run(9, 3, "BASE", stockCurve(), Json{{"name", "Golf 1.9 TDI"}}), 0.05);
    auto page = vt::reportLayout(vt::reportWithReference(mod, stock));
    ASSERT_TRUE(page) << page.error().message;
    std::string d = vt::test::dump(*page);
    // Each peak with its ±, power clear of torque and torque of the weather.
    auto textOp = [&](const vt::reportOps& ops, const std::string& t) -> const vt::reportOp* {
        for (const vt::reportOp& op : ops)
            if (op.kind == vt::reportKind::text && op.text == t) return &op;
        return nullptr;
    };
    for (const char* t : {"Pwr  100,0 ± 5,0 KM @ 2450 rpm", "Pwr  120,0 ± 3,6 KM @ 2450 rpm"}) {
        const vt::reportOp* op = textOp(*page, t);
        ASSERT_TRUE(op) << t << "\n" << d;
        EXPECT_EQ(op->x, 117);
        EXPECT_LE(op->x + vt::textWidth(op->text, op->size, true), 351 - 8) << t;
    }
    for (const char* t : {"Tq  200,0 ± 10,0 Nm @ 2150 rpm", "Tq  240,0 ± 7,2 Nm @ 2150 rpm"}) {
        const vt::reportOp* op = textOp(*page, t);
        ASSERT_TRUE(op) << t << "\n" << d;
        EXPECT_LE(op->x + vt::textWidth(op->text, op->size, true), 602 - 8) << t;
    }
    // A gain of 20 KM against ±5 and ±3.6: a real difference, said plainly.
    EXPECT_EQ(d.find("Różnica w granicach niepewności pomiaru"), std::string::npos);
    // Against ±15 and ±18 (±23.4 together) it is not.
    Json wideMod = banded(vt::test::run(12, 3, "MOD stage 1", modCurve(), manualWeather()), 0.15);
    Json wideStock = banded(vt::test::run(9, 3, "BASE", stockCurve(), Json{{"name", "Golf 1.9 TDI"}}), 0.15);
    auto wide = vt::reportLayout(vt::reportWithReference(wideMod, wideStock));
    ASSERT_TRUE(wide);
    const vt::reportOp* note = textOp(*wide, "Różnica w granicach niepewności pomiaru");
    ASSERT_TRUE(note) << vt::test::dump(*wide);
    const vt::reportOp* gain = nullptr;
    for (const vt::reportOp& op : *wide)
        if (op.kind == vt::reportKind::text && op.x == 117 && op.y == 148) gain = &op;
    ASSERT_TRUE(gain);
    EXPECT_EQ(note->y, gain->y);
    EXPECT_GT(note->x, gain->x + vt::textWidth(gain->text, gain->size, gain->bold));
    EXPECT_LT(note->x + vt::textWidth(note->text, note->size, false), 792);
    std::vector<const vt::reportOp*> areas;
    std::size_t firstArea = 0, firstCurve = 0;
    for (std::size_t i = 0; i < page->size(); ++i) {
        const vt::reportOp& op = (*page)[i];
        if (op.kind == vt::reportKind::area) {
            if (areas.empty()) firstArea = i;
            areas.push_back(&op);
        }
        if (op.kind == vt::reportKind::path && op.pts.size() > 2 && !firstCurve) firstCurve = i;
    }
    ASSERT_EQ(areas.size(), 4u);
    EXPECT_LT(firstArea, firstCurve);
    EXPECT_EQ(areas[0]->color, "#d21d37");
    EXPECT_EQ(areas[1]->color, "#2056bd");
    EXPECT_LT(areas[0]->opacity, areas[2]->opacity);
    for (const vt::reportOp* a : areas)
        for (const vt::reportPoint& p : a->pts) {
            EXPECT_GE(p.y, 157);
            EXPECT_LE(p.y, 531);
        }

    // A run stored before intervals were kept: as it always was.
    Json plain = vt::test::run(12, 3, "MOD stage 1", modCurve(), manualWeather());
    auto old = vt::reportLayout(vt::reportWithReference(plain, stock));
    ASSERT_TRUE(old);
    std::string o = vt::test::dump(*old);
    EXPECT_NE(o.find("text 117 121 12.5 b #d21d37 |Pwr  120,0 KM @ 2450 rpm|\n"), std::string::npos) << o;
    EXPECT_EQ(o.find("Różnica w granicach"), std::string::npos);
    int oldAreas = 0;
    for (const vt::reportOp& op : *old) oldAreas += op.kind == vt::reportKind::area;
    EXPECT_EQ(oldAreas, 2);  // the stock run's two
}

TEST(ReportLayout, ModelAndMeasurementPair) {
    Json model = vt::test::run(5, 0, "", stockCurve(),
                               Json{{"name", "Caddy 2.0 SDI"}, {"demo_preset", "caddy-bjb-2005-v1"},
                                    {"demo_variant", "stage1"}, {"weather_source", "MET Norway"}, {"temp", 12},
                                    {"pressure", 1008}, {"weather_alt_ok", false}, {"pressure_source", "model"}});
    model["demo"] = true;
    Json measured = vt::test::run(12, 3, "MOD", modCurve(), manualWeather());
    // Whichever is selected first, the measurement is the main record.
    Json record = vt::reportWithReference(model, measured);
    EXPECT_EQ(vt::num(record, "id"), 12);
    std::string expected = std::string("box 0 0 842 595 #ffffff\n") + kHeaderRule +
                           "text 244 29 17 b #17202b |Golf 1.9 TDI|\n"
                           "text 244 44 10 #17202b |1.9 TDI AXR | 2004|\n"
                           "text 244 59 10 b #17202b |MODEL / POMIAR|\n" +
                           dateLine() +
                           "text 24 88 12 b #17202b |MODEL|\n"
                           "path 1.1 #17202b 76,84 106,84\n"
                           "text 117 88 12.5 b #d21d37 |Pwr  100,0 KM @ 2450 rpm|\n"
                           "text 351 88 12.5 b #2056bd |Tq  200,0 Nm @ 2150 rpm|\n"
                           "text 24 101 9.5 #17202b |Caddy 2.0 SDI - STAGE 1 - MODEL (niepomiarowy)|\n"
                           "text 351 101 8 #536175 |DIN 70020: 99.1 KM | SAE J1349: 96.5 KM|\n"
                           "text 602 88 9 #17202b |Temp: 12,0 °C|\n"
                           "text 704 88 9 #17202b |Ciśn.: 1008 hPa (model)|\n"
                           "text 24 121 12 b #17202b |RUN 2|\n"
                           "path 2.5 #17202b 76,117 106,117\n"
                           "text 117 121 12.5 b #d21d37 |Pwr  120,0 KM @ 2450 rpm|\n"
                           "text 351 121 12.5 b #2056bd |Tq  240,0 Nm @ 2150 rpm|\n"
                           "text 24 134 9.5 #17202b |Golf 1.9 TDI - MOD - POMIAR|\n"
                           "text 351 134 8 #536175 |" + kGolfAir + "|\n"
                           "text 602 121 9 #17202b |Temp: 21,5 °C|\n"
                           "text 704 121 9 #17202b |Ciśn.: 1013 hPa|\n" +
                           kChart + kPairCurves + pairLegend("MODEL", "RUN 2") +
                           "text 24 578 8 #536175 |MODEL: dane syntetyczne, niepomiarowe | RUN 2: pomiar drogowy GNSS|\n"
                           "text 24 590 7 #536175 |Dane pogodowe: MET Norway (CC BY 4.0), przetworzone przez velTRACK|\n";
    EXPECT_EQ(layoutDump(record), expected);
}

TEST(ReportLayout, BrandedPageWithLogosAndPhoto) {
    vt::options o;
    o.Shop = {"Warsztat Kowalski & Syn", "", "  ", "www.kowalski.pl"};
    auto banner = vt::test::pngOf(200, 100, 0x204080);
    auto mark = vt::test::pngOf(300, 300, 0xd21d37);
    o.Logos[0].Enabled = true;  // Size 80: box 72 x 40, the 2:1 logo fills its width
    o.Logos[0].Data = banner;
    o.Logos[1].Enabled = true;  // Size 65: box 382.2 x 174.2 centred on (421, 344)
    o.Logos[1].Data = mark;
    Json record = singleRun();
    record["style"] = vt::styleRecord(o);
    auto photo = vt::test::jpegOf(320, 240, 0x808080);
    record["report_photo"] = Json::binary(photo);

    std::string expected = std::string("box 0 0 842 595 #ffffff\n") +
                           "text 121 19 7 b #17202b |Warsztat Kowalski & Syn|\n"
                           "text 121 31 7 b #17202b |www.kowalski.pl|\n"
                           "photo 24 14 72 36 200x100\n" +
                           kHeaderRule +
                           "text 244 29 17 b #17202b |Golf 1.9 TDI|\n"
                           "text 244 44 10 #17202b |1.9 TDI AXR | 2004|\n"
                           "text 244 59 10 b #17202b |SERIA|\n" +
                           dateLine() +
                           // 320 x 240 into 88 x 49: scale 49/240, centred horizontally.
                           "photo 741.33 12 65.33 49 320x240\n" +
                           kSingleRunBody + "photo 333.9 256.9 174.2 174.2 300x300\n" + kChart + kSingleRunCurves +
                           "text 460 590 7 #536175 |Warsztat Kowalski, tel. 600 100 200|\n"
                           "text 24 578 8 #536175 |Pomiar drogowy GNSS|\n";
    auto ops = vt::reportLayout(record);
    ASSERT_TRUE(ops) << ops.error().message;
    EXPECT_EQ(dump(*ops), expected);

    // The vehicle photo travels byte for byte; the logos are re-encoded
    // composites: the watermark at 20 % over white.
    std::vector<const vt::reportOp*> photos;
    for (const auto& op : *ops)
        if (op.kind == vt::reportKind::photo) photos.push_back(&op);
    ASSERT_EQ(photos.size(), 3u);
    EXPECT_EQ(photos[1]->image, photo);
    auto wm = vt::decodeImage(vt::bytesView(photos[2]->image));
    ASSERT_TRUE(wm) << wm.error().message;
    const auto* px = &wm->rgba[(150 * 300 + 150) * 4];
    // 0xd2 * 0.2 + 255 * 0.8 = 246, 0x1d * 0.2 + 204 = 210, 0x37 * 0.2 + 204 = 215
    EXPECT_NEAR(px[0], 246, 3);
    EXPECT_NEAR(px[1], 210, 3);
    EXPECT_NEAR(px[2], 215, 3);
}

TEST(ReportLayout, BrandingRules) {
    vt::options o;
    o.Shop = {"", "", "tel. 600 100 200", ""};
    o.Logos[0].Enabled = true;
    o.Logos[0].Size = 100;
    o.Logos[0].Data = vt::test::pngOf(400, 100, 0x000000);
    Json record = singleRun();
    record["style"] = vt::styleRecord(o);
    auto ops = vt::reportLayout(record);
    ASSERT_TRUE(ops);
    // Only line 3 filled: printed at the first row; the banner box narrows
    // to 90 x 50 as soon as any line is not empty, and the 4:1 logo fills it.
    EXPECT_EQ(vt::test::dumpOne((*ops)[1]), "text 121 19 7 b #17202b |tel. 600 100 200|");
    EXPECT_EQ(vt::test::dumpOne((*ops)[2]), "photo 24 25.75 90 22.5 400x100");

    // All lines empty: 190 wide. A long shop line is cut to 26.
    o.Shop = {"", "", "", ""};
    record["style"] = vt::styleRecord(o);
    ops = vt::reportLayout(record);
    ASSERT_TRUE(ops);
    EXPECT_EQ(vt::test::dumpOne((*ops)[1]), "photo 24 13.25 190 47.5 400x100");

    // A logo that is not a picture, or a disabled one, is silently left out.
    o.Shop = {"Auto-Serwis Mechanika Pojazdowa Sp. z o.o.", "", "", ""};
    o.Logos[0].Data = {'G', 'I', 'F', '8', '9', 'a'};
    record["style"] = vt::styleRecord(o);
    ops = vt::reportLayout(record);
    ASSERT_TRUE(ops);
    EXPECT_EQ(vt::test::dumpOne((*ops)[1]), "text 121 19 7 b #17202b |Auto-Serwis Mechanika P...|");
    EXPECT_EQ((*ops)[2].kind, vt::reportKind::path);
}

TEST(ReportLayout, ChangedLogoIsNeverAStalePicture) {
    // The printed logos are kept between reports; a logo of the same size in
    // another colour, or another opacity, must still come out as itself.
    auto watermarkRed = [](const vt::reportOps& ops) {
        for (const auto& op : ops)
            if (op.kind == vt::reportKind::photo) {
                auto img = vt::decodeImage(vt::bytesView(op.image));
                return img ? static_cast<int>(img->rgba[0]) - static_cast<int>(img->rgba[2]) : -999;
            }
        return -999;
    };
    Json record = singleRun();
    vt::options o;
    o.Logos[1].Enabled = true;
    o.Logos[1].Opacity = 100;
    std::vector<int> seen;
    for (auto [rgb, opacity] : std::vector<std::pair<std::uint32_t, int>>{{0xff0000, 100}, {0x0000ff, 100}, {0x0000ff, 0}, {0xff0000, 100}}) {
        o.Logos[1].Data = vt::test::pngOf(50, 50, rgb);
        o.Logos[1].Opacity = opacity;
        record["style"] = vt::styleRecord(o);
        auto ops = vt::reportLayout(record);
        ASSERT_TRUE(ops);
        seen.push_back(watermarkRed(*ops));
    }
    EXPECT_GT(seen[0], 200);             // red
    EXPECT_LT(seen[1], -200);            // blue
    EXPECT_NEAR(seen[2], 0, 4);          // invisible: white
    EXPECT_EQ(seen[3], seen[0]);
}

TEST(ReportLayout, DemoRecordAndWeatherTexts) {
    struct Case {
        Json profile;
        bool demo;
        std::vector<std::string> weather;  // the texts at x 602 and 704
    } cases[] = {
        // A demo record prints its weather even without a source.
        {{{"temp", 15}, {"pressure", 1013}}, true, {"Temp: 15,0 °C", "Ciśn.: 1013 hPa"}},
        {{{"temp", 15}, {"pressure", 1013}}, false, {}},
        {{{"weather_source", "Model offline"}, {"temp", 15}}, false, {}},
        {{{"weather_source", "Ręczne"}, {"pressure", 990}, {"weather_alt_ok", false}}, false, {"Ciśn.: 990 hPa"}},
        {{{"weather_source", "Bright Sky / DWD"}, {"pressure", 1021.6}, {"pressure_source", "GNSS"}},
         false,
         {"Ciśn.: 1022 hPa MSL"}},
        {{{"weather_source", "MET Norway"}, {"pressure", 977.6}, {"weather_alt_ok", true}, {"pressure_source", "GNSS"}},
         false,
         {"Ciśn.: 978 hPa"}},
    };
    for (const auto& c : cases) {
        Json r = vt::test::run(4, 1, "", modCurve(), c.profile);
        r["demo"] = c.demo;
        auto ops = vt::reportLayout(r);
        ASSERT_TRUE(ops);
        std::vector<std::string> got;
        bool demoMark = false, demoSource = false;
        for (const auto& op : *ops) {
            if (op.kind == vt::reportKind::text && (op.x == 602 || op.x == 704)) got.push_back(op.text);
            if (op.kind == vt::reportKind::text && op.text == "DEMO" && op.x == 770 && op.y == 590 && op.bold) demoMark = true;
            if (op.kind == vt::reportKind::text && op.text == "Historyczne dane demonstracyjne") demoSource = true;
        }
        EXPECT_EQ(got, c.weather) << c.profile.dump();
        EXPECT_EQ(demoMark, c.demo);
        EXPECT_EQ(demoSource, c.demo);
        // A demo run of no known variant is captioned "TEST".
        if (c.demo) {
            EXPECT_NE(dump(*ops).find("text 244 59 10 b #17202b |TEST|"), std::string::npos);
        }
    }
}

TEST(ReportLayout, CurveWithGapsAndSinglePointSegments) {
    // 2000 -> 2100 continues, 2100 -> 2251 (151 apart) breaks, 2251 stands
    // alone and is not drawn, 2500 -> 2600 is the last segment.
    Json c = curve({{2000, 50, 100}, {2100, 60, 110}, {2251, 150, 120}, {2500, 70, 130}, {2600, 80, 140}});
    auto ops = vt::reportLayout(vt::test::run(1, 1, "MOD", c));
    ASSERT_TRUE(ops);
    std::vector<std::size_t> redSegments;
    bool markerAtLonePeak = false;
    for (const auto& op : *ops) {
        // Power curves: red, the run's width, not the legend sample at y 558.
        if (op.kind == vt::reportKind::path && op.color == "#d21d37" && op.w == 2.5 && op.pts[0].y != 558)
            redSegments.push_back(op.pts.size());
        // The lone point still carries the power peak: 2251 rpm over 2000..3000.
        if (op.kind == vt::reportKind::box && op.color == "#d21d37" && std::fabs(op.x + 3 - (52 + 744 * 251.0 / 1000)) < 1e-9)
            markerAtLonePeak = true;
    }
    EXPECT_EQ(redSegments, (std::vector<std::size_t>{2, 2}));
    EXPECT_TRUE(markerAtLonePeak);
}

TEST(ReportLayout, RefusesCurvesItCannotDraw) {
    Json good = modCurve();
    struct Case {
        Json main, ref;
        const char* msg;
    } cases[] = {
        {curve({{2000, 50, 100}}), nullptr, "Pomiar: Brak wykresu"},
        {Json(nullptr), nullptr, "Pomiar: Brak wykresu"},
        {curve({{2000, NAN, 100}, {3000, 60, 110}}), nullptr, "Pomiar: Nieprawidłowe dane wykresu"},
        {curve({{2000, 50, 100}, {3000, 100001, 110}}), nullptr, "Pomiar: Nieprawidłowe dane wykresu"},
        {curve({{2000, 50, 100}, {2000, 60, 110}}), nullptr, "Pomiar: Nieprawidłowa kolejność RPM"},
        {curve({{3000, 50, 100}, {2000, 60, 110}}), nullptr, "Pomiar: Nieprawidłowa kolejność RPM"},
        {good, curve({{3000, 50, 100}, {2000, 60, 110}}), "Referencja: Nieprawidłowa kolejność RPM"},
        {good, curve({{3000, INFINITY, 100}, {4000, 60, 110}}), "Referencja: Nieprawidłowe dane wykresu"},
    };
    for (const auto& c : cases) {
        Json rec = vt::test::run(12, 3, "MOD", good);
        rec["result"]["curve"] = c.main;
        if (!c.ref.is_null()) {
            Json ref = vt::test::run(9, 3, "BASE", good);
            ref["result"]["curve"] = c.ref;
            rec["report_reference"] = ref;
        }
        auto ops = vt::reportLayout(rec);
        ASSERT_FALSE(ops) << c.msg;
        EXPECT_EQ(ops.error().message, c.msg);
    }
    // A reference that forms no pair is not drawn, so its curve does not matter.
    Json rec = vt::test::run(12, 3, "MOD", good);
    Json other = vt::test::run(9, 4, "BASE", curve({{1, 1, 1}}));
    rec["report_reference"] = other;
    EXPECT_TRUE(vt::reportLayout(rec));
}

TEST(ReportLayout, NonRecordCurveElementsAreNoPoints) {
    // The curve check counts only records as points; the page must agree,
    // or a stray number would draw a point at 0 rpm and widen the scale.
    Json clean = singleRun();
    Json odd = clean;
    Json c = Json::array({7, "x"});
    for (const auto& p : modCurve()) {
        c.push_back(p);
        c.push_back(nullptr);
    }
    odd["result"]["curve"] = c;
    EXPECT_EQ(layoutDump(odd), layoutDump(clean));
    EXPECT_EQ(vt::bounds(c, Json()), vt::bounds(modCurve(), Json()));
}

TEST(ReportLayout, HostileNamesStayOneBoundedLine) {
    std::string emoji = "\xF0\x9F\x9A\x97";  // U+1F697
    Json p{{"name", "  <b>Kowalski & Syn</b> (\"GT\")\t\n\x01" + emoji + std::string(100, 'x')}};
    auto ops = vt::reportLayout(vt::test::run(1, 1, "MOD", modCurve(), p));
    ASSERT_TRUE(ops);
    const auto& title = (*ops)[2];
    ASSERT_EQ(title.kind, vt::reportKind::text);
    // Whitespace runs collapse, the rest is kept for the writers to escape,
    // and the title is cut where it would run into the details column.
    EXPECT_EQ(title.text.substr(0, 38), "<b>Kowalski & Syn</b> (\"GT\") \x01" + emoji + "xxxx");
    EXPECT_EQ(title.text.substr(title.text.size() - 3), "…");
    EXPECT_LE(244 + vt::textWidth(title.text, 17, true), (*ops)[5].x - 14);
}

// What a customer's data can hold, and the header and the run rows still
// laid out in their boxes: every text ends before the next one starts.
TEST(ReportLayout, CrowdedHeaderAndRowsNeverOverlap) {
    std::string emoji = "\xF0\x9F\x9A\x97";
    std::string emojiName;
    for (int i = 0; i < 40; ++i) emojiName += emoji;
    std::string longName;
    for (int i = 0; i < 50; ++i) longName += "Škoda Wąż ";
    struct Case {
        const char* what;
        std::string name, plate, customer;
    } cases[] = {
        {"500-character name", longName, "WX 12345", "Jan Kowalski"},
        {"emoji-only name", emojiName, "", ""},
        {"control characters in the plate", "Golf", std::string("WX\x01\x1b[31m 1\t2\r\n34\x7f", 18), "Kowalski"},
        {"everything long", longName, longName, longName},
    };
    for (const auto& c : cases) {
        Json profile = manualWeather();
        profile["name"] = c.name;
        Json mod = vt::test::run(12, 3, "MOD", modCurve(), profile);
        Json stock = vt::test::run(9, 3, "BASE", stockCurve(), profile);
        Json rec = vt::reportWithReference(mod, stock);
        rec["report_vehicle"] = Json{{"plate", c.plate}, {"customer", c.customer}};
        auto ops = vt::reportLayout(rec);
        ASSERT_TRUE(ops) << c.what;
        struct Span {
            double L, R, y, size;
            std::string text;
        };
        std::vector<Span> spans;
        for (const auto& op : *ops) {
            if (op.kind != vt::reportKind::text) continue;
            EXPECT_EQ(op.text.find_first_of("\x01\x1b\t\r\n\x7f"), std::string::npos) << c.what << ": " << op.text;
            spans.push_back({op.x, op.x + vt::textWidth(op.text, op.size, op.bold), op.y, op.size, op.text});
        }
        // Texts whose lines share any height (from the cap height above
        // the baseline to the descenders below) must not share any width.
        for (std::size_t i = 0; i < spans.size(); ++i)
            for (std::size_t j = i + 1; j < spans.size(); ++j) {
                const Span &a = spans[i], &b = spans[j];
                bool sameLine = a.y - 0.72 * a.size < b.y + 0.21 * b.size && b.y - 0.72 * b.size < a.y + 0.21 * a.size;
                if (sameLine) {
                    EXPECT_TRUE(a.R <= b.L || b.R <= a.L) << c.what << ": |" << a.text << "| and |" << b.text << "|";
                }
            }
        for (const auto& sp : spans) EXPECT_LE(sp.R, 822) << c.what << ": " << sp.text;
    }
}

TEST(ReportScales, AxisTopAndBounds) {
    EXPECT_EQ(vt::axisTop(0, 5, 0.84), 30);
    EXPECT_EQ(vt::axisTop(0, 10, 0.64), 60);
    EXPECT_EQ(vt::axisTop(NAN, 5, 0.84), 30);
    EXPECT_EQ(vt::axisTop(-4, 5, 0.84), 30);
    EXPECT_EQ(vt::axisTop(152.3, 5, 0.84), 210);  // m = 30.2, step 5, 6*5*7
    // m >= 100: the step is a tenth of the power of ten below m.
    EXPECT_EQ(vt::axisTop(700, 10, 0.64), 1140);  // m = 182.3, step 10, 6*10*19
    EXPECT_EQ(vt::axisTop(19 * 5.04, 5, 0.84), 114);  // m = 19: step 1
    EXPECT_EQ(vt::ravaAxes(152.3, 0), (std::pair<double, double>{210, 60}));

    EXPECT_EQ(vt::bounds(Json::array(), Json(nullptr)), (vt::reportScale{1000, 5000, 300, 600}));
    auto s = vt::bounds(curve({{2210, 10, 20}, {5010, 152.3, 310}}), curve({{1990, 160, 300}}));
    EXPECT_EQ(s, (vt::reportScale{1500, 5500, vt::axisTop(160, 5, 0.84), vt::axisTop(310, 10, 0.64)}));
    // A single rpm still spans one 500 rpm division.
    EXPECT_EQ(vt::bounds(curve({{3000, 1, 1}}), Json()).rpmHi, 3500);
}

TEST(ReportLabels, CandidatesClampPlacedAndObstacles) {
    using vt::labelRect;
    // A peak near the right edge: clamped to 792 - 145 = 647.
    auto b = vt::reportPeakLabelBox(56, 161, 792, 527, 790, 300, false, {}, {});
    EXPECT_TRUE(b.ok);
    EXPECT_EQ(b.rect, (labelRect{647, 275, 792, 291}));
    // Torque tries below first; near the bottom it is clamped to 527 - 16.
    b = vt::reportPeakLabelBox(56, 161, 792, 527, 300, 520, true, {}, {});
    EXPECT_EQ(b.rect, (labelRect{228, 511, 373, 527}));
    // A placed label within 3 points pushes to the next dx.
    b = vt::reportPeakLabelBox(56, 161, 792, 527, 400, 300, false, {{200, 280, 330, 290}}, {});
    EXPECT_EQ(b.rect, (labelRect{410, 275, 555, 291}));
    // 3 points apart exactly is allowed.
    b = vt::reportPeakLabelBox(56, 161, 792, 527, 400, 300, false, {{150, 280, 325, 290}}, {});
    EXPECT_EQ(b.rect, (labelRect{328, 275, 473, 291}));
    // Obstacles everywhere: the first candidate clear of labels wins.
    std::vector<std::vector<vt::reportPoint>> wall{{{0, 0}, {842, 0}, {842, 595}, {0, 595}, {0, 0}}};
    wall.push_back({{0, 0}, {842, 595}});
    wall.push_back({{0, 300}, {842, 300}, {0, 250}, {842, 400}, {0, 450}, {842, 200}});
    b = vt::reportPeakLabelBox(56, 161, 792, 527, 400, 300, false, {}, wall);
    EXPECT_TRUE(b.ok);
    EXPECT_EQ(b.rect, (labelRect{328, 275, 473, 291}));
    // Every candidate near a placed label: none.
    b = vt::reportPeakLabelBox(56, 161, 792, 527, 400, 300, false, {{0, 0, 842, 595}}, {});
    EXPECT_FALSE(b.ok);
}

TEST(ReportLabels, IdenticalCurvesKeepLabelsApartOrDropThem) {
    // A run compared with a copy of itself: the second run's labels never
    // overlap the first run's by less than 3 points.
    Json c = Json::array();
    for (int r = 2000; r <= 5000; r += 50)
        c.push_back(Json{{"rpm", r}, {"hp", 40 + 0.03 * (r - 2000) - 0.000004 * (r - 2000) * (r - 2000)},
                         {"nm", 220 - 0.00001 * (r - 3000) * (r - 3000)}});
    Json mod = vt::test::run(12, 3, "MOD", c), stock = vt::test::run(9, 3, "BASE", c);
    auto ops = vt::reportLayout(vt::reportWithReference(mod, stock));
    ASSERT_TRUE(ops);
    std::vector<vt::labelRect> labels;
    for (const auto& op : *ops)
        if (op.kind == vt::reportKind::box && op.color == "#ffffff" && op.w == 145 && op.h == 16)
            labels.push_back({int(op.x), int(op.y), int(op.x + op.w), int(op.y + op.h)});
    ASSERT_GE(labels.size(), 2u);
    for (std::size_t i = 0; i < labels.size(); ++i)
        for (std::size_t j = i + 1; j < labels.size(); ++j) {
            const auto &a = labels[i], &p = labels[j];
            bool near = a.L < p.R + 3 && p.L - 3 < a.R && a.T < p.B + 3 && p.T - 3 < a.B;
            EXPECT_FALSE(near) << i << " " << j;
        }
    for (const auto& l : labels) {
        EXPECT_GE(l.L, 56);
        EXPECT_LE(l.R, 792);
        EXPECT_GE(l.T, 161);
        EXPECT_LE(l.B, 527);
    }
}

TEST(ReportText, ShortDecAndRunLabel) {
    EXPECT_EQ(vt::shortText("  Golf \t 1.9\nTDI  ", 49), "Golf 1.9 TDI");
    EXPECT_EQ(vt::shortText(std::string(60, 'a'), 49), std::string(46, 'a') + "...");
    EXPECT_EQ(vt::shortText(std::string(49, 'a'), 49), std::string(49, 'a'));
    // Counted in code points, never cut inside a letter.
    EXPECT_EQ(vt::shortText("Zażółć gęślą jaźń", 10), "Zażółć ...");
    EXPECT_EQ(vt::dec(152.34), "152,3");
    EXPECT_EQ(vt::dec(0), "0,0");
    EXPECT_EQ(vt::dec(-3.25), "-3,2");  // an exact tie goes to the even digit, as printf does

    struct Case {
        Json run;
        const char* label;
    } cases[] = {
        {Json(nullptr), "—"},
        {{{"label", "base"}}, "SERIA"},
        {{{"label", "Seria 1"}}, "SERIA"},
        {{{"label", "mod2"}}, "MOD"},
        {{{"label", "Test"}}, "TEST"},
        {{{"demo", true}}, "TEST"},
        {{{"demo", true}, {"profile", {{"demo_preset", "caddy-bjb-2005-v1"}, {"demo_variant", "stock"}}}}, "SERIA"},
        {{{"demo", true}, {"profile", {{"demo_preset", "caddy-bjb-2005-v1"}, {"demo_variant", "stage1"}}}}, "STAGE 1"},
        {{{"demo", true}, {"profile", {{"demo_preset", "other"}, {"demo_variant", "stage1"}}}}, "TEST"},
    };
    for (const auto& c : cases) EXPECT_EQ(vt::reportRunLabel(c.run), c.label) << c.run.dump();
}

TEST(ReportLayout, IsPureAndDeterministic) {
    Json rec = vt::reportWithReference(vt::test::run(12, 3, "MOD", modCurve(), manualWeather()),
                                       vt::test::run(9, 3, "BASE", stockCurve()));
    Json before = rec;
    auto a = vt::reportLayout(rec), b = vt::reportLayout(rec);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    EXPECT_EQ(rec, before);
}

TEST(ReportComposite, ReducesLargeLogosAndBlendsOverBackground) {
    vt::Image img;
    img.width = 2050;
    img.height = 10;
    img.rgba.assign(static_cast<std::size_t>(img.width) * img.height * 4, 0);
    for (int x = 0; x < img.width; ++x) {
        auto* p = &img.rgba[static_cast<std::size_t>(x) * 4];
        p[0] = static_cast<std::uint8_t>(x % 3 == 0 ? 255 : 0);  // every third column red
        p[3] = static_cast<std::uint8_t>(x < 1000 ? 255 : 0);    // right part transparent
    }
    vt::logoSetting s;
    s.Opacity = 100;
    // a = ceil(2050 / 1024) = 3: 683 x 3 pixels, samples from columns 0, 3, 6, ...
    auto out = vt::composite(img, s, 0x000080);
    EXPECT_EQ(out.width, 683);
    EXPECT_EQ(out.height, 3);
    auto at = [&](int x) { return &out.rgba[static_cast<std::size_t>(x) * 4]; };
    EXPECT_EQ(at(1)[0], 255);  // source column 3: red, opaque
    EXPECT_EQ(at(1)[2], 0);
    EXPECT_EQ(at(400)[0], 0);  // source column 1200: transparent, background shows
    EXPECT_EQ(at(400)[2], 0x80);
    EXPECT_EQ(at(400)[3], 255);
    s.Opacity = 50;  // 127/255 of the red over navy
    out = vt::composite(img, s, 0x000080);
    EXPECT_EQ(at(1)[0], 127);
    EXPECT_EQ(at(1)[2], 64);
    // A 1 x 1 picture reduced still keeps one pixel.
    vt::Image tiny{1, 1, {1, 2, 3, 255}};
    EXPECT_EQ(vt::composite(tiny, s, 0xffffff).width, 1);
}

TEST(ReportStem, NamesKindsDatesAndPairs) {
    // 12:07 UTC is the same calendar day in every zone from UTC-11 to UTC+11.
    Json mod = vt::test::run(12, 3, "MOD stage 1", modCurve(), Json{{"name", "  Golf 1.9 TDI "}});
    mod["result"]["peak_hp"] = 150.6;
    Json stock = vt::test::run(9, 3, "BASE", stockCurve());
    EXPECT_EQ(vt::reportStem(vt::reportWithReference(mod, stock)), "Golf 1.9 TDI 151KM MOD 05.03.25 #12 porownanie #9");
    EXPECT_EQ(vt::reportStem(mod), "Golf 1.9 TDI 151KM MOD 05.03.25 #12");

    struct Case {
        Json name;
        const char* label;
        bool demo;
        Json created;
        double hp;
        const char* stem;
    } cases[] = {
        {std::string(60, 'A'), "base", false, "2025-03-05 12:07:09", 99.5, nullptr},
        {"<>:\"/\\|?*", "Seria", false, "2025-03-05 12:07:09", 0, "Pojazd 0KM SERIA 05.03.25 #7"},
        {"  ", "modyfikacja", false, "2025-03-05 12:07:09", -5, "Pojazd 0KM MOD 05.03.25 #7"},
        {"..Audi/A4\t\x01..", "xyz", false, "2025-02-30 12:00:00", NAN, "Audi A4 0KM TEST bez-daty #7"},
        {"a/../b", "MOD", true, "2025-03-05T12:07:09", 100, "a .. b 100KM DEMO bez-daty #7"},
        {"Żuk  A11 \x7f\xc2\x9f end", "", false, 20250305, 1e6, "Żuk A11 end 1000000KM TEST bez-daty #7"},
        // Years a wall clock cannot hold are no date, not an overflow.
        {"Golf", "MOD", false, "9999-12-31 23:59:59", 100, "Golf 100KM MOD bez-daty #7"},
        {"Golf", "MOD", false, "1012-06-01 12:00:00", 100, "Golf 100KM MOD bez-daty #7"},
    };
    for (const auto& c : cases) {
        Json r = vt::test::run(7, 1, c.label, modCurve(), Json{{"name", c.name}});
        r["demo"] = c.demo;
        r["created"] = c.created;
        r["result"]["peak_hp"] = c.hp;
        std::string stem = vt::reportStem(r);
        if (c.stem) EXPECT_EQ(stem, c.stem) << c.name.dump();
        else EXPECT_EQ(stem, std::string(32, 'A') + " 100KM SERIA 05.03.25 #7");  // a tie at .5 goes to the even 100
    }
    // A reference that forms no pair adds nothing.
    Json other = vt::test::run(9, 4, "BASE", stockCurve());
    Json rec = mod;
    rec["report_reference"] = other;
    EXPECT_EQ(vt::reportStem(rec), "Golf 1.9 TDI 151KM MOD 05.03.25 #12");
}

TEST(ReportSources, SelectionRules) {
    Json mod = vt::test::run(12, 3, "MOD", modCurve());
    Json stock = vt::test::run(9, 3, "BASE", stockCurve());
    Json otherCar = vt::test::run(8, 4, "BASE", stockCurve());
    Json model = vt::test::run(5, 0, "", stockCurve());
    model["demo"] = true;
    auto refId = [](const vt::Result<Json>& r) { return vt::num(vt::get(*r, "report_reference"), "id"); };

    EXPECT_TRUE(vt::sameSavedRun(mod, mod));
    EXPECT_FALSE(vt::sameSavedRun(mod, stock));
    Json unsaved = mod;
    unsaved["id"] = 0;
    EXPECT_FALSE(vt::sameSavedRun(unsaved, unsaved));
    EXPECT_FALSE(vt::sameSavedRun(mod, Json()));

    // One run: a copy without any reference it carried.
    Json carrying = mod;
    carrying["report_reference"] = stock;
    auto one = vt::archiveExportSource({carrying});
    ASSERT_TRUE(one);
    EXPECT_FALSE(one->contains("report_reference"));
    // A pair in either order: the modified run is the main record.
    for (const auto& sel : {std::vector<Json>{stock, mod}, std::vector<Json>{mod, stock}}) {
        auto r = vt::archiveExportSource(sel);
        ASSERT_TRUE(r);
        EXPECT_EQ(vt::num(*r, "id"), 12);
        EXPECT_EQ(refId(r), 9);
    }
    // A model and a measurement: the measurement is the main record.
    auto mixed = vt::archiveExportSource({model, stock});
    ASSERT_TRUE(mixed);
    EXPECT_EQ(vt::num(*mixed, "id"), 9);
    EXPECT_EQ(refId(mixed), 5);

    struct Bad {
        std::vector<Json> runs;
        const char* msg;
    } bad[] = {
        {{mod, otherCar}, "Wybierz SERIĘ i MOD tego samego pojazdu lub model i pomiar"},
        // Two selected, one of them gone: still two runs that make no pair.
        {{mod, Json()}, "Wybierz SERIĘ i MOD tego samego pojazdu lub model i pomiar"},
        {{stock, stock}, "Wybierz SERIĘ i MOD tego samego pojazdu lub model i pomiar"},
        {{}, "Zaznacz jeden pomiar lub dwa: SERIA i MOD"},
        {{Json()}, "Zaznacz jeden pomiar lub dwa: SERIA i MOD"},
        {{mod, stock, otherCar}, "Zaznacz jeden pomiar lub dwa: SERIA i MOD"},
    };
    for (const auto& b : bad) {
        auto r = vt::archiveExportSource(b.runs);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message, b.msg);
    }

    auto none = vt::currentReportSource(Json(), stock);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().message, "Wybierz pomiar");
    auto cur = vt::currentReportSource(mod, Json());
    ASSERT_TRUE(cur);
    EXPECT_FALSE(cur->contains("report_reference"));
    EXPECT_FALSE(vt::currentReportSource(mod, mod)->contains("report_reference"));
    EXPECT_EQ(refId(vt::currentReportSource(mod, stock)), 9);
    auto unpaired = vt::currentReportSource(mod, otherCar);
    ASSERT_FALSE(unpaired);
    EXPECT_EQ(unpaired.error().message, "Wybierz SERIĘ i MOD tego samego pojazdu lub model i pomiar");

    // Exporting the current run or its reference alone gives the comparison.
    EXPECT_EQ(refId(vt::archiveExportWithComparison({stock}, mod, stock)), 9);
    EXPECT_EQ(vt::num(*vt::archiveExportWithComparison({stock}, mod, stock), "id"), 12);
    EXPECT_FALSE(vt::archiveExportWithComparison({otherCar}, mod, stock)->contains("report_reference"));
    EXPECT_FALSE(vt::archiveExportWithComparison({mod}, mod, mod)->contains("report_reference"));
    EXPECT_FALSE(vt::archiveExportWithComparison({mod}, mod, Json())->contains("report_reference"));
}

TEST(ReportPhoto, AttachedFromTheVehiclePhotoFile) {
    vt::test::TempDir dir;
    Json rec = vt::test::run(12, 3, "MOD", modCurve());
    // A transparent PNG is laid on white before it becomes a JPEG.
    vt::test::writeFile(dir.path() / "vehicle_3.photo", vt::test::asString(vt::test::pngOf(64, 48, 0x000000, 0)));
    Json with = vt::attachReportPhoto(rec, dir.str());
    ASSERT_TRUE(with["report_photo"].is_binary());
    EXPECT_FALSE(rec.contains("report_photo"));
    const auto& bytes = with["report_photo"].get_binary();
    auto hdr = vt::readReportJpeg(vt::bytesView(bytes));
    ASSERT_TRUE(hdr);
    EXPECT_EQ(hdr->width, 64);
    EXPECT_EQ(hdr->height, 48);
    auto img = vt::decodeImage(vt::bytesView(bytes));
    ASSERT_TRUE(img);
    EXPECT_GT(img->rgba[0], 250);

    auto ops = vt::reportLayout(with);
    ASSERT_TRUE(ops);
    // 64 x 48 into 88 x 49: scale 49/48, centred.
    EXPECT_EQ(vt::test::dumpOne((*ops)[6]), "photo 741.33 12 65.33 49 64x48");

    Json demoRun = rec, noCard = rec;
    demoRun["demo"] = true;
    noCard["vehicle_id"] = 0;
    struct Case {
        const char* what;
        Json record;
        std::string file;  // written as vehicle_3.photo; empty: none
    } unchanged[] = {
        {"demo run", demoRun, "png"},
        {"no card", noCard, "png"},
        {"no file", rec, ""},
        {"not a picture", rec, "GIF89a...."},
        {"over 24 Mpx", rec, "header:6000x5000"},
        {"header without data", rec, "header:64x48"},
        {"no record", Json(), "png"},
    };
    for (const auto& c : unchanged) {
        vt::test::TempDir d;
        std::string bytes = c.file;
        if (bytes == "png") bytes = vt::test::asString(vt::test::pngOf(8, 8, 0x808080));
        if (bytes.rfind("header:", 0) == 0) {
            std::uint32_t w = static_cast<std::uint32_t>(std::stoul(bytes.substr(7))), h = static_cast<std::uint32_t>(std::stoul(bytes.substr(bytes.find('x') + 1)));
            bytes = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
            for (std::uint32_t v : {w, h})
                for (int sh = 24; sh >= 0; sh -= 8) bytes += static_cast<char>((v >> sh) & 255);
            bytes += std::string("\x08\x06\0\0\0", 5);
        }
        if (!bytes.empty()) vt::test::writeFile(d.path() / "vehicle_3.photo", bytes);
        EXPECT_EQ(vt::attachReportPhoto(c.record, d.str()), c.record) << c.what;
    }
}

TEST(ReportPhoto, WrongKindsOfPhotoAreLeftOut) {
    // The page only carries JPEGs a PDF viewer draws as RGB.
    Json rec = vt::test::run(12, 3, "MOD", modCurve());
    std::vector<std::uint8_t> png = vt::test::pngOf(10, 10, 0xff0000);
    std::vector<std::uint8_t> jpg = vt::test::jpegOf(10, 10, 0xff0000);
    std::vector<std::uint8_t> grey = jpg;
    // Turn the frame header into a one-component frame.
    for (std::size_t i = 0; i + 9 < grey.size(); ++i)
        if (grey[i] == 0xFF && grey[i + 1] == 0xC0) {
            grey[i + 9] = 1;
            break;
        }
    std::vector<std::uint8_t> zeroHeight = jpg;
    for (std::size_t i = 0; i + 9 < zeroHeight.size(); ++i)
        if (zeroHeight[i] == 0xFF && zeroHeight[i + 1] == 0xC0) {
            zeroHeight[i + 5] = 0;
            zeroHeight[i + 6] = 0;
            break;
        }
    for (const auto& bad : {png, grey, zeroHeight, std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{0xFF, 0xD8}}) {
        Json r = rec;
        r["report_photo"] = Json::binary(bad);
        auto ops = vt::reportLayout(r);
        ASSERT_TRUE(ops);
        for (const auto& op : *ops) EXPECT_NE(op.kind, vt::reportKind::photo);
    }
    // Bytes in any other JSON form are not a photo either.
    Json r = rec;
    r["report_photo"] = vt::base64Encode(vt::test::asString(jpg));
    auto ops = vt::reportLayout(r);
    ASSERT_TRUE(ops);
    for (const auto& op : *ops) EXPECT_NE(op.kind, vt::reportKind::photo);
}

}  // namespace

namespace {

Json peaks(double hp, double nm) { return Json{{"peak_hp", hp}, {"peak_nm", nm}}; }

const vt::reportOp* opStarting(const vt::reportOps& ops, const std::string& start) {
    for (const auto& op : ops)
        if (op.kind == vt::reportKind::text && op.text.rfind(start, 0) == 0) return &op;
    return nullptr;
}

// The gain line of a stock -> modified pair: its text with signs and
// percentages of the stock peaks, and its colour by the sign rule.
TEST(ReportDetails, GainLineOfAPair) {
    struct Case {
        const char* what;
        Json stock, mod;
        const char* text;
        const char* colour;
    } cases[] = {
        {"gain", peaks(146.2, 241.6), peaks(156.0, 259.0), "Przyrost: +9.8 KM (+6.7 %) / +17.4 Nm (+7.2 %)", "#1e8e3e"},
        {"loss", peaks(156.0, 259.0), peaks(146.2, 241.6), "Przyrost: -9.8 KM (-6.3 %) / -17.4 Nm (-6.7 %)", "#c62828"},
        {"mixed", peaks(150.0, 260.0), peaks(155.0, 250.0), "Przyrost: +5.0 KM (+3.3 %) / -10.0 Nm (-3.8 %)", "#17202b"},
        {"level", peaks(150.0, 260.0), peaks(150.02, 259.98), "Przyrost: +0.0 KM (+0.0 %) / +0.0 Nm (+0.0 %)", "#1e8e3e"},
        {"no stock figure", peaks(0, 260.0), peaks(150.0, 270.0), "Przyrost: +150.0 KM / +10.0 Nm (+3.8 %)", "#1e8e3e"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vt::comparisonGain(c.stock, c.mod).text, c.text) << c.what;
        // Through the page: the curves' peaks are what the rows print, the
        // gain line uses the results' peaks.
        Json mod = vt::test::run(12, 3, "MOD", modCurve(), manualWeather());
        Json stock = vt::test::run(9, 3, "BASE", stockCurve(), manualWeather());
        for (const char* k : {"peak_hp", "peak_nm"}) {
            mod["result"][k] = c.mod[k];
            stock["result"][k] = c.stock[k];
        }
        auto ops = vt::reportLayout(vt::reportWithReference(mod, stock));
        ASSERT_TRUE(ops);
        const vt::reportOp* line = opStarting(*ops, "Przyrost: ");
        ASSERT_TRUE(line) << c.what;
        EXPECT_EQ(line->text, c.text) << c.what;
        EXPECT_EQ(line->color, c.colour) << c.what;
        EXPECT_TRUE(line->bold);
    }
    // A single run and a model/measurement pair have no gain line.
    EXPECT_FALSE(opStarting(*vt::reportLayout(singleRun()), "Przyrost"));
}

// Known weather gives the peaks in standard air, with the quality report's
// factors; the program's default weather says so instead of pretending.
TEST(ReportDetails, StandardAirLine) {
    Json result = peaks(150.0, 300.0);
    struct Case {
        const char* what;
        Json profile;
        std::string line;
    } cases[] = {
        {"manual, standard conditions", {{"weather_source", "Ręczne"}, {"temp", 20}, {"pressure", 1013}},
         "DIN 70020: 150.0 KM | SAE J1349: "},
        {"fetched, hot and high", {{"weather_source", "MET Norway"}, {"temp", 30}, {"pressure", 950}},
         "DIN 70020: 162.7 KM | SAE J1349: "},  // (1013 / 950) * sqrt(303 / 293) = 1.0844
        {"default weather", {{"weather_source", "Model offline"}, {"temp", 15}, {"pressure", 1013}},
         "Warunki domyślne (15 °C, 1013 hPa) — bez korekcji do warunków normalnych"},
        {"known source without a temperature", {{"weather_source", "Ręczne"}, {"pressure", 1013}}, ""},
    };
    for (const auto& c : cases) {
        std::string line = vt::standardAirLine(c.profile, result);
        EXPECT_EQ(line.substr(0, c.line.size()), c.line) << c.what;
        if (c.line.rfind("DIN", 0) == 0) {
            auto din = vt::airCorrection(vt::AirStandard::Din70020, c.profile, result);
            auto sae = vt::airCorrection(vt::AirStandard::SaeJ1349, c.profile, result);
            ASSERT_TRUE(din && sae);
            EXPECT_EQ(line, "DIN 70020: " + vt::text::fixed(din->peakHp, 1) + " KM | SAE J1349: " +
                                vt::text::fixed(sae->peakHp, 1) + " KM")
                << c.what;
        } else if (c.line.empty()) {
            EXPECT_EQ(line, "") << c.what;
        }
    }
    // The words of the quality report and the CSV for the same weather.
    EXPECT_EQ(std::string(vt::kDefaultWeatherNote).rfind(vt::kDefaultWeatherLabel, 0), 0u);
    // On the page, in the run's row under the torque peak.
    Json r = singleRun();
    r["profile"]["weather_source"] = "Model offline";
    auto ops = vt::reportLayout(r);
    ASSERT_TRUE(ops);
    const vt::reportOp* note = opStarting(*ops, "Warunki domyślne");
    ASSERT_TRUE(note);
    EXPECT_EQ(vt::test::dumpOne(*note),
              "text 351 101 8 #536175 |Warunki domyślne (15 °C, 1013 hPa) — bez korekcji do warunków normalnych|");
    EXPECT_FALSE(opStarting(*ops, "DIN 70020"));
}

// The card's details beside the title: plate and VIN from the card's one
// "Rejestracja / VIN" field, the customer; each left out when empty.
TEST(ReportDetails, CardLines) {
    struct Case {
        const char* what;
        Json vehicle;
        std::vector<std::string> after;  // the lines after the date
    } cases[] = {
        {"plate and VIN", {{"plate", "WX 12345 / TMBJJ7NE8J0123456"}, {"customer", "Jiří Dvořák"}},
         {"Nr rej.: WX 12345", "VIN: TMBJJ7NE8J0123456", "Klient: Jiří Dvořák"}},
        {"VIN only", {{"plate", " wvwzzz1kzaw123456 "}}, {"VIN: wvwzzz1kzaw123456"}},
        {"plate only", {{"plate", "KR 9A123"}, {"customer", "  "}}, {"Nr rej.: KR 9A123"}},
        {"17 characters with an O are no VIN", {{"plate", "WOLOLOLOLOLOLOLOL"}}, {"Nr rej.: WOLOLOLOLOLOLOLOL"}},
        {"control characters", {{"plate", std::string("WX\x01 1\t2\r\n3", 10)}, {"customer", "A\x1b[0mB"}},
         {"Nr rej.: WX 1 2 3", "Klient: A [0mB"}},
        {"nothing filled", {{"plate", ""}, {"customer", ""}}, {}},
    };
    for (const auto& c : cases) {
        Json r = singleRun();
        r["report_vehicle"] = c.vehicle;
        auto lines = vt::reportDetailLines(r);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].rfind("Data pomiaru: ", 0), 0u);
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), c.after) << c.what;
    }
    // The card as attached by the export, not the fields the run was
    // measured with; a run on no card, or a demonstration, has none.
    Json r = singleRun();
    r["profile"]["plate"] = "OLD 1";
    std::vector<Json> cards{Json{{"id", 3}, {"name", "Golf"}, {"plate", "NEW 2"}, {"customer", "Nowak"}}};
    auto with = vt::attachReportVehicle(r, cards);
    EXPECT_EQ(vt::reportDetailLines(with), (std::vector<std::string>{vt::reportDetailLines(r)[0], "Nr rej.: NEW 2", "Klient: Nowak"}));
    EXPECT_EQ(vt::reportDetailLines(r).size(), 2u) << "the profile's copy when no card was attached";
    Json none = r;
    none["vehicle_id"] = 0;
    EXPECT_EQ(vt::reportDetailLines(vt::attachReportVehicle(none, cards)).size(), 1u);
    Json demo = r;
    demo["demo"] = true;
    EXPECT_FALSE(vt::attachReportVehicle(demo, cards).contains("report_vehicle"));
    // A "created" that cannot be read.
    Json undated = r;
    undated["created"] = "wczoraj";
    EXPECT_EQ(vt::reportDetailLines(undated)[0], "Data pomiaru: —");
}

}  // namespace
