/*
 * Turns a status snapshot into the draw list of the live capture screen and advances the eased
 * values behind it. liveSpeedTarget and liveRpmTarget read the goals from the snapshot, animateUI
 * moves the gauge values in AnimState toward them, and buildLive draws what LiveInput carries. The
 * ticks and the bar follow the eased values while the digits come straight from the status, so the
 * two can differ for a moment.
 */
#include "view/live_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "model/sample.h"
#include "view/contrast.h"
#include "view/live_layout.h"
#include "view/text_width.h"
#include "view/text_format.h"

namespace vt::view {

namespace {

double rad(double deg) { return deg * std::numbers::pi / 180; }

// Gives null when there is no sample object or when it fails the quality test. The pointer leads
// into the snapshot's data, so use it only while st is alive.
const Json* goodLatest(const Json& st) {
    const Json& l = get(st, "latest");
    if (!l.is_object() || !quality(sampleFromJson(l))) return nullptr;
    return &l;
}

}  // namespace

// The exponential makes the pace independent of the timer: apart from the snap, two steps of dt/2
// land where one step of dt does. The snap ends the animation, since the curve alone would only
// creep closer and animateUI would keep asking for repaints. From 0 to 1 with dt 0.033 and tau
// 0.065 the first step gives about 0.40.
double easeToward(double x, double target, double dt, double tau) {
    if (dt <= 0) return x;
    if (tau <= 0) return target;
    double y = (x - target) * std::exp(-dt / tau) + target;
    return std::fabs(y - target) < 0.015 ? target : y;
}

// Tick i lights once the fraction reaches i/47, so an active gauge at 0 still shows one tick and
// one at the maximum shows all 48. For 120 of 240 the fraction is 0.5, the last tick reached is i
// = 23, and 24 are lit.
int gaugeTicksLit(bool active, double value, double maximum) {
    if (!active || !(maximum > 0)) return 0;
    double f = std::clamp(value, 0.0, maximum) / maximum;
    int lit = 0;
    for (int i = 0; i < 48; ++i)
        if (f >= i / 47.0) lit = i + 1;
    return lit;
}

void drawGauge(DrawList& d, const Palette& col, double cx, double cy, double radius, Color color, bool active,
               double value, double maximum, double k) {
    if (radius < 25) return;
    int lit = gaugeTicksLit(active, value, maximum);
    for (int i = 0; i < 48; ++i) {
        // 48 ticks have 47 gaps, so the last one falls exactly on 400 degrees, where the fifth
        // label stands. As y grows downward, the open 100 degrees lie at the bottom.
        double a = rad(140 + 260.0 * i / 47);
        double c = std::cos(a), s = std::sin(a);
        d.line(cx + (radius - 12 * k) * c, cy + (radius - 12 * k) * s, cx + radius * c, cy + radius * s,
               i < lit ? color : col.border, 3 * k);
    }
    for (int i = 0; i <= 4; ++i) {
        std::string label = format("%.0f", maximum * i / 4);
        d.text(gaugeLabelBox(cx, cy, radius, k, i, label), label, FontRole::small, col.muted, Align::center, k);
    }
}

DrawList buildLive(const LiveInput& in) {
    DrawList d;
    const Palette& col = in.colors;
    int W = in.W, H = in.H;
    static const Json none;
    const Json& st = in.status ? *in.status : none;
    CaptureState capture = statusCapture(st);
    bool coasting = capture == CaptureState::coasting;
    LiveLayout lay = liveLayout(W, H, coasting);

    const IRect& card = lay.card;
    d.surface(card, 12, col.card, col.border);
    d.carbon({card.L + 1, card.T + 1, card.L + 220, card.T + 90});
    d.carbon({card.R - 220, card.T + 1, card.R - 1, card.T + 90});
    d.text(lay.title, "TRYB POMIAROWY / GNSS", FontRole::button, col.muted, Align::center);

    const Json* latest = goodLatest(st);
    // The dash is also a flag: the dial lambda compares against it to mute the digits and unlight
    // the ticks, so both places must use the same text. A v of 20 shows as 72.
    std::string speed = latest ? format("%.0f", num(*latest, "v") * 3.6) : "—";
    const Json& rpmValue = get(st, "rpm");
    std::string rpm = rpmValue.is_number() ? format("%.0f", num(rpmValue)) : "—";

    // The figure fills the dial's inside in the text colour; the unit under
    // it names the dial in the dial's colour.
    auto dial = [&](const LiveDial& g, const std::string& value, const char* unit, Color color, double gauge,
                    double maximum) {
        drawGauge(d, col, g.cx, g.cy, g.radius, color, value != "—", gauge, maximum, g.k);
        d.text(g.value, value, FontRole::live64, value == "—" ? col.muted : col.text, Align::center, g.valueScale);
        d.text(g.unit, unit, FontRole::panelLabel, color, Align::center, g.unitScale);
    };
    dial(lay.dials[0], speed, "km/h", col.blue, in.gaugeSpeed, kLiveSpeedMax);
    // While coasting the layout holds one dial only, so dials[1] must not be touched outside this
    // branch.
    if (!coasting) {
        dial(lay.dials[1], rpm, "RPM est.", col.accent, in.gaugeRpm, kLiveRpmMax);
        if (rpmValue.is_number()) {
            double x0 = lay.bar.L, w = (lay.bar.R - x0) / 36.0, gap = std::max(2.0, lay.bar.height() / 8.0);
            for (int i = 0; i < 36; ++i) {
                // A segment lights only when its whole share of 6000/36 RPM is reached: 3000
                // lights 18 segments, and 100 lights none.
                bool on = in.gaugeRpm >= (i + 1) * kLiveRpmMax / 36;
                // Both edges are computed from x0 rather than from the previous segment, so
                // rounding down to whole pixels does not add up along the bar.
                int l = static_cast<int>(x0 + w * i), r = static_cast<int>(x0 + w * (i + 1) - gap);
                d.fill({l, lay.bar.T, r, lay.bar.B}, on ? col.accent : blendColor(col.card, col.border, 0.8));
            }
        }
    }

    // A long overlay (the coast-down's with its seconds) gets a smaller face
    // rather than an ellipsis.
    auto stateText = [&](const std::string& t, Color c) {
        // Leaves 4 units free on either side. The smaller of the two scales wins below, so fitting
        // can shrink the text but never enlarge it.
        double fit = (lay.state.width() - 8) / double(textWidth(t, TextFont::Live46));
        d.text(lay.state, t, FontRole::live46, c, Align::center, std::min(lay.stateScale, fit));
    };
    if (!in.overlay.text.empty()) {
        std::string t = coasting ? in.overlay.text + "  " + in.overlay.sub : in.overlay.text;
        // The state colours are fixed (the coast blink, the GO green); a
        // margin over 3 : 1 covers both ends of the card's gradient.
        stateText(t, legibleOn(in.overlay.color, col.card, kLargeContrast + 0.4));
    } else {
        const char* t = capture == CaptureState::armed ? "OCZEKIWANIE"
                        : capture == CaptureState::recording ? "POMIAR W TOKU"
                        : coasting               ? "WYBIEG"
                                                 : "GOTOWY";
        stateText(t, col.text);
    }
    d.text(lay.hint,
           coasting ? "Rozłącz napęd, gdy bezpiecznie • bez gazu i hamowania"
                    : "Automatyczne wykrywanie końca • ESC: powrót do wykresu",
           FontRole::button, col.muted, Align::center);
    return d;
}

double liveSpeedTarget(const Json& st) {
    const Json* l = goodLatest(st);
    return l ? num(*l, "v") * 3.6 : 0;
}

double liveRpmTarget(const Json& st) {
    if (statusCapture(st) == CaptureState::coasting) return 0;
    return num(st, "rpm");
}

AnimRepaint animateUI(AnimState& st, const AnimInputs& in) {
    AnimRepaint out;
    double elapsed = st.last ? std::chrono::duration<double>(in.now - *st.last).count() : 0;
    // Stored before the modal return, so ticks that pass under a modal window do not count as
    // elapsed time afterwards.
    st.last = in.now;
    // The first call, a clock that did not advance and a pause over 0.2 s all count as one
    // ordinary step, so nothing jumps to its target after a stall.
    if (!(elapsed > 0 && elapsed <= 0.2)) elapsed = 0.033;
    if (in.modal) return out;

    auto ease = [&](std::map<Ctl, double>& levels, const std::set<Ctl>& on, bool needVisible, double tau) {
        // Controls that are no longer on but still have a level are included, otherwise a
        // highlight would freeze when the pointer leaves. The separate set also allows erasing
        // from levels inside the loop.
        std::set<Ctl> ids = on;
        for (const auto& [id, level] : levels)
            if (level > 0) ids.insert(id);
        for (Ctl id : ids) {
            bool want = on.count(id) && (!in.enabled || in.enabled(id)) && (!needVisible || !in.visible || in.visible(id));
            double& level = levels[id];
            double next = easeToward(level, want ? 1 : 0, elapsed, tau);
            if (next != level) {
                level = next;
                // Hover and press may both change in one step, and the control is still listed
                // once.
                if (std::find(out.controls.begin(), out.controls.end(), id) == out.controls.end())
                    out.controls.push_back(id);
            }
            // Must stay the last use of level, because the reference dies with the erased entry.
            if (level == 0 && !on.count(id)) levels.erase(id);
        }
    };
    ease(st.hover, st.hovered, true, 0.065);
    ease(st.press, st.pressed, false, 0.045);

    if (st.fade < 1) {
        st.fade = easeToward(st.fade, 1, elapsed, 0.09);
        out.tabs = true;
    }
    if (in.liveShown) {
        double s = easeToward(st.gaugeSpeed, in.targetSpeed, elapsed, 0.13);
        double r = easeToward(st.gaugeRpm, in.targetRpm, elapsed, 0.13);
        out.window = s != st.gaugeSpeed || r != st.gaugeRpm;
        st.gaugeSpeed = s;
        st.gaugeRpm = r;
    } else {
        // Clearing the values makes the needles rise from zero when the live screen is next shown.
        st.gaugeSpeed = 0;
        st.gaugeRpm = 0;
    }
    return out;
}

}  // namespace vt::view
