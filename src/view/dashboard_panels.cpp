/*
 * Turns run results, the GNSS status snapshot and weather text into draw lists for the dashboard
 * around the chart and for the bottom bar. buildPanels draws the information strip first, then
 * walks down the metrics column, where each block's top follows from the heights above it, and
 * hands what is left to the weather card. buildStatusStrip is called separately but shares the
 * sample quality test and the weather title parsing. The run, curve and status pointers are
 * optional: without them the cards show dashes or fallback phrases.
 */
#include "view/dashboard_panels.h"

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <numbers>

#include "model/sample.h"
#include "reports/layout_details.h"
#include "store/kinds.h"
#include "view/chart_view.h"
#include "view/status_display.h"
#include "view/text_format.h"
#include "rava/uncertainty_report.h"

namespace vt::view {

namespace {

std::string trim(const std::string& s) {
    std::size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
    // A blank string has no first character to keep, and substr would throw on npos, so it returns
    // "" early.
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// Keeps empty fields so that positions stay meaningful: "a||b" split at "|" gives "a", "" and "b",
// and an empty string gives one empty field. The separator must not be empty, because the search
// would then never advance.
std::vector<std::string> split(const std::string& s, const std::string& sep) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (;;) {
        std::size_t at = s.find(sep, from);
        out.push_back(trim(s.substr(from, at == std::string::npos ? std::string::npos : at - from)));
        if (at == std::string::npos) break;
        from = at + sep.size();
    }
    return out;
}

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// Stands in for a missing snapshot, so that callers can hold a reference either way; being static,
// it outlives them.
const Json& nullJson() {
    static const Json n;
    return n;
}

// The latest sample of the snapshot when it passes the quality test.
const Json* goodLatest(const Json* status) {
    // The result points into the snapshot itself, so it must not be kept longer than the snapshot
    // lives.
    if (!status) return nullptr;
    const Json& l = get(*status, "latest");
    if (!l.is_object() || !quality(sampleFromJson(l))) return nullptr;
    return &l;
}

// Points of an arc, with angles in degrees. Since y grows downward on the canvas, increasing
// angles run clockwise on screen. It yields n + 1 points for n segments, so an arc from 0 to 360
// ends where it began and the polyline closes.
std::vector<FPoint> circle(double cx, double cy, double r, double from, double to, int n) {
    std::vector<FPoint> p;
    for (int i = 0; i <= n; ++i) {
        double a = (from + (to - from) * i / n) * std::numbers::pi / 180;
        p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return p;
}

// The icon is chosen by the card's exact title, so rewording a title without changing it here
// leaves the card without an icon. "POGODA" is just such a key: the weather card's visible heading
// is a different text.
void metricIcon(DrawList& d, const std::string& title, double cx, double cy, Color c) {
    auto at = [&](std::initializer_list<std::pair<double, double>> pts) {
        std::vector<FPoint> out;
        for (auto [x, y] : pts) out.push_back({cx + x, cy + y});
        return out;
    };
    if (title == "MOC MAKSYMALNA") {
        d.polyline(at({{2, -9}, {-5, 1}, {0, 1}, {-2, 9}, {5, -1}, {0, -1}, {2, -9}}), c, 1.65, Stroke::solid, true);
    } else if (title == "MOMENT MAKSYMALNY") {
        // From 200 to 470 degrees is three quarters of a circle: it starts at the left, passes
        // over the top and the right, and leaves its gap at the lower left.
        d.polyline(circle(cx, cy, 7, 200, 470, 18), c, 1.65, Stroke::solid, true);
        d.polyline(at({{2, -10}, {2.4, -6.6}, {6, -6}}), c, 1.65, Stroke::solid, true);
    } else if (title == "MOC NA KOŁACH") {
        d.polyline(circle(cx, cy, 8, 0, 360, 20), c, 1.65, Stroke::solid, true);
        d.polyline(circle(cx, cy, 2.5, 0, 360, 10), c, 1.65, Stroke::solid, true);
    } else if (title == "POGODA") {
        d.polyline(circle(cx - 2, cy - 1, 4, 0, 360, 14), c, 1.65, Stroke::solid, true);
        d.polyline(at({{-6, 7}, {7, 7}, {9, 4}, {7, 1}, {3, 2}}), c, 1.65, Stroke::solid, true);
    }
}

void weatherCard(DrawList& d, const PanelInput& in, int C, int D, int top, int B) {
    const Palette& col = in.colors;
    // The offsets below count from 94 px above the card, so base + 99 lies 5 px under its top
    // edge.
    int base = top - 94;  // T + 3h
    d.surface({C, top, D, B}, 12, col.card, col.border);
    metricIcon(d, "POGODA", C + 20, base + 111, col.blue);
    d.text({C + 36, base + 99, D - 12, base + 122}, "Aktualna pogoda", FontRole::button, col.text);
    d.line(C + 12, base + 124, D - 12, base + 124, col.border);
    auto rows = weatherRows(in.weatherValues, in.manualWeather);
    for (int i = 0; i < 3; ++i) {
        // A row is left out whole when the card is too short for it: the first needs a card 62 px
        // high, the third 122 px.
        if (B < base + 156 + 30 * i) break;
        IRect r{C + 14, base + 128 + 30 * i, D - 14, base + 154 + 30 * i};
        d.text(r, rows[static_cast<std::size_t>(i)].first, FontRole::small, col.muted);
        d.text(r, rows[static_cast<std::size_t>(i)].second, FontRole::button, col.text, Align::right);
        d.line(r.L, r.B, r.R, r.B, blendColor(col.border, col.card, 0.35));
    }
    auto parts = weatherTitleParts(in.weatherTitle);
    for (std::size_t j = 0; j < parts.size() && j < 3; ++j) {
        int y = base + 222 + 17 * static_cast<int>(j);
        // The title's lines obey the same rule: the first ends at base + 239, so it needs a height
        // of 145 px.
        if (B < y + 17) break;
        d.text({C + 14, y, D - 14, y + 17}, parts[j], FontRole::small, col.muted);
    }
    // This note sits below the three possible title lines and needs a height of 205 px. It applies
    // to automatic weather only, not to values entered by hand.
    if (B >= base + 299 && !in.manualWeather && in.autoWeather)
        d.text({C + 12, base + 281, D - 6, base + 298}, "Dane stacji / nie pomiar na drodze", FontRole::small,
               col.muted);
}

void infoStrip(DrawList& d, const PanelInput& in) {
    const Palette& col = in.colors;
    const IRect& s = in.infoStrip;
    // A comparison takes the whole strip and returns early, so the live, recovery and GNSS texts
    // further down are not shown while there is a pair. The first run of the pair is drawn as
    // SERIA, the second as MOD.
    if (auto pair = comparisonPair(in.current, in.reference)) {
        const Json& a = pair->first->result();
        const Json& b = pair->second->result();
        int w = s.width() / 3;
        // The card's figures are whole numbers, and its colour is the sign
        // of what it shows: a gain that rounds to 0 is no loss, and "-0"
        // is never printed.
        auto whole = [](double v) { return std::isfinite(v) && std::round(v) != 0 ? std::round(v) : 0.0; };
        // The difference is taken before rounding, so it need not equal the difference of the
        // printed figures: 100.4 and 100.6 show as 100 and 101 with a gain of +0. A difference
        // that is not finite counts as 0.
        double dHp = whole(num(b, "peak_hp") - num(a, "peak_hp")), dNm = whole(num(b, "peak_nm") - num(a, "peak_nm"));
        gainTone tone = gainToneOf(dHp, dNm);
        struct Card {
            const char* title;
            std::string value;
            Color color;
        } cards[3] = {
            {"SERIA", format("%.0f KM / %.0f Nm", num(a, "peak_hp"), num(a, "peak_nm")), col.muted},
            {"MOD", format("%.0f KM / %.0f Nm", num(b, "peak_hp"), num(b, "peak_nm")), col.accent},
            {"PRZYROST", format("%+.0f KM / %+.0f Nm", dHp, dNm),
             tone == gainTone::gain ? col.green : tone == gainTone::loss ? col.loss : col.text},
        };
        for (int i = 0; i < 3; ++i) {
            // The first two cards leave a 6 px gap on their right; the last runs to the strip's
            // edge and absorbs the remainder of the division. A strip 500 px wide has w = 166, and
            // its last card is 168 px wide.
            int L = s.L + w * i, R = i == 2 ? s.R : L + w - 6;
            IRect r{L, s.T, R, s.B};
            d.surface(r, 10, col.card, col.border);
            d.fill({r.L, r.T + 10, r.L + 4, r.B - 10}, cards[i].color);
            d.text({r.L + 14, r.T + 6, r.R - 10, r.T + 26}, cards[i].title, FontRole::panelLabel, col.muted);
            d.text({r.L + 14, r.T + 26, r.R - 10, r.B - 6}, cards[i].value, FontRole::value, cards[i].color);
        }
        return;
    }
    d.surface(s, 12, col.card, col.border);
    std::string name;
    if (in.current) {
        name = trim(str(in.current->profile(), "name"));
        if (name.empty()) name = "Pojazd bez przypisania";
    } else {
        // An empty selector (no cards yet) names what the run would be stored as.
        name = trim(in.vehicleListText).empty() ? "Nieprzypisany pojazd" : in.vehicleListText;
    }
    std::string second;
    // The order is the priority: a capture in progress hides the recovery hint, and the hint hides
    // the figures of the current run. The GNSS state is reported only when none of these applies.
    if (in.live) {
        second = "Pomiar w toku · podgląd wstępny";
    } else if (in.recoveryKept) {
        // The status line only says the pull was rejected; the driver must
        // also learn that its samples are not lost and where to get them.
        second = kRecoveryHint;
    } else if (in.current) {
        const Json& r = in.current->result();
        second = format("%s   %.1f KM / %.1f Nm", kindName(in.current).c_str(), num(r, "peak_hp"), num(r, "peak_nm"));
        if (in.reference) second += "  ·  ref.: " + kindName(in.reference);
    } else if (in.status && str(*in.status, "state") == "online") {
        second = goodLatest(in.status) ? "GNSS gotowy • sprawdź parametry pojazdu" : "Oczekiwanie na stabilny sygnał GNSS";
    } else {
        second = "Połącz odbiornik GNSS";
    }
    d.fill({s.L, s.T + 12, s.L + 4, s.B - 12}, col.accent);
    d.text({s.L + 16, s.T + 6, s.R - 12, s.T + 32}, "POMIAR  /  " + name, FontRole::button, col.text);
    d.text({s.L + 16, s.T + 32, s.R - 12, s.B - 6}, second, FontRole::small, col.muted);
}

}  // namespace

// The values line is positional: temperature, pressure and wind, separated by "|". A field that is
// absent, blank or contains a dash is shown as a plain dash, so a short or empty line still fills
// three rows.
std::array<std::pair<std::string, std::string>, 3> weatherRows(const std::string& values, bool manual) {
    auto parts = split(values, "|");
    auto part = [&](std::size_t i) -> std::string {
        if (i >= parts.size() || parts[i].empty() || contains(parts[i], "—")) return "—";
        return parts[i];
    };
    std::string pressure = part(1);
    // The row's label already tells sea-level from local pressure, so the suffix is cut from the
    // value. Its length, 6, counts the leading space.
    if (pressure.size() >= 6 && pressure.ends_with(" (MSL)")) pressure = trim(pressure.substr(0, pressure.size() - 6));
    std::string wind = part(2);
    if (wind.starts_with("Wiatr ")) wind = wind.substr(6);
    // Drops the first bracketed part and joins what surrounds it: "Wiatr 12 km/h (3.3 m/s) NW"
    // becomes "12 km/h NW". Without a closing bracket, everything from the opening one on is
    // dropped.
    if (auto open = wind.find('('); open != std::string::npos) {
        auto close = wind.find(')', open);
        std::string rest = close == std::string::npos ? "" : wind.substr(close + 1);
        wind = trim(trim(wind.substr(0, open)) + " " + trim(rest));
    }
    return {{{"Temperatura", part(0)}, {manual ? "Ciśn. lokalne" : "Ciśnienie MSL", pressure}, {"Wiatr", wind}}};
}

// Empty pieces are skipped, so the result can be an empty vector; check before taking its front.
// The 9 is the length of the prefix in bytes.
std::vector<std::string> weatherTitleParts(const std::string& title) {
    std::string t = title;
    if (t.starts_with("POGODA / ")) t = t.substr(9);
    std::vector<std::string> out;
    for (auto& p : split(t, "•"))
        if (!p.empty()) out.push_back(p);
    return out;
}

namespace {

// Whether a card's value fits its width in the 31 px bold figure face: the
// widths of the face's glyphs in em, roughly (digits and "±" are tabular).
// A figure with its uncertainty ("231.7 ± 12.6 Nm") is wider than the
// column of a maximised window; it then takes the value face, as a narrow
// card does, rather than losing its unit to the ellipsis.
bool fitsPanelFigure(const std::string& text, int width) {
    // For "231.7 ± 12.6 Nm" the sum is 7.82 em: seven digits 4.2, three spaces and two points 1.4,
    // "±" 0.6, "N" 0.72 and "m" 0.9. At 31 px that is about 242 px.
    double em = 0;
    for (unsigned char ch : text) {
        if ((ch & 0xC0) == 0x80) continue;  // the rest of a UTF-8 letter
        if (ch == ' ' || ch == '.' || ch == ',') em += 0.28;
        else if (ch == 'm' || ch == 'M' || ch == 'W') em += 0.9;
        else if (ch >= 'A' && ch <= 'Z') em += 0.72;
        else em += 0.6;
    }
    return em * 31 <= width;
}

}  // namespace

void metric(DrawList& d, const Palette& col, IRect r, const std::string& title, const std::string& value,
            const std::string& sub, Color color) {
    d.surface(r, 12, col.card, col.border);
    d.roundRect({r.L + 10, r.T + 13, r.L + 46, r.B - 13}, 8, blendColor(col.card, color, 0.115), blendColor(col.card, color, 0.2));
    d.fill({r.L, r.T + 12, r.L + 4, r.B - 12}, color);
    metricIcon(d, title, r.L + 28, (r.T + r.B) / 2.0, color);
    d.text({r.L + 50, r.T + 5, r.R - 10, r.T + 22}, title, FontRole::small, col.muted);
    // The 60 is the 50 px left for the badge plus the 10 px right margin. The 242 px figure above
    // therefore needs a card at least 303 px wide to keep the large face.
    bool medium = r.height() < 75 || r.width() < 245 || !fitsPanelFigure(value, r.width() - 60);
    d.text({r.L + 50, r.T + 20, r.R - 10, r.B - 18}, value, medium ? FontRole::value : FontRole::panelFigure, col.text);
    d.text({r.L + 50, r.B - 18, r.R - 10, r.B - 2}, sub, FontRole::small, col.muted);
}

// The growth is 1 px for every 6 px of client height above 740: H = 800 gives 87, and the cap of
// 110 is reached at 938. Between 690 and 740 the clamp holds the quotient at 0, hence 77.
int metricCardHeight(int H) { return H < 690 ? 70 : 77 + std::clamp((H - 740) / 6, 0, 33); }

DrawList buildPanels(const PanelInput& in) {
    DrawList d;
    const Palette& col = in.colors;
    infoStrip(d, in);

    const IRect& m = in.metrics;
    int C = m.L, T = m.T, D = m.R, B = m.B;
    // The heights below depend on h: 70, 77 and 110 give half cards of 63, 66 and 82 px.
    int h = metricCardHeight(in.H);
    // The speed and RPM cards grow by half as much as the peak cards.
    const int half = 66 + (h - 77) / 2;
    static const Curve none;
    const Curve& curve = in.displayed ? *in.displayed : none;
    // Each peak is looked up on its own, so power and torque can name different engine speeds. A
    // null peak leaves its card with a dash.
    const CurvePoint* hp = peakPoint(curve, &CurvePoint::hp);
    const CurvePoint* nm = peakPoint(curve, &CurvePoint::nm);
    const CurvePoint* wheel = peakPoint(curve, &CurvePoint::wheel_hp);
    // A stored run's peaks carry their 95 % interval; the preview of a pull
    // has none yet.
    static const Json noResult = Json::object();
    // Live figures come from the displayed curve alone; the empty result keeps the intervals of a
    // stored run from being attached to them.
    const Json& result = !in.live && in.current ? in.current->result() : noResult;
    metric(d, col, {C, T, D, T + h}, "MOC MAKSYMALNA", hp ? peakWithUncertainty(result, "peak_hp", hp->hp, "KM") : "— KM",
           hp ? format("przy %.0f RPM · est.", hp->rpm) : "estymowane", col.accent);
    metric(d, col, {C, T + h + 7, D, T + 2 * h + 7}, "MOMENT MAKSYMALNY",
           nm ? peakWithUncertainty(result, "peak_nm", nm->nm, "Nm") : "— Nm",
           nm ? format("przy %.0f RPM · est.", nm->rpm) : "estymowane", col.blue);
    metric(d, col, {C, T + 2 * h + 14, D, T + 3 * h + 14}, "MOC NA KOŁACH",
           wheel ? peakWithUncertainty(result, "wheel_hp", wheel->wheel_hp, "KM") : "— KM", "wartość estymowana",
           col.text);

    // Three cards and two gaps of 7 px end at 3h + 14, and one more gap gives 3h + 21. The two
    // half cards stand 6 px apart around the middle.
    int y0 = T + 3 * h + 21, y1 = y0 + half, mid = (C + D) / 2;
    IRect speed{C, y0, mid - 3, y1}, rpmCard{mid + 3, y0, D, y1};
    const Json* latest = goodLatest(in.status);
    // "4350 RPM" in the value face needs about 90 px: the narrow column's
    // half cards take the button face instead of cutting it.
    FontRole halfFace = speed.width() < 130 ? FontRole::button : FontRole::value;
    d.surface(speed, 10, col.card, col.border);
    d.text({speed.L + 12, speed.T + 6, speed.R - 8, speed.T + 24}, "PRĘDKOŚĆ", FontRole::small, col.muted);
    // The sample's speed is in metres per second: 25 becomes 90.0 km/h. A sample that fails the
    // quality test shows a dash instead of a doubtful figure.
    d.text({speed.L + 12, speed.T + 24, speed.R - 8, speed.B - 8},
           latest ? format("%.1f km/h", num(*latest, "v") * 3.6) : "— km/h", halfFace, col.text);
    bool coasting = in.status && statusCapture(*in.status) == CaptureState::coasting;
    if (coasting) {
        d.gradientCard(rpmCard, 10, blendColor(col.accent, rgb(255, 255, 255), 0.1), col.accent, col.accent);
        d.text(rpmCard, "WYBIEG", FontRole::title, rgb(255, 255, 255), Align::center);
    } else {
        d.surface(rpmCard, 10, col.card, col.border);
        // The engine speed is read from the snapshot itself, not from its latest sample, so it
        // does not depend on the quality test; a value that is not a number shows a dash.
        const Json& rpm = in.status ? get(*in.status, "rpm") : nullJson();
        d.text({rpmCard.L + 12, rpmCard.T + 6, rpmCard.R - 8, rpmCard.T + 24}, "RPM (EST.)", FontRole::small, col.muted);
        d.text({rpmCard.L + 12, rpmCard.T + 24, rpmCard.R - 8, rpmCard.B - 8},
               rpm.is_number() ? format("%.0f RPM", num(rpm)) : "— RPM", halfFace, col.text);
    }
    if (B > y1 + 7) weatherCard(d, in, C, D, y1 + 7, B);
    return d;
}

DrawList buildStatusStrip(const StripInput& in) {
    DrawList d;
    const Palette& col = in.colors;
    int W = in.W, H = in.H;
    d.line(0, H - 32, W, H - 32, col.border);
    // Only the top and bottom of this row are used; the helper below it supplies left and right
    // for each text.
    IRect row{0, H - 30, 0, H - 2};
    auto at = [&](int l, int r) { return IRect{l, row.T, r, row.B}; };
    auto separator = [&](int x) { d.line(x, H - 25, x, H - 7, col.border); };

    bool online = in.status && str(*in.status, "state") == "online";
    // Being online is not enough for a fix: the latest sample must also pass the quality test.
    // That gives three states: fix, online without fix, and offline.
    bool fix = online && goodLatest(in.status);
    // The bars are 1, 5, 9 and 13 px high and share one colour, so they tell fix from no fix, not
    // signal strength.
    for (int i = 0; i < 4; ++i) d.fill({13 + 5 * i, H - 10 - 4 * i, 16 + 5 * i, H - 9}, fix ? col.green : col.border);
    if (fix)
        d.text(at(39, 166), "GPS / FIX", FontRole::button, col.green);
    else if (online)
        d.text(at(39, 166), "GPS / BRAK FIX", FontRole::button, col.text);
    else
        d.text(at(39, 166), "GPS OFFLINE", FontRole::button, col.muted);

    d.text(at(170, 235), online ? format("%.1f Hz", num(*in.status, "hz")) : "— Hz", FontRole::small, col.text);
    separator(240);
    auto parts = weatherTitleParts(in.weatherTitle);
    // Only the first piece of the weather title fits here; the weather card lists up to three.
    d.text(at(252, 460), "Pogoda: " + (parts.empty() ? std::string("brak danych") : parts.front()), FontRole::small,
           col.text);
    separator(466);
    std::string run;
    if (in.live) {
        run = "Pomiar w toku";
    } else if (!in.current) {
        run = "Brak pomiaru";
    } else {
        const Json& r = in.current->result();
        run = format("Zakres %.0f%% / wybieg %.0f%%", num(r, "coverage"), num(r, "coast_coverage"));
        if (in.current->demo()) run = "DEMO | " + run;
    }
    d.text(at(478, 750), run, FontRole::small, col.text);
    if (W >= 771) {
        separator(754);
        d.text(at(766, W - 10), in.lastMessage, FontRole::small, col.muted);
    }
    return d;
}

}  // namespace vt::view
