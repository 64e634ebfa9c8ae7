#include "view/live_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "model/sample.h"
#include "view/contrast.h"
#include "view/text_format.h"

namespace vt::view {

namespace {

double rad(double deg) { return deg * std::numbers::pi / 180; }

const Json* goodLatest(const Json& st) {
    const Json& l = get(st, "latest");
    if (!l.is_object() || !quality(sampleFromJson(l))) return nullptr;
    return &l;
}

}  // namespace

double easeToward(double x, double target, double dt, double tau) {
    if (dt <= 0) return x;
    if (tau <= 0) return target;
    double y = (x - target) * std::exp(-dt / tau) + target;
    return std::fabs(y - target) < 0.015 ? target : y;
}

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
        double a = rad(140 + 260.0 * i / 47);
        double c = std::cos(a), s = std::sin(a);
        d.line(cx + (radius - 12 * k) * c, cy + (radius - 12 * k) * s, cx + radius * c, cy + radius * s,
               i < lit ? color : col.border, 3 * k);
    }
    int bw = static_cast<int>(std::lround(26 * k)), bh = static_cast<int>(std::lround(10 * k));
    for (int i = 0; i <= 4; ++i) {
        double a = rad(140 + 65.0 * i);
        int x = static_cast<int>(std::lround(cx + (radius - 26 * k) * std::cos(a)));
        int y = static_cast<int>(std::lround(cy + (radius - 26 * k) * std::sin(a)));
        d.text({x - bw, y - bh, x + bw, y + bh}, format("%.0f", maximum * i / 4), FontRole::small, col.muted,
               Align::center, k);
    }
}

double liveScale(int W, int H) {
    // Up to 740 units high the screen is the 1100 x 740 one; from 860 on
    // each dial is a third of the height; between the two it eases over.
    double third = H / 552.0, t = std::clamp((H - 740) / 120.0, 0.0, 1.0);
    double byHeight = 1 + (third - 1) * t, byWidth = (W - 32) / 800.0;
    return std::clamp(std::min(byHeight, byWidth), 1.0, 3.0);
}

DrawList buildLive(const LiveInput& in) {
    DrawList d;
    const Palette& col = in.colors;
    int W = in.W, H = in.H;
    static const Json none;
    const Json& st = in.status ? *in.status : none;
    CaptureState capture = statusCapture(st);
    bool coasting = capture == CaptureState::coasting;

    IRect card{16, 90, W - 16, H - 96};
    d.surface(card, 12, col.card, col.border);
    d.carbon({card.L + 1, card.T + 1, card.L + 220, card.T + 90});
    d.carbon({card.R - 220, card.T + 1, card.R - 1, card.T + 90});
    d.text({card.L + 24, card.T + 10, card.R - 24, card.T + 40}, "TRYB POMIAROWY / GNSS", FontRole::button, col.muted,
           Align::center);

    const Json* latest = goodLatest(st);
    std::string speed = latest ? format("%.0f", num(*latest, "v") * 3.6) : "—";
    const Json& rpmValue = get(st, "rpm");
    std::string rpm = rpmValue.is_number() ? format("%.0f", num(rpmValue)) : "—";
    // Below the card's top everything of the 1100 x 740 screen is k times
    // as large on a larger one: dials, figures, the RPM bar, the state line.
    double k = liveScale(W, H);
    auto at = [&](double y) { return static_cast<int>(std::lround(90 + (y - 90) * k)); };
    double radius = std::min(92.0 * k, (W - 32) / 6.0);
    double gy = at(235);

    // The figure sits inside the dial, between its scale labels: the more
    // digits, the smaller the face, so 4500 RPM never runs into "1500".
    auto figure = [&](double cx, const std::string& value, const char* unit, Color color) {
        int x = static_cast<int>(cx), r = static_cast<int>(radius);
        FontRole face = value.size() <= 2 ? FontRole::live64 : value.size() == 3 ? FontRole::live46 : FontRole::live38;
        d.text({x - r, at(205), x + r, at(266)}, value, face, value == "—" ? col.muted : col.text, Align::center, k);
        d.text({x - r, at(266), x + r, at(290)}, unit, FontRole::panelLabel, color, Align::center, k);
    };
    if (!coasting) {
        double sx = (W / 2 + 16) / 2.0, rx = (W / 2 + W - 16) / 2.0;
        drawGauge(d, col, sx, gy, radius, col.blue, speed != "—", in.gaugeSpeed, 240, k);
        drawGauge(d, col, rx, gy, radius, col.accent, rpm != "—", in.gaugeRpm, 6000, k);
        figure(sx, speed, "km/h", col.blue);
        figure(rx, rpm, "RPM est.", col.accent);
        if (rpmValue.is_number()) {
            double x0 = 61, x1 = W - 61, w = (x1 - x0) / 36;
            for (int i = 0; i < 36; ++i) {
                bool on = in.gaugeRpm >= (i + 1) * 6000.0 / 36;
                int l = static_cast<int>(x0 + w * i), r = static_cast<int>(x0 + w * (i + 1)) - 2;
                d.fill({l, at(325), r, at(342)}, on ? col.accent : blendColor(col.card, col.border, 0.8));
            }
        }
    } else {
        double cx = W / 2.0;
        drawGauge(d, col, cx, gy, radius, col.blue, speed != "—", in.gaugeSpeed, 240, k);
        figure(cx, speed, "km/h", col.blue);
    }

    IRect state{card.L + 20, at(350), card.R - 20, std::max(at(350) + 40, H - 141)};
    if (!in.overlay.text.empty()) {
        std::string t = coasting ? in.overlay.text + "  " + in.overlay.sub : in.overlay.text;
        // The state colours are fixed (the coast blink, the GO green); a
        // margin over 3 : 1 covers both ends of the card's gradient.
        d.text(state, t, FontRole::live46, legibleOn(in.overlay.color, col.card, kLargeContrast + 0.4), Align::center,
               std::min(k, 1.6));
    } else {
        const char* t = capture == CaptureState::armed ? "OCZEKIWANIE"
                        : capture == CaptureState::recording ? "POMIAR W TOKU"
                        : coasting               ? "WYBIEG"
                                                 : "GOTOWY";
        d.text(state, t, FontRole::live46, col.text, Align::center, std::min(k, 1.6));
    }
    d.text({card.L + 20, H - 139, card.R - 20, H - 105},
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
    st.last = in.now;
    if (!(elapsed > 0 && elapsed <= 0.2)) elapsed = 0.033;
    if (in.modal) return out;

    auto ease = [&](std::map<Ctl, double>& levels, const std::set<Ctl>& on, bool needVisible, double tau) {
        std::set<Ctl> ids = on;
        for (const auto& [id, level] : levels)
            if (level > 0) ids.insert(id);
        for (Ctl id : ids) {
            bool want = on.count(id) && (!in.enabled || in.enabled(id)) && (!needVisible || !in.visible || in.visible(id));
            double& level = levels[id];
            double next = easeToward(level, want ? 1 : 0, elapsed, tau);
            if (next != level) {
                level = next;
                if (std::find(out.controls.begin(), out.controls.end(), id) == out.controls.end())
                    out.controls.push_back(id);
            }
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
        st.gaugeSpeed = 0;
        st.gaugeRpm = 0;
    }
    return out;
}

}  // namespace vt::view
