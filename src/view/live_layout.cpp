#include "view/live_layout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "view/text_width.h"

namespace vt::view {

namespace {

double rad(double deg) { return deg * std::numbers::pi / 180; }
int rounded(double v) { return static_cast<int>(std::lround(v)); }

// DrawText centres one line in its rectangle and clips what stands out: a
// face needs this many times its em of height to show whole.
constexpr double kLineHeight = 1.34;
constexpr double kBaseRadius = 92;  // the dial of the 1100 x 740 screen before it grew

const char* const kSpeedLabels[5] = {"0", "60", "120", "180", "240"};
const char* const kRpmLabels[5] = {"0", "1500", "3000", "4500", "6000"};

LiveDial dialAt(double cx, double cy, double r, const char* const (&labels)[5], std::string_view widest,
                std::string_view unit) {
    LiveDial d;
    d.cx = cx;
    d.cy = cy;
    d.radius = r;
    d.k = r / kBaseRadius;
    double k = d.k, inner = r - 12 * k;
    // The figure inside the ring: the digits where the ring is widest, the
    // unit below them in the ring's open bottom, clear of the last ticks
    // (at 40° and 140°, no nearer the axis than 0.64 r) and of the labels.
    d.value = {rounded(cx - 0.72 * inner), rounded(cy - 0.62 * inner), rounded(cx + 0.72 * inner),
               rounded(cy + 0.5 * inner)};
    d.unit = {rounded(cx - 0.5 * r), d.value.B, rounded(cx + 0.5 * r), rounded(cy + 0.9 * r)};
    d.valueScale = std::min(d.value.height() / (64 * kLineHeight), d.value.width() / double(textWidth(widest, TextFont::Live64)));
    d.unitScale = std::min(d.unit.height() / (14 * kLineHeight), d.unit.width() / double(textWidth(unit, TextFont::PanelLabel)));
    d.box = {rounded(cx - r), rounded(cy - r), rounded(cx + r), d.unit.B};
    for (int i = 0; i < 5; ++i) {
        d.labels[static_cast<std::size_t>(i)] = gaugeLabelBox(cx, cy, r, k, i, labels[i]);
        const IRect& l = d.labels[static_cast<std::size_t>(i)];
        d.box = {std::min(d.box.L, l.L), std::min(d.box.T, l.T), std::max(d.box.R, l.R), std::max(d.box.B, l.B)};
    }
    return d;
}

}  // namespace

IRect gaugeLabelBox(double cx, double cy, double radius, double k, int i, std::string_view text) {
    double a = rad(140 + 65.0 * i), c = std::cos(a), s = std::sin(a);
    double hw = (textWidth(text, TextFont::Small) / 2.0 + 2) * k, hh = 9 * k;
    // Outside the ring, its nearest corner 4k beyond the ticks' ends.
    double rho = radius + 4 * k + hw * std::fabs(c) + hh * std::fabs(s);
    double x = cx + rho * c, y = cy + rho * s;
    return {rounded(x - hw), rounded(y - hh), rounded(x + hw), rounded(y + hh)};
}

LiveLayout liveLayout(int W, int H, bool coasting) {
    LiveLayout L;
    L.card = {16, 90, W - 16, H - 96};
    L.title = {L.card.L + 24, L.card.T + 10, L.card.R - 24, L.card.T + 40};
    L.hint = {L.card.L + 20, H - 139, L.card.R - 20, H - 105};
    const int cw = L.card.width();
    const double top = L.card.T + 46, bottom = L.hint.T - 6;
    const double gapBar = 12, gapState = 10;

    // Everything of a dial grows with its radius: its extents around the
    // centre per unit of radius, from the wider (RPM) dial at the base size.
    LiveDial probe = dialAt(0, 0, kBaseRadius, kRpmLabels, "8888", "RPM est.");
    double up = -probe.box.T / kBaseRadius, down = probe.box.B / kBaseRadius;
    double half = std::max(-probe.box.L, probe.box.R) / kBaseRadius;

    // The height decides, unless two dials side by side run out of width;
    // the bar and the state line grow with the dials, less than they do.
    double byWidth = (cw / 2.0 - 24) / (2 * half);
    double r = kBaseRadius;
    auto barH = [](double k) { return 17 * std::clamp(k, 1.0, 2.0); };
    auto stateScale = [](double k) { return std::clamp(k, 1.0, 1.6); };
    for (int i = 0; i < 6; ++i) {
        double k = r / kBaseRadius;
        double room = bottom - top - gapBar - barH(k) - gapState - 62 * stateScale(k);
        r = std::max(25.0, std::min(room / (up + down), byWidth));
    }
    double k = r / kBaseRadius;
    L.stateScale = stateScale(k);
    double used = (up + down) * r + gapBar + barH(k) + gapState + 62 * L.stateScale;
    double y0 = top + std::max(0.0, (bottom - top - used) / 2);
    double cy = y0 + up * r;

    if (coasting) {
        L.dials.push_back(dialAt(L.card.L + cw / 2.0, cy, r, kSpeedLabels, "888", "km/h"));
    } else {
        L.dials.push_back(dialAt(L.card.L + cw / 4.0, cy, r, kSpeedLabels, "888", "km/h"));
        L.dials.push_back(dialAt(L.card.L + cw * 3 / 4.0, cy, r, kRpmLabels, "8888", "RPM est."));
    }
    int barTop = rounded(y0 + (up + down) * r + gapBar), barBottom = rounded(barTop + barH(k));
    if (!coasting) L.bar = {L.card.L + 45, barTop, L.card.R - 45, barBottom};
    // The state line stays where it is when the bar goes away for the
    // coast-down, so nothing jumps as the phase changes.
    int stateTop = rounded(barBottom + gapState);
    L.state = {L.card.L + 20, stateTop, L.card.R - 20, rounded(stateTop + 62 * L.stateScale)};
    return L;
}

}  // namespace vt::view
