// The chart's picture, in the order it is painted: card, title, plot with
// grid and scales, series, peaks, legends, read-out, overlay.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/report_curve.h"
#include "store/kinds.h"
#include "view/chart_view.h"
#include "view/contrast.h"
#include "view/text_format.h"

namespace vt::view {

namespace {

// One static object, so that displayed() and reference() can hand out a reference even when the
// input has no curve.
const Curve& emptyCurve() {
    static const Curve e;
    return e;
}

constexpr Color kWhite = rgb(255, 255, 255);
constexpr Color kBlack = rgb(0, 0, 0);

struct Style {
    Stroke stroke = Stroke::solid;
    double width = 3;
};
constexpr Style kSolid{Stroke::solid, 3};
constexpr Style kDashed{Stroke::dashed, 1};

// The working state of one picture. It holds references to the input and the view, so it must not
// outlive the buildChart call. lo and hi are the visible rpm range, hpTop and nmTop the values at
// the plot's upper edge. The obstacles and placed boxes pile up while painting, which is why the
// peak labels have to come after the grid and the series.
struct Scene {
    const ChartInput& in;
    ChartView& v;
    DrawList d;
    IRect c, P;
    double lo = 0, hi = 0, hpTop = 0, nmTop = 0;
    bool hasRef = false;
    Style cur = kSolid, ref = kDashed;
    std::vector<IRect> placed;
    LabelObstacles obstacles;

    void axisText(IRect r, std::string t, Color color, Align a) {
        // Each scale label is also noted as an obstacle, so that the search for a peak label's
        // place knows about it.
        obstacles.axisLabels.push_back(r);
        d.text(r, std::move(t), FontRole::small, color, a);
    }

    // lo falls on P.L and hi on P.R. For a range of 1000 to 6000 on a plot 500 wide, 3500 rpm
    // lands 250 pixels from the left edge. hi must differ from lo.
    double xOf(double rpm) const { return P.L + P.width() * (rpm - lo) / (hi - lo); }
    // Pixels grow downwards, so the value is taken off the bottom edge: 150 with a top of 200 on a
    // plot 400 high lies 300 above P.B. top must not be zero.
    double yOf(double value, double top) const { return P.B - P.height() * value / top; }
    const Curve& displayed() const { return in.displayed ? *in.displayed : emptyCurve(); }
    const Curve& reference() const { return in.reference ? *in.reference : emptyCurve(); }
    Color seriesColor(bool power) const { return power ? in.colors.accent : in.colors.blue; }

    void grid() {
        const Palette& col = in.colors;
        for (int i = 0; i <= 6; ++i) {
            // Seven lines from c.B - 66 up to c.T + 58; a card 424 high gets one every 50 pixels.
            // The margins are written out here and not taken from P, so a change to the plot's
            // margins in chartPlot has to be repeated here, or the grid and yOf drift apart.
            int y = c.B - (c.B - c.T - 124) * i / 6 - 66;
            d.line(P.L, y, P.R, y, col.grid);
            axisText({c.L + 7, y - 16, P.L - 6, y}, format("%4.0f", i * nmTop / 6), col.blue, Align::right);
            axisText({c.R - 47, y - 16, c.R - 4, y}, format("%4.0f", i * hpTop / 6), col.accent, Align::left);
        }
        // The step is a multiple of 500 that leaves at most seven intervals. A range of 5000 gives
        // 5000 / 7 / 500 = 1.43, rounded up to 2, so a line every 1000 rpm; a range of 3000 gives
        // 0.86 and so 500.
        double step = std::max(500.0, 500 * std::ceil((hi - lo) / 7 / 500));
        // Starts at the first multiple of the step not below lo: with lo = 1200 and a step of 500
        // that is 1500. The 0.01 keeps a line that falls on hi from being lost to rounding.
        for (double rpm = std::ceil(lo / step) * step; rpm <= hi + 0.01; rpm += step) {
            double x = c.L + 55 + (c.R - c.L - 110) * (rpm - lo) / (hi - lo);
            d.line(x, P.T, x, P.B, col.grid);
            int xi = static_cast<int>(x);
            axisText({xi - 30, P.B + 3, xi + 30, P.B + 21}, format("%.0f", rpm), col.muted, Align::center);
        }
        d.text({P.L, c.B - 44, P.R, c.B - 28}, "RPM", FontRole::small, col.muted, Align::center);
        d.line(P.L, P.T, P.R, P.T, col.border);
        d.line(P.R, P.T, P.R, P.B, col.border);
        d.line(P.R, P.B, P.L, P.B, col.border);
        d.line(P.L, P.B, P.L, P.T, col.border);
    }

    void series(const Curve& curve, bool power, Style s) {
        for (auto& piece : seriesPieces(curve, power ? &CurvePoint::hp : &CurvePoint::nm, P, lo, hi, power ? hpTop : nmTop)) {
            // Copied before the next line moves the points away. The peak labels need the curve's
            // course later.
            obstacles.curves.push_back(piece);
            // A live preview asks for no smoothing.
            d.polyline(std::move(piece), seriesColor(power), s.width, s.stroke, !in.live);
        }
    }

    // A stored run's 95 % band around one of its curves: the area from each
    // grid point's lower to its upper bound, in the series colour, seen
    // through. Runs stored before intervals were kept, a preview, or a
    // curve that is not the run's own grid draw none.
    void band(const Run* run, const Curve& curve, bool power, bool reference) {
        if (!run || curve.size() < 2 || in.live) return;
        const Json& pts = get(run->result(), "curve");
        // Point i of the stored result is matched with point i of the curve, so both must have the
        // same length.
        if (!pts.is_array() || pts.size() != curve.size()) return;
        const char* loKey = power ? "hp_lo" : "nm_lo";
        const char* hiKey = power ? "hp_hi" : "nm_hi";
        const double top = power ? hpTop : nmTop;
        std::vector<FPoint> area;
        area.reserve(2 * curve.size());
        for (std::size_t i = 0; i < curve.size(); ++i) {
            const Json& p = pts[i];
            // One point without its bound, or at another rpm, gives up the whole band. Nothing has
            // been drawn by then, because the area goes into the list only at the end.
            if (!p.is_object() || !p.contains(hiKey) || num(p, "rpm") != curve[i].rpm) return;
            area.push_back({xOf(curve[i].rpm), yOf(num(p, hiKey), top)});
        }
        // Back from right to left along the lower bounds, so the outline closes without crossing
        // itself: three points give hi0, hi1, hi2, lo2, lo1, lo0. The test decrements after
        // comparing, which lets an unsigned index reach 0 and stop.
        for (std::size_t i = curve.size(); i-- > 0;) {
            const Json& p = pts[i];
            if (!p.contains(loKey)) return;
            area.push_back({xOf(curve[i].rpm), yOf(num(p, loKey), top)});
        }
        // Dense enough to read as the curve's own colour on the light card,
        // light enough that the other band and the grid show through; the
        // dark field needs a little more to be seen at all.
        const bool dark = luminance(in.colors.field) < 0.2;
        // Out of 255, so 34 is about 13 % and 72 about 28 %. The reference's band is the fainter
        // one on either theme.
        std::uint8_t alpha = reference ? (dark ? 44 : 34) : (dark ? 72 : 56);
        d.band(std::move(area), seriesColor(power), alpha);
    }

    void marker(double x, double y, Color color) {
        int xi = static_cast<int>(std::lround(x)), yi = static_cast<int>(std::lround(y));
        // Nine pixels each way with the point in the middle, as the right and bottom edges are
        // exclusive.
        d.roundRect({xi - 4, yi - 4, xi + 5, yi + 5}, 4, color, color);
    }

    // x and y are pixels in the plot; value and rpm are the figures for the label.
    struct Peak {
        double x, y, value, rpm;
        bool power;
    };

    // The peak of a series inside the visible range, with its marker.
    std::optional<Peak> peakOf(const Curve& curve, bool power) {
        CurveField key = power ? &CurvePoint::hp : &CurvePoint::nm;
        const CurvePoint* p = peakPoint(curve, key);
        // A peak outside the view gives nothing; the highest visible point is not offered in its
        // place, as it would pass for the maximum.
        if (!p || p->rpm < lo || p->rpm > hi) return std::nullopt;
        Peak k{xOf(p->rpm), yOf(p->*key, power ? hpTop : nmTop), p->*key, p->rpm, power};
        int xi = static_cast<int>(std::lround(k.x)), yi = static_cast<int>(std::lround(k.y));
        // The same box that marker() paints. It is noted while the list is still being built, so
        // even the first label is placed with every peak known.
        obstacles.markers.push_back({xi - 4, yi - 4, xi + 5, yi + 5});
        return k;
    }

    // Every marker goes down before any label, so that no label can be
    // placed over a peak drawn after it.
    void peaks(const std::vector<std::optional<Peak>>& list) {
        for (const auto& k : list)
            if (k) marker(k->x, k->y, seriesColor(k->power));
        for (const auto& k : list) {
            if (!k) continue;
            // Earlier entries choose first, and each box found narrows the room for the next.
            // Where no box is found, the marker stands without a label.
            auto box = peakLabelBox(P, k->x, k->y, !k->power, placed, &obstacles);
            if (!box) continue;
            placed.push_back(*box);
            Leader leader = leaderTo(k->x, k->y, *box);
            obstacles.leaders.push_back(leader);
            Color color = seriesColor(k->power);
            // White on the series colour as it is would fall below 4.5 : 1
            // for the dark theme's bright red and blue.
            Color ground = legibleOn(color, kWhite, kBodyContrast + 0.1);
            d.line(leader.from.x, leader.from.y, leader.to.x, leader.to.y, color);
            // Lightening the upper colour by 12 % costs contrast against the white text, so it is
            // checked again after the blend.
            d.gradientCard(*box, 8, legibleOn(blendColor(ground, kWhite, 0.12), kWhite, kBodyContrast), ground,
                           blendColor(ground, kBlack, 0.18));
            d.text(*box, format("%.1f %s @ %.0f", k->value, k->power ? "KM" : "Nm", k->rpm), FontRole::small, kWhite,
                   Align::center);
        }
    }

    void headerLegend() {
        const Palette& col = in.colors;
        // The header entry stands for the current and the reference curve together, so it reads as
        // switched off only when both are hidden. Without a reference the current curve alone
        // decides.
        bool powerOff = v.hidden[curPower] && (!hasRef || v.hidden[refPower]);
        bool torqueOff = v.hidden[curTorque] && (!hasRef || v.hidden[refTorque]);
        v.headerBoxes = {IRect{c.L + 12, c.T + 29, c.L + 130, c.T + 51}, IRect{c.L + 135, c.T + 29, c.L + 259, c.T + 51}};
        for (int q = 0; q < 2; ++q) {
            const IRect& b = v.headerBoxes[static_cast<std::size_t>(q)];
            bool off = q == 0 ? powerOff : torqueOff;
            Color color = off ? col.muted : seriesColor(q == 0);
            int mid = (b.T + b.B) / 2;
            d.line(b.L, mid, b.L + 20, mid, color, 3);
            d.text({b.L + 26, b.T, b.R, b.B},
                   q == 0 ? (off ? "Moc [wył.]" : "Moc [KM]") : (off ? "Moment [wył.]" : "Moment [Nm]"),
                   FontRole::button, color);
        }
    }

    void pairCaption(bool mixed, bool comparison) {
        // The card must be wider than 488 pixels; the caption begins to the right of the two
        // header boxes, which end at c.L + 259.
        if (!(c.R - c.L - 24 > 464) || !hasRef) return;
        const char* t = mixed ? "MODEL – – / POMIAR —" : comparison ? "SERIA – – / MOD —" : "Ref. – –";
        d.text({c.L + 266, c.T + 29, c.R - 120, c.T + 51}, t, FontRole::small, in.colors.muted);
    }

    void footer(bool comparison, bool currentFirst) {
        // Emptied before any early return, so no box of an earlier picture stays behind when the
        // footer is left out.
        v.footerBoxes.clear();
        const Palette& col = in.colors;
        int W = P.R - P.L;
        int need = hasRef ? 476 : 284;
        // With a reference the four entries want 476 pixels, but from 300 on they are squeezed
        // into the plot's width. A plot of 400 gets a box of 400 with entries 98 wide; one of 290
        // gets no footer, though without a reference 290 would be enough for the 284 needed.
        bool compact = hasRef && W >= 300 && W < 476;
        if ((!compact && W < need) || P.B + 30 >= c.B - 25) return;
        int boxW = compact ? W : need;
        IRect box{P.L + (W - boxW) / 2, c.B - 25, P.L + (W - boxW) / 2 + boxW, c.B - 4};
        d.roundRect(box, 8, blendColor(col.card, col.text, 0.03), col.border);
        auto entries = footerEntries(hasRef, comparison, currentFirst, compact);
        int ew = (boxW - 8) / 4;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const FooterEntry& e = entries[i];
            // Four equal columns with a reference. Without one there are two fixed places, and
            // every entry after the first gets the second of them, so footerEntries must then give
            // no more than two.
            IRect r = hasRef ? IRect{box.L + 4 + static_cast<int>(i) * ew, box.T, box.L + 4 + static_cast<int>(i + 1) * ew, box.B}
                             : (i == 0 ? IRect{box.L + 10, box.T, box.L + 142, box.B}
                                       : IRect{box.L + 142, box.T, box.L + 282, box.B});
            bool off = v.hidden[static_cast<std::size_t>(e.flag)];
            bool isCurrent = e.flag == curPower || e.flag == curTorque;
            // cur and ref may have been swapped by buildChart; taking the styles from there keeps
            // the sample line like the curve it stands for.
            Style s = isCurrent ? cur : ref;
            Color color = off ? col.muted : seriesColor(e.power);
            int mid = (r.T + r.B) / 2;
            d.line(r.L + 6, mid, r.L + 28, mid, color, s.width, s.stroke);
            d.text({r.L + 33, r.T, r.R - 2, r.B}, off ? e.label + " ×" : e.label, FontRole::small, color);
            v.footerBoxes.emplace_back(r, e.flag);
        }
    }

    void cursorReadout() {
        const Curve& disp = displayed();
        if (!v.cursorInside || v.cursorX < P.L || v.cursorX > P.R || in.live || !in.overlay.text.empty() || disp.empty())
            return;
        // The inverse of xOf: from the cursor's pixel back to an rpm.
        double rpmAt = lo + static_cast<double>(v.cursorX - P.L) / P.width() * (hi - lo);
        // min and max let the test hold for a curve whose points run from high to low rpm too.
        double first = disp.front().rpm, last = disp.back().rpm;
        if (rpmAt < std::min(first, last) || rpmAt > std::max(first, last)) return;
        const CurvePoint* near = nullptr;
        // The read-out snaps to the nearest point of the curve and does not interpolate. On a tie
        // the earlier point stays: with points at 3000 and 3100, a cursor at 3050 reads 3000.
        for (const CurvePoint& p : disp)
            if (!near || std::fabs(p.rpm - rpmAt) < std::fabs(near->rpm - rpmAt)) near = &p;
        const Palette& col = in.colors;
        double rpm = near->rpm;
        double x = xOf(rpm);
        d.line(x, P.T, x, P.B, col.muted, 1, Stroke::dotted);
        if (!v.hidden[curPower]) marker(x, yOf(near->hp, hpTop), col.accent);
        if (!v.hidden[curTorque]) marker(x, yOf(near->nm, nmTop), col.blue);
        // Twelve pixels right of the line, but held inside the plot. With P.R = 800 and x = 700,
        // 712 is cut to 578, and the card then lies over the line. The outer min makes the right
        // edge win on a plot narrower than the card.
        int cx = std::min(P.R - 222, std::max(P.L, static_cast<int>(x) + 12));
        IRect card{cx, P.T + 12, cx + 222, P.T + 78};
        d.roundRect(card, 12, col.card, col.border);
        d.text({card.L + 14, card.T + 6, card.R - 10, card.T + 30}, format("%.0f RPM", rpm), FontRole::button, col.muted);
        d.text({card.L + 14, card.T + 30, card.R - 10, card.B - 8},
               format("%.1f KM  /  %.1f Nm", near->hp, near->nm), FontRole::value, col.text);
    }

    void overlay() {
        const Overlay& o = in.overlay;
        if (o.text.empty()) return;
        // At most 380 wide, with 61 pixels left free on each side of a smaller card: a card 400
        // wide gives 278. At 80 or less nothing is drawn.
        int w = std::min(c.R - c.L - 122, 380);
        if (w <= 80) return;
        const Palette& col = in.colors;
        int L = (c.L + c.R - w) / 2, mid = (c.T + c.B) / 2;
        IRect box{L, mid - 66, L + w, mid + 66};
        d.roundRect(box, 18, col.card, col.border);
        d.fill({box.L + 12, box.T, box.R - 12, box.T + 3}, o.color);
        // A text on its own takes the whole box in the largest size; with a second line it moves
        // to the upper part in a smaller one.
        if (o.sub.empty()) {
            d.text(box, o.text, FontRole::live64, legibleOn(o.color, col.card, kLargeContrast), Align::center);
        } else {
            d.text({box.L, box.T + 8, box.R, mid + 6}, o.text, FontRole::live46, legibleOn(o.color, col.card, kLargeContrast),
                   Align::center);
            d.text({box.L, mid + 6, box.R, box.B - 10}, o.sub, FontRole::title, col.text, Align::center);
        }
    }
};

}  // namespace

Colour warningColour(const Palette& p) {
    // The sum of the three channels against 384, which asks whether their mean is above 128. A
    // grey of exactly 128 counts as dark.
    bool light = red(p.background) + green(p.background) + blue(p.background) > 3 * 128;
    return light ? kCoastRedEven : kCoastRedOdd;
}

// Paints from the back to the front and writes into v what the picture settles: the plot, the rpm
// range and the legend boxes. A rectangle that yields no plot gives an empty list, and v's boxes
// are cleared along with it so that they do not describe the previous picture.
DrawList buildChart(const ChartInput& in, ChartView& v) {
    auto plot = chartPlot(in.rect);
    if (!plot) {
        v.footerBoxes.clear();
        v.headerBoxes = {};
        v.plot = {};
        return {};
    }
    // Filled by position, so the values must follow the order of Scene's members; a member added
    // in the middle shifts all that come after it.
    Scene s{in, v, {}, in.rect, *plot, 0, 0, 0, 0, false, kSolid, kDashed, {}, {}};
    const Palette& col = in.colors;
    ChartRange rg = chartBounds(s.displayed(), s.reference(), v, in.live);
    v.plot = s.P;
    // The view keeps the full bounds, while the scene below scales to the visible part, viewLo to
    // viewHi.
    v.lo = rg.lo;
    v.hi = rg.hi;
    s.lo = rg.viewLo;
    s.hi = rg.viewHi;
    s.hpTop = rg.hpTop;
    s.nmTop = rg.nmTop;
    s.hasRef = in.referenceRun != nullptr;

    bool mixed = mixedPair(in.current, in.referenceRun).has_value();
    auto pair = displayPair(in.current, in.referenceRun);
    bool comparison = comparisonPair(in.current, in.referenceRun).has_value();
    bool currentFirst = pair && in.current && pair->first == in.current;
    // The first run of a pair is the dashed one, as the caption's "SERIA – – / MOD —" says. When
    // that is the current run, the two styles change places.
    if (!in.live && currentFirst) std::swap(s.cur, s.ref);

    s.d.roundRect(s.c, 12, col.card, col.border);
    const char* title = mixed ? "MODEL (NIEPOMIAROWY) / POMIAR GNSS"
                        : in.demo ? "CHARAKTERYSTYKA / MODEL"
                                  : "CHARAKTERYSTYKA SILNIKA";
    s.d.text({s.c.L + 12, s.c.T + 5, s.c.R - 120, s.c.T + 28}, title, FontRole::button, col.text);
    s.d.fill(s.P, col.field);
    s.d.marks(s.P);
    s.grid();
    // The rejection counts only while there is no displayed curve; a reference may still be on the
    // plot. It also keeps the waiting text from appearing.
    bool rejected = !in.rejected.empty() && !in.live && s.displayed().empty();
    if (!rejected && s.displayed().empty() && s.reference().empty()) {
        s.d.text(s.P, "Oczekiwanie na pomiar", FontRole::title, col.muted, Align::center);
    }

    // Bands and curves are cut at the plot's edge. The clip ends before the peaks, so their labels
    // and leaders are not cut.
    s.d.clip(s.P);
    // The bands go under every curve, the reference's first.
    if (!v.hidden[refPower]) s.band(in.referenceRun, s.reference(), true, true);
    if (!v.hidden[refTorque]) s.band(in.referenceRun, s.reference(), false, true);
    if (!v.hidden[curPower]) s.band(in.current, s.displayed(), true, false);
    if (!v.hidden[curTorque]) s.band(in.current, s.displayed(), false, false);
    // Reference first, so that the current run's curves lie on top where they cross.
    if (!v.hidden[refPower]) s.series(s.reference(), true, s.ref);
    if (!v.hidden[refTorque]) s.series(s.reference(), false, s.ref);
    if (!v.hidden[curPower]) s.series(s.displayed(), true, s.cur);
    if (!v.hidden[curTorque]) s.series(s.displayed(), false, s.cur);
    s.d.unclip();

    if (!in.live) {
        std::vector<std::optional<Scene::Peak>> list;
        // The order decides who gets a label place first: the current run's peaks before those of
        // the reference, and power before torque.
        if (!v.hidden[curPower]) list.push_back(s.peakOf(s.displayed(), true));
        if (!v.hidden[curTorque]) list.push_back(s.peakOf(s.displayed(), false));
        if (s.hasRef) {
            if (!v.hidden[refPower]) list.push_back(s.peakOf(s.reference(), true));
            if (!v.hidden[refTorque]) list.push_back(s.peakOf(s.reference(), false));
        }
        s.peaks(list);
    }
    if (rejected) {
        // On a panel of its own over everything plotted (a reference curve
        // and its labels too): the run just measured is the news.
        std::string why = in.rejected;
        if (why.starts_with(kRejectedPrefix)) why.erase(0, std::string_view(kRejectedPrefix).size());
        Colour warn = warningColour(col);
        // At most 560 wide, otherwise 12 pixels clear of the plot on each side.
        int w = std::min(s.P.width() - 24, 560), mid = (s.P.T + s.P.B) / 2, left = (s.P.L + s.P.R - w) / 2;
        s.d.roundRect({left, mid - 40, left + w, mid + 36}, 10, col.card, warn);
        s.d.text({left, mid - 34, left + w, mid - 4}, "POMIAR ODRZUCONY", FontRole::title, warn, Align::center);
        s.d.text({left + 12, mid + 2, left + w - 12, mid + 28}, why, FontRole::button, warn, Align::center);
    }
    s.headerLegend();
    s.pairCaption(mixed, comparison);
    s.footer(comparison, comparison && currentFirst);
    s.cursorReadout();
    // Last, so that its box covers everything painted before it.
    s.overlay();
    return std::move(s.d);
}

}  // namespace vt::view
