/*
 * Turns curves and zoom state into chart geometry and applies mouse input to that state. A zoom
 * level sets the width of the RPM window and a centre sets its place; chartBounds derives the
 * visible window from both. The mouse handlers work on the hit boxes, plot and RPM range held in
 * ChartView, so these must be filled before a click or wheel step can land. Separate helpers place
 * peak labels, cut curves into polylines and pair legend texts with hidden flags.
 */
#include "view/chart_view.h"

#include <algorithm>
#include <cmath>

#include "reports/layout.h"

namespace vt::view {

namespace {

// Each level divides the range by 1.45, but not below 500 RPM, and a narrower range stays whole.
// For 1000 to 5000, level 1 gives about 2759 RPM and level 5 about 624.
double span(int level, double lo, double hi) {
    if (level <= 0) return hi - lo;
    double s = std::max(500.0, (hi - lo) / std::pow(1.45, level));
    return hi - lo > s ? s : hi - lo;
}

double clampCentre(double c, double lo, double hi, double s) {
    double a = lo + s / 2, b = hi - s / 2;
    // At full width a and b meet in the middle and rounding can put a above b, which std::clamp
    // does not allow.
    if (a > b) return (lo + hi) / 2;
    return std::clamp(c, a, b);
}

double effectiveCentre(double centre, double lo, double hi) { return centre == 0 ? (lo + hi) / 2 : centre; }

}  // namespace

std::optional<IRect> chartPlot(IRect c) {
    if (c.R - c.L < 200 || c.B - c.T < 120) return std::nullopt;
    return IRect{c.L + 55, c.T + 58, c.R - 55, c.B - 66};
}

// Here c = 0 does not mean the middle, so callers resolve it with effectiveCentre first. Near an
// end the window slides back inside and keeps its width.
std::pair<double, double> zoomRange(int k, double lo, double hi, double c) {
    if (k <= 0) return {lo, hi};
    double s = std::max(500.0, (hi - lo) / std::pow(1.45, k));
    if (hi - lo > s) {
        double v0 = std::max(lo, std::min(hi - s, c - s / 2));
        return {v0, v0 + s};
    }
    return {lo, hi};
}

double chartZoomAnchor(int oldLevel, int newLevel, double lo, double hi, double centre, double f) {
    f = std::clamp(f, 0.0, 1.0);
    auto [v0, v1] = zoomRange(oldLevel, lo, hi, effectiveCentre(centre, lo, hi));
    double s = span(newLevel, lo, hi);
    // The RPM under the cursor plus the offset from there to the new middle. For 1000 to 5000,
    // level 0 to 1 and f = 0.25, that is 2000 + 0.25 * 2759, about 2690; the new window starts
    // near 1310 and 2000 is again a quarter in.
    double c = v0 + (v1 - v0) * f + (0.5 - f) * s;
    return clampCentre(c, lo, hi, s);
}

double chartPan(int level, double lo, double hi, double centre, double dx, double width) {
    if (level <= 0 || width == 0) return (lo + hi) / 2;
    auto [v0, v1] = zoomRange(level, lo, hi, effectiveCentre(centre, lo, hi));
    double s = v1 - v0;
    // Subtracted so the curve follows the pointer: dragging right brings lower RPM into view. The
    // shift scales with the visible window, not the whole range.
    return clampCentre((v0 + v1) / 2 - (dx / width) * s, lo, hi, s);
}

ChartRange chartBounds(const Curve& displayed, const Curve& reference, const ChartView& view, bool live) {
    reportScale sc = bounds(displayed, reference);
    ChartRange r;
    r.lo = sc.rpmLo;
    r.hi = sc.rpmHi;
    r.hpTop = sc.hpTop;
    r.nmTop = sc.nmTop;
    r.centre = effectiveCentre(view.centre, r.lo, r.hi);
    r.viewLo = r.lo;
    r.viewHi = r.hi;
    // While live the whole range shows, but the stored zoom is left untouched.
    if (view.zoom > 0 && !live) std::tie(r.viewLo, r.viewHi) = zoomRange(view.zoom, r.lo, r.hi, r.centre);
    return r;
}

const CurvePoint* peakPoint(const Curve& curve, CurveField key) {
    const CurvePoint* best = nullptr;
    for (const CurvePoint& p : curve)
        if (!best || p.*key > best->*key) best = &p;
    return best;
}

namespace {

bool near(const IRect& c, const IRect& p, int gap) {
    return c.L < p.R + gap && p.L - gap < c.R && c.T < p.B + gap && p.T - gap < c.B;
}

// Whether a segment passes through the box grown by 2 px: the report's own
// test widened from a bounding-box check to a true clip, so a steep curve
// beside a label does not count as crossing it.
bool crosses(const IRect& c, FPoint a, FPoint b) {
    double L = c.L - 2, T = c.T - 2, R = c.R + 2, B = c.B + 2;
    double t0 = 0, t1 = 1, dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - L, R - a.x, a.y - T, B - a.y};
    // Clips the segment against the left, right, top and bottom edges in turn. t0 is the latest
    // entry and t1 the earliest exit; once t0 passes t1 no part lies inside. A segment parallel to
    // an edge has no crossing to divide for, so just its side counts.
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        double r = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        if (t0 > t1) return false;
    }
    return true;
}

}  // namespace

Leader leaderTo(double x, double y, const IRect& box) {
    return {{x, y}, {std::clamp(x, double(box.L), double(box.R)), std::clamp(y, double(box.T), double(box.B))}};
}

std::optional<IRect> peakLabelBox(IRect plot, double x, double y, bool torque, const std::vector<IRect>& placed,
                                  const LabelObstacles* obstacles) {
    constexpr int w = 145, h = 24;
    // Also keeps the clamps below valid, since their upper bounds must not fall under plot.L and
    // plot.T.
    if (plot.width() < w || plot.height() < h) return std::nullopt;
    // Offsets of the box top from the peak, in order of preference. With a height of 24, -34 ends
    // 10 px above the peak, so power tries above first and torque below.
    static constexpr int powerDy[] = {-34, 10, -62, 38, -90, 66};
    static constexpr int torqueDy[] = {10, -34, 38, -62, 66, -90};
    static constexpr int dxs[] = {-72, 10, -155, 52, -197};
    const int* dys = torque ? torqueDy : powerDy;
    int px = static_cast<int>(x), py = static_cast<int>(y);
    std::optional<IRect> remembered;
    for (int i = 0; i < 6; ++i) {
        for (int dx : dxs) {
            int L = std::clamp(px + dx, plot.L, plot.R - w);
            int T = std::clamp(py + dys[i], plot.T, plot.B - h);
            IRect c{L, T, L + w, T + h};
            auto clashes = [&](const std::vector<IRect>& boxes, int gap) {
                return std::any_of(boxes.begin(), boxes.end(), [&](const IRect& p) { return near(c, p, gap); });
            };
            if (clashes(placed, 3)) continue;
            if (!obstacles) return c;
            if (clashes(obstacles->markers, 3) || clashes(obstacles->axisLabels, 1)) continue;
            Leader own = leaderTo(x, y, c);
            auto tangled = [&] {
                for (const IRect& p : placed)
                    if (crosses(p, own.from, own.to)) return true;
                for (const Leader& l : obstacles->leaders)
                    if (crosses(c, l.from, l.to)) return true;
                return false;
            };
            if (tangled()) continue;
            // This place breaks no hard rule but may lie on a curve. The first one is kept as
            // fallback while the search goes on for a place free of curves.
            if (!remembered) remembered = c;
            bool touched = false;
            for (const auto& curve : obstacles->curves) {
                for (std::size_t k = 1; k < curve.size() && !touched; ++k) touched = crosses(c, curve[k - 1], curve[k]);
                if (touched) break;
            }
            if (!touched) return c;
        }
    }
    return remembered;
}

std::vector<std::vector<FPoint>> seriesPieces(const Curve& curve, CurveField key, IRect plot, double lo, double hi,
                                              double top) {
    std::vector<std::vector<FPoint>> out;
    if (hi <= lo || top <= 0) return out;
    double pw = plot.width(), ph = plot.height();
    std::vector<FPoint> piece;
    piece.reserve(curve.size());
    const CurvePoint* prev = nullptr;
    for (const CurvePoint& p : curve) {
        // Both gaps are needed to break the line: a 100 RPM jump within 0.1 s stays joined, as
        // does a long pause at nearly constant RPM.
        if (prev && std::fabs(p.rpm - prev->rpm) > 50.01 && std::fabs(p.t - prev->t) > 0.4) {
            if (piece.size() >= 2) out.push_back(std::move(piece));
            piece.clear();
        }
        piece.push_back({plot.L + pw * (p.rpm - lo) / (hi - lo), plot.B - ph * (p.*key) / top});
        prev = &p;
    }
    if (piece.size() >= 2) out.push_back(std::move(piece));
    return out;
}

std::vector<FooterEntry> footerEntries(bool reference, bool comparison, bool currentFirst, bool compact) {
    if (!reference) return {{"Moc [KM]", curPower, true}, {"Moment [Nm]", curTorque, false}};
    std::array<const char*, 4> labels;
    if (comparison)
        labels = compact ? std::array<const char*, 4>{"KM S", "KM M", "Nm S", "Nm M"}
                         : std::array<const char*, 4>{"KM SERIA", "KM MOD", "Nm SERIA", "Nm MOD"};
    else
        labels = compact ? std::array<const char*, 4>{"KM ref.", "KM pom.", "Nm ref.", "Nm pom."}
                         : std::array<const char*, 4>{"KM ref.", "KM pomiar", "Nm ref.", "Nm pomiar"};
    std::array<int, 4> flags{refPower, curPower, refTorque, curTorque};
    // The labels keep their order and just the flags swap, so the first text of each pair then
    // toggles the current run.
    if (comparison && currentFirst) flags = {curPower, refPower, curTorque, refTorque};
    std::vector<FooterEntry> out;
    for (int i = 0; i < 4; ++i) out.push_back({labels[static_cast<std::size_t>(i)], flags[static_cast<std::size_t>(i)], i < 2});
    return out;
}

// --- the mouse ---------------------------------------------------------------

bool chartWheel(ChartView& v, int delta, int x, int y, const ChartMouseGate& gate) {
    if (!gate.open() || !v.plot.contains(x, y) || v.plot.width() <= 0) return false;
    int old = v.zoom;
    // A delta of 0 counts as a step out. At either limit the level stays, yet the event is still
    // taken.
    int next = delta > 0 ? std::min(kMaxZoom, old + 1) : std::max(0, old - 1);
    double f = static_cast<double>(x - v.plot.L) / v.plot.width();
    v.centre = chartZoomAnchor(old, next, v.lo, v.hi, v.centre, f);
    v.zoom = next;
    return true;
}

PressResult chartPress(ChartView& v, int x, int y, const ChartMouseGate& gate) {
    if (!gate.open()) return PressResult::none;
    for (const auto& [box, flag] : v.footerBoxes)
        if (box.contains(x, y)) {
            v.hidden[static_cast<std::size_t>(flag)] = !v.hidden[static_cast<std::size_t>(flag)];
            return PressResult::toggled;
        }
    for (int q = 0; q < 2; ++q)
        if (v.headerBoxes[static_cast<std::size_t>(q)].contains(x, y)) {
            // Both runs' series of the quantity follow the current run's.
            int cur = q == 0 ? curPower : curTorque, ref = q == 0 ? refPower : refTorque;
            // With the current series visible and the reference hidden, both end up hidden; the
            // next click shows both.
            bool to = !v.hidden[static_cast<std::size_t>(cur)];
            v.hidden[static_cast<std::size_t>(cur)] = v.hidden[static_cast<std::size_t>(ref)] = to;
            return PressResult::toggled;
        }
    if (v.zoom > 0 && v.plot.contains(x, y)) {
        v.dragging = true;
        v.dragX = x;
        return PressResult::dragStarted;
    }
    return PressResult::none;
}

void dragChart(ChartView& v, int x) {
    if (!v.dragging) return;
    v.centre = chartPan(v.zoom, v.lo, v.hi, v.centre, x - v.dragX, v.plot.width());
    // Makes the next move relative to this one; otherwise the whole distance since the press would
    // be added again each time.
    v.dragX = x;
}

// The buttons leave the centre alone; zoomRange fits the window into the range when it is next
// computed.
void zoomOut(ChartView& v) { v.zoom = std::max(0, v.zoom - 1); }
void zoomIn(ChartView& v) { v.zoom = std::min(kMaxZoom, v.zoom + 1); }
void zoomReset(ChartView& v) {
    v.zoom = 0;
    v.centre = 0;
}

}  // namespace vt::view
