/*
 * Turns a stored run record, with an optional reference run, into an ordered list of drawing
 * operations for a one-page chart report. reportLayout validates the curves, settles on one or two
 * runs and derives one scale for both, then appends operations to a single page through Builder.
 * mapX and mapY place data on the page from that scale, so grid, bands, curves and peak markers
 * agree. The order of appending is the stacking order: the background comes first, bands lie under
 * curves, and labels go over both. Peak labels also search the list for curve paths, so they have
 * to be placed after the curves are in it.
 */
#include "reports/layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "rava/uncertainty.h"
#include "reports/layout_details.h"
#include "reports/layout_rules.h"
#include "reports/layout_text.h"
#include "reports/text_metrics.h"

namespace vt {

namespace rr = reportrules;

namespace {

const char* kInk = "#17202b";
const char* kPower = "#d21d37";
const char* kTorque = "#2056bd";
const char* kGrid = "#d2d2d2";
const char* kMuted = "#536175";

// The plot area; every curve, grid line and label position derives from it.
constexpr double kPlotL = 52, kPlotR = 796, kPlotT = 157, kPlotB = 531;

// The header: the title block starts right of the branding's separator; the
// details column (date, plate, VIN, customer) ends left of the photo box and
// takes the width of its widest line, and the title block what is left.
constexpr double kTitleL = 244, kDetailsR = 716, kDetailsMaxW = 200, kDetailsGap = 14;
constexpr double kDetailsTop = 23, kDetailsStep = 11, kDetailsSize = 8;

// A run row: its caption line shares the row with the standard-air line,
// which starts under the torque peak and may run to the page's margin.
constexpr double kCaptionL = 24, kAirL = 351, kRowR = 818, kRowGap = 10, kAirSize = 8;

// The gain of a pair, between the run rows and the chart, under the peaks.
constexpr double kGainX = 117, kGainY = 148, kGainSize = 10;
const char* kGain = "#1e8e3e";
const char* kLoss = "#c62828";


// Holds a reference, so the page must outlive the builder. The list belongs to the page, and
// reportLayout also calls the page's own branding and photo between builder calls.
struct Builder {
    reportPage& page;

    void box(double x, double y, double w, double h, const char* color) {
        reportOp op;
        op.kind = reportKind::box;
        op.color = color;
        op.x = x;
        op.y = y;
        op.w = w;
        op.h = h;
        page.ops.push_back(std::move(op));
    }
    // The stroke width travels in op.w, the field that box uses for a rectangle's width; op.kind
    // tells which meaning applies.
    void path(std::vector<reportPoint> pts, double width, const char* color) {
        reportOp op;
        op.kind = reportKind::path;
        op.color = color;
        op.w = width;
        op.pts = std::move(pts);
        page.ops.push_back(std::move(op));
    }
    void line(double x1, double y1, double x2, double y2, double width, const char* color) {
        path({{x1, y1}, {x2, y2}}, width, color);
    }
    void text(double x, double y, double size, bool bold, const char* color, std::string s) {
        reportOp op;
        op.kind = reportKind::text;
        op.color = color;
        op.text = std::move(s);
        op.x = x;
        op.y = y;
        op.size = size;
        op.bold = bold;
        page.ops.push_back(std::move(op));
    }
};

// One run as drawn. The pointers lead into the caller's JSON and own nothing, so the record must
// stay alive and unchanged while entries are in use. The width is the curve's stroke, and
// reportLayout also picks the band opacity by it.
struct Entry {
    const Json* curve;
    std::string caption;
    std::string runName;
    double width;
    const Json* result;
    const Json* profile;
};

// "152,3 KM @ 5800 rpm"; the rpm only when the result knows it, and
// "152,3 ± 3,2 KM" when the run carries its 95 % interval.
std::string peakText(const Json& result, const char* peakKey, const char* rpmKey, const char* unit) {
    std::string s = dec(num(result, peakKey));
    double lo = 0, hi = 0;
    // The interval is printed as half its span: bounds of 149,1 and 155,5 give ± 3,2. The peak
    // itself need not lie in the middle of the two bounds.
    if (storedInterval(result, peakKey, lo, hi)) s += " ± " + dec((hi - lo) / 2);
    s += std::string(" ") + unit;
    double r = num(result, rpmKey);
    if (r > 0) s += " @ " + text::fixed(r, 0) + " rpm";
    return s;
}

bool isService(const std::string& source) { return source == "Bright Sky / DWD" || source == "MET Norway"; }

// Qualifies the pressure by where it came from. A weather service's value without a true
// weather_alt_ok is marked as model or sea-level (MSL) pressure; other sources, and service values
// with the flag set, get the bare unit.
std::string pressureSuffix(const Json& profile) {
    std::string source = str(profile, "weather_source");
    if (isService(source) && !isTrue(profile, "weather_alt_ok"))
        return str(profile, "pressure_source") == "model" ? " hPa (model)" : " hPa MSL";
    return " hPa";
}

// A key stored with an explicit null counts as missing, so no reading is printed for it.
bool hasValue(const Json& rec, const char* key) { return has(rec, key) && !get(rec, key).is_null(); }

// Linear from rpmLo at the left edge to rpmHi at the right: on a 1000 to 6000 scale, 3500 rpm
// lands at 52 + 744 * 0.5 = 424. The two ends must differ, which scaleOf ensures whenever there is
// a point.
double mapX(const reportScale& s, double rpm) { return kPlotL + (kPlotR - kPlotL) * (rpm - s.rpmLo) / (s.rpmHi - s.rpmLo); }
// Page y grows downwards, so zero sits on kPlotB and the top value on kPlotT; half the top value
// gives 531 - 187 = 344.
double mapY(double value, double top) { return kPlotB - (kPlotB - kPlotT) * value / top; }

void curveLines(Builder& b, const reportScale& s, const Entry& e) {
    // Power and torque are traced in separate passes because each has its own vertical scale.
    const struct {
        const char* key;
        const char* color;
        double top;
    } series[] = {{"hp", kPower, s.hpTop}, {"nm", kTorque, s.nmTop}};
    for (const auto& ser : series) {
        std::vector<reportPoint> cur;
        double prev = 0;
        bool first = true;
        // Ends the current piece. A lone point makes no line and is dropped; clear() also puts the
        // moved-from vector back into a known empty state before it is filled again.
        auto flush = [&] {
            if (cur.size() >= 2) b.path(std::move(cur), e.width, ser.color);
            cur.clear();
        };
        for (const Json& p : *e.curve) {
            if (!p.is_object()) continue;
            // Points are taken in stored order. A step of exactly 150 rpm is still joined, while
            // 2000 to 2151 starts a new piece.
            double r = num(p, "rpm");
            // A gap in the data is drawn as a gap, not bridged by a straight line.
            if (!first && r - prev > 150) flush();
            cur.push_back({mapX(s, r), mapY(num(p, ser.key), ser.top)});
            prev = r;
            first = false;
        }
        flush();
    }
}

// A run's 95 % bands, under every curve: for power and torque the area from
// each point's lower to its upper bound, seen through, in pieces where the
// curve has gaps. Runs stored without an interval have none.
void curveBands(Builder& b, const reportScale& s, const Entry& e, double opacity) {
    const struct {
        const char* lo;
        const char* hi;
        const char* color;
        double top;
    } series[] = {{"hp_lo", "hp_hi", kPower, s.hpTop}, {"nm_lo", "nm_hi", kTorque, s.nmTop}};
    for (const auto& ser : series) {
        std::vector<reportPoint> upper, lower;
        // Closes one band piece into an outline: upper bounds from left to right, then lower
        // bounds back from right to left. Points U1 U2 with L1 L2 become U1 U2 L2 L1; without the
        // reversal the outline would cross itself.
        auto flush = [&] {
            if (upper.size() >= 2) {
                reportOp op;
                op.kind = reportKind::area;
                op.color = ser.color;
                op.opacity = opacity;
                op.pts = std::move(upper);
                op.pts.insert(op.pts.end(), lower.rbegin(), lower.rend());
                b.page.ops.push_back(std::move(op));
            }
            upper.clear();
            lower.clear();
        };
        double prev = 0;
        for (const Json& p : *e.curve) {
            if (!p.is_object()) continue;
            double r = num(p, "rpm");
            if (!upper.empty() && r - prev > 150) flush();
            prev = r;
            // A point lacking either bound ends the piece, so the band is not stretched across it.
            // The next point with both bounds starts a new one.
            if (!has(p, ser.lo) || !has(p, ser.hi)) {
                flush();
                continue;
            }
            // Held inside the plot: an upper bound above the scale's top
            // would spill into the page's header.
            auto y = [&](const char* key) { return std::clamp(mapY(num(p, key), ser.top), kPlotT, kPlotB); };
            // Both vectors grow together, one entry per point, which the outline built in flush
            // relies on.
            upper.push_back({mapX(s, r), y(ser.hi)});
            lower.push_back({mapX(s, r), y(ser.lo)});
        }
        flush();
    }
}

// Marks each run's power and torque peak and places a caption near it. The points of the curves
// are copied out first, because appending markers and labels to the page's list may move its
// elements.
void peakLabels(Builder& b, const reportScale& s, const std::vector<Entry>& entries) {
    // Obstacles are the curves drawn so far: red or blue polylines of more
    // than two points, which leaves out axes and legend samples.
    std::vector<std::vector<reportPoint>> obstacles;
    for (const auto& op : b.page.ops)
        if (op.kind == reportKind::path && (op.color == kPower || op.color == kTorque) && op.pts.size() > 2)
            obstacles.push_back(op.pts);
    // Shared by all runs and both series, so a later label avoids the earlier ones. Runs are
    // handled in entry order with power before torque, which gives the first run's power label the
    // first choice of place.
    std::vector<labelRect> placed;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const struct {
            const char* key;
            const char* color;
            const char* unit;
            double top;
            bool torque;
        } series[] = {{"hp", kPower, "KM", s.hpTop, false}, {"nm", kTorque, "Nm", s.nmTop, true}};
        for (const auto& ser : series) {
            // The first record is accepted whatever its value, so a curve of zeros still has a
            // peak. Equal values keep the earlier point, because only a strictly greater one
            // replaces it.
            const Json* peak = nullptr;
            double best = 0;
            for (const Json& p : *e.curve) {
                if (!p.is_object()) continue;
                double v = num(p, ser.key);
                if (!peak || v > best) {
                    peak = &p;
                    best = v;
                }
            }
            if (!peak) continue;
            double rpm = num(*peak, "rpm");
            double X = mapX(s, rpm), Y = mapY(best, ser.top);
            b.box(X - 3, Y - 3, 6, 6, ser.color);
            // The label search works in whole units, while the marker and the start of the leader
            // keep the exact position.
            int x = static_cast<int>(std::trunc(X)), y = static_cast<int>(std::trunc(Y));
            // The limits are the plot area drawn in by 4 on each side: 52 + 4, 157 + 4, 796 - 4
            // and 531 - 4. They have to follow if the plot constants change.
            labelBox lb = reportPeakLabelBox(56, 161, 792, 527, x, y, ser.torque, placed, obstacles);
            // With no free place the square marker stays on the chart without a caption.
            if (!lb.ok) continue;
            const labelRect& r = lb.rect;
            placed.push_back(r);
            // The leader runs to the nearest point of the label. For a peak at (272, 300) and a
            // label spanning 200..345 by 275..291, clamping gives (272, 291), a short vertical
            // line.
            b.line(X, Y, std::min(r.R, std::max(r.L, x)), std::min(r.B, std::max(r.T, y)), 0.75, ser.color);
            // The white box hides grid and curves behind the caption, so it must come before the
            // text. The number in the caption is the entry's position, so a row named "MODEL" is
            // still labelled R1.
            b.box(r.L, r.T, r.R - r.L, r.B - r.T, "#ffffff");
            b.text(r.L + 4, r.T + 11, 9, true, ser.color,
                   "R" + std::to_string(i + 1) + "  " + dec(best) + " " + ser.unit + " @ " + text::fixed(rpm, 0) + " rpm");
        }
    }
}

std::string demoModelCaption(const Json& run) {
    std::string v = rr::caddyDemoVariant(run);
    if (v == "stock") return "SERIA - MODEL";
    if (v == "stage1") return "STAGE 1 - MODEL";
    return "MODEL";
}

}  // namespace

// One decimal with a decimal comma, as the Polish report text uses: 152.34 becomes "152,3".
std::string dec(double value) {
    std::string s = text::fixed(value, 1);
    std::replace(s.begin(), s.end(), '.', ',');
    return s;
}

// Collapses each run of whitespace to one space, drops it at both ends, then limits the result to
// n code points. With n = 5, "ab  cdef" becomes "ab cdef", which is 7 long, and is returned as
// "ab...".
std::string shortText(std::string_view in, std::size_t n) {
    std::string joined;
    bool inWord = false, any = false;
    for (std::size_t i = 0; i < in.size();) {
        auto c = text::decode(in, i);
        if (text::isSpace(c.cp)) {
            inWord = false;
        } else {
            // The space is added when the next word begins rather than when whitespace is met,
            // which is what keeps leading and trailing whitespace out.
            if (!inWord && any) joined += ' ';
            joined.append(in.substr(i, c.len));
            inWord = any = true;
        }
        i += c.len;
    }
    // count runs in code points but cut is a byte offset, so a multi-byte character is not split.
    // Below n = 3 nothing is kept, which stops the unsigned subtraction from wrapping.
    std::size_t count = 0, cut = 0;
    std::size_t keep = n >= 3 ? n - 3 : 0;
    for (std::size_t i = 0; i < joined.size();) {
        if (count == keep) cut = i;
        i += text::decode(joined, i).len;
        ++count;
    }
    if (count <= n) return joined;
    return joined.substr(0, cut) + "...";
}

// Removes a leading "DEMO " from the kind name. What is then just "DEMO" is shown as "TEST", so
// the check has to follow the removal.
std::string reportRunLabel(const Json& run) {
    std::string k = rr::kindName(run);
    if (k.size() > 4 && k.compare(0, 5, "DEMO ") == 0) k = k.substr(5);
    if (k == "DEMO") return "TEST";
    return k;
}

// Chooses an axis top as six equal steps, each a round number, with v reaching at most the share
// fill of the height. For 152.3 with minStep 5 and fill 0.84 the step must be at least 30.2;
// rounded up to a multiple of 5 it is 35, so the top is 210.
double axisTop(double v, double minStep, double fill) {
    // A NaN, infinite or negative peak counts as zero, and minStep alone then sets the axis.
    if (!std::isfinite(v) || v < 0) v = 0;
    double m = std::max(minStep, v / (fill * 6));
    double c;
    // From 100 up the rounding unit is a tenth of the step's power of ten: a step of 208.3 is
    // rounded by 10 to 210, for a top of 1260.
    if (m >= 100) c = std::pow(10.0, std::floor(std::log10(m)) - 1);
    else c = m >= 20 ? 5 : 1;
    return 6 * c * std::ceil(m / c);
}

// Different fill shares keep a power peak within 84 % of the plot height and a torque peak within
// 64 %.
std::pair<double, double> ravaAxes(double powerPeak, double torquePeak) {
    return {axisTop(powerPeak, 5, 0.84), axisTop(torquePeak, 10, 0.64)};
}

namespace {

// The scale over any points: (rpm, hp, nm) of each, in order.
template <class EachPoint>
reportScale scaleOf(EachPoint each) {
    // The first point sets both rpm limits, since starting from 0 would pull the lower limit down
    // to 0. The value maxima do start at 0, so negative readings cannot lower them.
    double rpmMin = 0, rpmMax = 0, hpMax = 0, nmMax = 0;
    bool any = false;
    each([&](double r, double hp, double nm) {
        if (!any || r < rpmMin) rpmMin = r;
        if (!any || r > rpmMax) rpmMax = r;
        hpMax = std::max(hpMax, hp);
        nmMax = std::max(nmMax, nm);
        any = true;
    });
    if (!any) return {};
    reportScale s;
    // Limits snap outwards to multiples of 500: 1730 to 6120 rpm becomes 1500 to 6500. If the
    // points share one rpm such as 3000, the range is widened to 3000..3500, so mapX does not
    // divide by zero.
    s.rpmLo = 500 * std::floor(rpmMin / 500);
    s.rpmHi = std::max(s.rpmLo + 500, 500 * std::ceil(rpmMax / 500));
    std::tie(s.hpTop, s.nmTop) = ravaAxes(hpMax, nmMax);
    return s;
}

}  // namespace

// One scale over both curves, so two runs can be compared by eye. Either argument may be an empty
// array or not an array at all; it then adds no points.
reportScale bounds(const Json& a, const Json& b) {
    return scaleOf([&](auto point) {
        for (const Json* c : {&a, &b}) {
            if (!c->is_array()) continue;
            // Only records are points, as the curve check counts them; anything
            // else would read as a point at 0 rpm and stretch the scale to it.
            for (const Json& p : *c)
                if (p.is_object()) point(num(p, "rpm"), num(p, "hp"), num(p, "nm"));
        }
    });
}

reportScale bounds(const Curve& a, const Curve& b) {
    return scaleOf([&](auto point) {
        for (const Curve* c : {&a, &b})
            for (const CurvePoint& p : *c) point(p.rpm, p.hp, p.nm);
    });
}

// Finds a place for a label of 145 by 16 around the point (x, y), trying 40 offsets in a fixed
// order. The first one clear of placed labels and curves wins. Otherwise the first one clear of
// labels is used, even if it covers a curve, and if there is none ok is false.
labelBox reportPeakLabelBox(int left, int top, int right, int bottom, int x, int y, bool torque,
                            const std::vector<labelRect>& placed,
                            const std::vector<std::vector<reportPoint>>& obstacles) {
    // Vertical offsets in order of preference. Power tries above the peak first and torque below
    // it, and each then alternates sides while moving further away.
    static const int kPowerDy[] = {-25, 10, -46, 31, -67, 52, -88, 73};
    static const int kTorqueDy[] = {10, -25, 31, -46, 52, -67, 73, -88};
    static const int kDx[] = {-72, 10, -155, 52, -197};
    const int* dys = torque ? kTorqueDy : kPowerDy;
    std::optional<labelRect> remembered;
    for (int k = 0; k < 8; ++k) {
        for (int dx : kDx) {
            labelRect c;
            // Candidates are pushed back inside the limits instead of being rejected: with right =
            // 792 and x + dx = 790, L becomes 647. Near an edge several offsets can therefore
            // yield the same rectangle.
            c.L = std::min(right - 145, std::max(left, x + dx));
            c.R = c.L + 145;
            c.T = std::min(bottom - 16, std::max(top, y + dys[k]));
            c.B = c.T + 16;
            // Rectangles closer than 3 units count as overlapping. Unlike touching a curve, this
            // rules a candidate out for good.
            bool near = std::any_of(placed.begin(), placed.end(), [&](const labelRect& p) {
                return c.L < p.R + 3 && p.L - 3 < c.R && c.T < p.B + 3 && p.T - 3 < c.B;
            });
            if (near) continue;
            if (!remembered) remembered = c;
            bool touched = false;
            for (const auto& line : obstacles) {
                for (std::size_t i = 1; i < line.size() && !touched; ++i) {
                    const reportPoint &a = line[i - 1], &b = line[i];
                    // Compares the segment's bounding box, not the segment itself, with the label
                    // grown by 2 on each side (147 = 145 + 2, 18 = 16 + 2). A slanted segment that
                    // merely passes a corner can thus count as touching, but a crossing one is not
                    // missed.
                    touched = std::max(a.x, b.x) >= c.L - 2 && std::min(a.x, b.x) <= c.L + 147 &&
                              std::max(a.y, b.y) >= c.T - 2 && std::min(a.y, b.y) <= c.T + 18;
                }
                if (touched) break;
            }
            if (!touched) return {c, true};
        }
    }
    if (remembered) return {*remembered, true};
    return {{}, false};
}

// Validation comes before any drawing, so an error returns no partial page. The reference curve is
// checked only when displayPair accepts the two runs; otherwise the report shows the record alone.
Result<reportOps> reportLayout(const Json& record) {
    const Json& profile = get(record, "profile");
    const Json& result = get(record, "result");
    if (auto s = rr::validateReportCurve(get(result, "curve")); !s) return wrap("Pomiar: ", s.error());

    std::optional<rr::Pair> pair;
    bool mixed = false;
    if (has(record, "report_reference")) {
        const Json& ref = get(record, "report_reference");
        pair = rr::displayPair(record, ref);
        if (pair) {
            if (auto s = rr::validateReportCurve(get(get(ref, "result"), "curve")); !s)
                return wrap("Referencja: ", s.error());
        }
        mixed = rr::mixedPair(record, ref).has_value();
    }

    static const Json kNoCurve = Json::array();
    const Json& refCurve = pair ? get(get(get(record, "report_reference"), "result"), "curve") : kNoCurve;
    reportScale sc = bounds(get(result, "curve"), refCurve);

    reportPage page;
    Builder b{page};
    b.box(0, 0, 842, 595, "#ffffff");
    page.branding(record, 0);
    b.line(226, 15, 226, 65, 0.8, "#b9b9b9");

    // The details column is fitted and measured before the title is drawn, because the title gets
    // the remaining width: a widest line of 120 leaves 716 - 120 - 14 - 244 = 338.
    std::vector<std::string> details = reportDetailLines(record);
    double detailsW = 0;
    for (std::string& line : details) {
        line = fitText(line, kDetailsSize, false, kDetailsMaxW);
        detailsW = std::max(detailsW, textWidth(line, kDetailsSize, false));
    }
    const double titleW = kDetailsR - detailsW - kDetailsGap - kTitleL;

    std::string name = text::trim(str(profile, "name"));
    b.text(kTitleL, 29, 17, true, kInk,
           fitText(shortText(name.empty() ? "Pojazd bez przypisania" : name, 49), 17, true, titleW));

    std::string engine;
    for (const char* key : {"engine", "year"}) {
        const Json& v = get(profile, key);
        // Values that are not strings are skipped, so a year stored as a number is not shown. The
        // separator is added only once something precedes it.
        if (!v.is_string() || v.get_ref<const std::string&>().empty()) continue;
        if (!engine.empty()) engine += "  |  ";
        engine += v.get<std::string>();
    }
    b.text(kTitleL, 44, 10, false, kInk, fitText(shortText(engine, 65), 10, false, titleW));

    std::string runLabel = !pair ? reportRunLabel(record) : mixed ? "MODEL / POMIAR" : "SERIA / MOD";
    b.text(kTitleL, 59, 10, true, kInk, runLabel);

    for (std::size_t i = 0; i < details.size(); ++i)
        b.text(kDetailsR - textWidth(details[i], kDetailsSize, false), kDetailsTop + kDetailsStep * static_cast<double>(i),
               kDetailsSize, false, kInk, details[i]);

    page.photo(record, 730, 12, 88, 49);

    // The order here decides the row, the R number and the legend column. In a pair the thin-lined
    // first run precedes the thick-lined second.
    std::vector<Entry> entries;
    // res refers to an element inside the run's JSON, so the stored addresses remain valid after
    // the lambda returns.
    auto entryOf = [](const Json& run, std::string caption, std::string runName, double width) {
        const Json& res = get(run, "result");
        return Entry{&get(res, "curve"), std::move(caption), std::move(runName), width, &res, &get(run, "profile")};
    };
    if (!pair) {
        entries.push_back(entryOf(record, reportRunLabel(record), "RUN 1", 2.5));
    } else if (mixed) {
        entries.push_back(entryOf(*pair->first, demoModelCaption(*pair->first) + " (niepomiarowy)", "MODEL", 1.1));
        entries.push_back(entryOf(*pair->second, reportRunLabel(*pair->second) + " - POMIAR", "RUN 2", 2.5));
    } else {
        entries.push_back(entryOf(*pair->first, "SERIA", "RUN 1", 1.1));
        entries.push_back(entryOf(*pair->second, "MOD", "RUN 2", 2.5));
    }

    bool demo = isTrue(record, "demo");
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        // Rows start at 88 and 121, with captions 13 lower; the second caption at 134 leaves room
        // for the gain line at 148.
        double y0 = 88 + 33 * static_cast<double>(i);
        b.text(24, y0, 12, true, kInk, e.runName);
        b.line(76, y0 - 4, 106, y0 - 4, e.width, kInk);
        // A peak with its ± is five characters longer: the pair of peaks
        // takes a smaller size when power would run into torque, or torque
        // into the weather beside it.
        const std::string pwr = "Pwr  " + peakText(*e.result, "peak_hp", "hp_rpm", "KM");
        const std::string tq = "Tq  " + peakText(*e.result, "peak_nm", "nm_rpm", "Nm");
        // Both peaks share one size, lowered in steps of 0.5 until power fits 226 units and torque
        // 243. It stops at 9 even if the text is still too wide.
        double size = 12.5;
        while (size > 9 && (textWidth(pwr, size, true) > 351 - 117 - 8 || textWidth(tq, size, true) > 602 - 351 - 8))
            size -= 0.5;
        b.text(117, y0, size, true, kPower, pwr);
        b.text(351, y0, size, true, kTorque, tq);
        std::string ename = text::trim(str(*e.profile, "name"));
        b.text(kCaptionL, y0 + 13, 9.5, false, kInk,
               fitText(shortText((ename.empty() ? "Pojazd" : ename) + " - " + e.caption, 80), 9.5, false,
                       kAirL - kRowGap - kCaptionL));
        if (std::string air = standardAirLine(*e.profile, *e.result); !air.empty())
            b.text(kAirL, y0 + 13, kAirSize, false, kMuted, fitText(air, kAirSize, false, kRowR - kAirL));
        std::string source = str(*e.profile, "weather_source");
        // Temperature and pressure are printed for manual or service weather and for demo records;
        // with another source they are left out even when stored. The demo flag comes from the
        // main record and applies to both rows.
        if (source == "Ręczne" || isService(source) || demo) {
            if (hasValue(*e.profile, "temp"))
                b.text(602, y0, 9, false, kInk, "Temp: " + dec(num(*e.profile, "temp")) + " °C");
            if (hasValue(*e.profile, "pressure"))
                b.text(704, y0, 9, false, kInk,
                       "Ciśn.: " + text::fixed(num(*e.profile, "pressure"), 0) + pressureSuffix(*e.profile));
        }
    }

    // A gain is stated only for a pair that is not mixed, since a model curve against a measured
    // one gives no measured difference.
    if (pair && !mixed) {
        reportGain g = comparisonGain(get(*pair->first, "result"), get(*pair->second, "result"));
        b.text(kGainX, kGainY, kGainSize, true,
               g.tone == gainTone::gain ? kGain : g.tone == gainTone::loss ? kLoss : kInk, g.text);
        // A gain the two runs' intervals cannot tell from none says so.
        if (gainWithinUncertainty(get(*pair->first, "result"), get(*pair->second, "result"), "peak_hp")) {
            const double x = kGainX + textWidth(g.text, kGainSize, true) + 10;
            b.text(x, kGainY, 9, false, kMuted, fitText(kGainWithinUncertainty, 9, false, 780 - x));
        }
    }

    page.branding(record, 1);

    b.text(40, 147, 10, true, kInk, "Nm");
    b.text(792, 147, 10, true, kPower, "KM");
    // Both axis tops are six whole-number steps, so the same seven lines serve both scales and
    // their labels need no decimals. With tops of 420 Nm and 210 KM, the middle line reads 210 and
    // 105.
    for (int k = 0; k <= 6; ++k) {
        double Y = kPlotB - (kPlotB - kPlotT) * k / 6;
        b.line(kPlotL, Y, kPlotR, Y, 0.55, kGrid);
        b.text(20, Y + 3, 9, false, kInk, text::fixed(sc.nmTop * k / 6, 0));
        b.text(804, Y + 3, 9, false, kPower, text::fixed(sc.hpTop * k / 6, 0));
    }
    // Keeps the rpm axis to at most ten intervals of a multiple of 500: a range of 5000 gives
    // steps of 500, a range of 6500 steps of 1000. In the latter case the last tick falls short of
    // the right edge.
    double step = std::max(500.0, 500 * std::ceil((sc.rpmHi - sc.rpmLo) / 10 / 500));
    for (double r = sc.rpmLo; r <= sc.rpmHi + 0.01; r += step) {
        double X = mapX(sc, r);
        b.line(X, kPlotT, X, kPlotB, 0.55, kGrid);
        b.text(X - 12, 545, 9, false, kInk, text::fixed(r, 0));
    }
    // The axes follow the grid so that they cover its outermost lines.
    b.line(kPlotL, kPlotT, kPlotL, kPlotB, 1.4, kInk);
    b.line(kPlotL, kPlotB, kPlotR, kPlotB, 1.4, kInk);
    b.line(kPlotR, kPlotT, kPlotR, kPlotB, 1.4, kPower);
    b.text(370, 560, 10, false, kInk, "Obroty silnika [rpm]");

    // The reference's band fainter, as its line is thinner.
    for (const Entry& e : entries) curveBands(b, sc, e, e.width > 2 ? 0.2 : 0.12);
    // Separate loops put both runs' bands beneath both runs' curves; a single loop would lay the
    // second band over the first curve.
    for (const Entry& e : entries) curveLines(b, sc, e);
    peakLabels(b, sc, entries);

    for (std::size_t i = 0; i < entries.size(); ++i) {
        double x0 = 502 + 147 * static_cast<double>(i);
        b.line(x0, 558, x0 + 16, 558, entries[i].width, kPower);
        b.text(x0 + 20, 561, 8, false, kPower, "Moc - " + entries[i].runName);
        b.line(x0, 572, x0 + 16, 572, entries[i].width, kTorque);
        b.text(x0 + 20, 575, 8, false, kTorque, "Moment - " + entries[i].runName);
    }

    std::string contact = str(record, "report_contact");
    if (!contact.empty()) b.text(460, 590, 7, false, kMuted, shortText(contact, 60));

    // mixed is tested before demo, so a model and measurement pair is described as such even when
    // the record is a demo.
    b.text(24, 578, 8, false, kMuted,
           mixed  ? "MODEL: dane syntetyczne, niepomiarowe | RUN 2: pomiar drogowy GNSS"
           : demo ? "Historyczne dane demonstracyjne"
                  : "Pomiar drogowy GNSS");
    // Either run's use of this source calls for the credit, and the break keeps it to one line
    // when both used it.
    for (const Entry& e : entries) {
        if (str(*e.profile, "weather_source") == "MET Norway") {
            b.text(24, 590, 7, false, kMuted, "Dane pogodowe: MET Norway (CC BY 4.0), przetworzone przez velTRACK");
            break;
        }
    }
    if (demo) b.text(770, 590, 9, true, kMuted, "DEMO");
    // ops is a member of a local object, so without std::move the return would copy the list.
    return std::move(page.ops);
}

}  // namespace vt
