#include "view/layout_pro.h"

#include <algorithm>

namespace vt::view {

int formWidth(int W) { return W < 1200 ? 256 : W < 1450 ? 278 : 290; }
int metricsInset(int W) { return W < 1200 ? 225 : W < 1450 ? 280 : 290; }

ProLayout proLayout(int W, int H) {
    int w0 = formWidth(W), w1 = metricsInset(W);
    ProLayout p;
    p.form = {10, 86, w0 + 10, H - 38};
    // At 1100 by 740 this gives {260, 156, 857, 646}, which leaves 8 pixels to info above, to
    // buttons below and to metrics on the right.
    p.chart = {w0 + 20, 156, W - w1 - 18, H - 94};
    p.metrics = {W - w1 - 10, 86, W - 10, H - 38};
    p.info = {w0 + 20, 86, W - w1 - 18, 148};
    p.buttons = {w0 + 20, H - 86, W - w1 - 18, H - 38};
    return p;
}

ProHeader proHeader(int W) {
    static constexpr std::array<int, 5> wide = {124, 124, 138, 196, 132};
    static constexpr std::array<int, 5> narrow = {96, 96, 108, 180, 110};
    const auto& widths = W > 1279 ? wide : narrow;
    ProHeader h;
    int x = 212;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        h.tabs[i] = {x, 18, x + widths[i], 63};
        x += widths[i] + 7;
    }
    // "Pomoc" and "Motyw" share what "Motyw" alone once took, and a little
    // of the link label's strip: at 1280 the label still shows the port and
    // its rate.
    h.theme = {W - 85, 18, W - 15, 63};
    h.help = {W - 161, 18, W - 91, 63};
    h.gnss = {h.tabs[4].right + 4, 18, W - 173, 63};
    return h;
}

namespace {

// What the form's rows may grow by when the card is taller than they need:
// the buttons a little, the gaps more, most between the groups (vehicle,
// the pull, the run and its comparison). At the cap a maximised window keeps
// only a margin below the last row; the fields stay as tall as the
// drop-downs beside them, whose height does not follow the slot.
struct FormGrowth {
    int rowGap = 0, labelGap = 0, button = 0, arm = 0, armGap = 0, stopGap = 0, groupGap = 0, lastGap = 0;
};

constexpr FormGrowth kFormGrowthCap = {16, 2, 6, 8, 10, 8, 22, 10};

int formGrowthTotal(const FormGrowth& g) {
    // Five rows of label and field, then the pull's four controls, then the
    // run's row, the comparison and the last row.
    return 5 * g.rowGap + 6 * g.labelGap + 4 * g.button + g.arm + g.armGap + g.stopGap + 2 * g.groupGap + g.lastGap;
}

FormGrowth formGrowth(int room) {
    const int cap = formGrowthTotal(kFormGrowthCap);
    if (room <= 0) return {};
    const double k = std::min(1.0, static_cast<double>(room) / cap);
    auto part = [&](int full) { return static_cast<int>(full * k); };
    const FormGrowth& c = kFormGrowthCap;
    return {part(c.rowGap), part(c.labelGap), part(c.button), part(c.arm), part(c.armGap), part(c.stopGap), part(c.groupGap),
            part(c.lastGap)};
}

}  // namespace

std::map<Ctl, Rect> proForm(int W, int H) {
    const int PL = 10, PT = 86, PR = formWidth(W) + 10;
    const int x0 = 22, x1 = PR - 12;
    const bool compact = H < 680;
    const int g = compact ? 18 : 20;                         // label
    const int l = compact ? 46 : H < 710 ? 51 : 55;          // pitch of the label and field rows
    const int m = compact ? 24 : H < 710 ? 27 : 30;          // field
    const int F = compact ? 29 : 34;                         // button
    const int connectH = compact ? 29 : 34, armH = compact ? 35 : 42;
    const int step = compact ? 3 : 5;                        // between the pull's buttons
    const int half = (PR - PL - 24) / 2;
    const int quarter = (PR - PL - 28) / 2;
    const int rowGap = l - g - 1 - m;

    // The rows at their base sizes end at `natural`; what the card has
    // beyond that and a margin goes to the gaps and the buttons.
    const int natural = PT + 40 + 5 * l + connectH + step + armH + step + F + step + F + (compact ? 5 : 7) + g + 1 + m +
                        step + F;
    const int bottom = H - 38 - kFormMargin;
    // The smallest windows keep their compact rows. The room is taken in
    // steps: every moved control costs the window server a trip (a
    // drop-down also repaints itself), so a drag of the window's edge
    // moves the rows once a step, not on every pass.
    const int room = (bottom - natural) / kFormGrowthStep * kFormGrowthStep;
    const FormGrowth d = compact ? FormGrowth{} : formGrowth(room);

    std::map<Ctl, Rect> f;
    const int pitch = l + d.rowGap + d.labelGap;
    auto labelTop = [&](int i) { return PT + 40 + i * pitch; };
    auto fieldTop = [&](int i) { return labelTop(i) + g + 1 + d.labelGap; };
    f[Ctl::VehicleLabel] = {x0, labelTop(0), PR - 118, labelTop(0) + g};
    f[Ctl::Catalog] = {PR - 116, labelTop(0), x1, labelTop(0) + g};
    f[Ctl::Vehicle] = {x0, fieldTop(0), x1, fieldTop(0) + m};
    f[Ctl::MassLabel] = {x0, labelTop(1), x1, labelTop(1) + g};
    f[Ctl::Mass] = {x0, fieldTop(1), x1, fieldTop(1) + m};
    f[Ctl::GearSpeedLabel] = {x0, labelTop(2), x1, labelTop(2) + g};
    f[Ctl::GearSpeed] = {x0, fieldTop(2), x1, fieldTop(2) + m};
    f[Ctl::GearLabel] = {x0, labelTop(3), x1, labelTop(3) + g};
    f[Ctl::Gear] = {x0, fieldTop(3), PL + 72, fieldTop(3) + m};
    f[Ctl::Drive] = {PL + 80, fieldTop(3), x1, fieldTop(3) + m};
    f[Ctl::RunKindLabel] = {x0, labelTop(4), x1, labelTop(4) + g};
    f[Ctl::Stock] = {PL + 12, fieldTop(4), PL + quarter + 12, fieldTop(4) + m};
    f[Ctl::Modified] = {PL + quarter + 16, fieldTop(4), PL + 2 * quarter + 16, fieldTop(4) + m};
    int y = fieldTop(4) + m + rowGap + d.rowGap;
    f[Ctl::ConnectGps] = {x0, y, x1, y + connectH + d.button};
    y += connectH + d.button + step + d.armGap;
    f[Ctl::Arm] = {x0, y, x1, y + armH + d.arm};
    y += armH + d.arm + step + d.stopGap;
    f[Ctl::StopCancel] = {x0, y, x1, y + F + d.button};
    y += F + d.button + step + d.groupGap;
    f[Ctl::RunName] = {x0, y, PL + half + 21, y + F + d.button};
    f[Ctl::ToSave] = {PL + half + 26, y, PL + 2 * half + 12, y + F + d.button};
    y += F + d.button + (compact ? 5 : 7) + d.groupGap;
    f[Ctl::ComparisonLabel] = {x0, y, x1, y + g};
    y += g + 1 + d.labelGap;
    f[Ctl::Comparison] = {x0, y, x1, y + m};
    y += m + step + d.lastGap;
    // "LIVE: wył." needs less than "Wszystkie auta": the row is split so both fit.
    f[Ctl::AllCars] = {x0, y, x1 - 100, y + F + d.button};
    f[Ctl::Live] = {x1 - 94, y, x1, y + F + d.button};
    return f;
}

}  // namespace vt::view
