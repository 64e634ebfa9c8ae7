#include "view/layout_pro.h"

namespace vt::view {

int formWidth(int W) { return W < 1200 ? 256 : W < 1450 ? 278 : 290; }
int metricsInset(int W) { return W < 1200 ? 225 : W < 1450 ? 280 : 290; }

ProLayout proLayout(int W, int H) {
    int w0 = formWidth(W), w1 = metricsInset(W);
    ProLayout p;
    p.form = {10, 86, w0 + 10, H - 38};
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

std::map<Ctl, Rect> proForm(int W, int H) {
    const int PL = 10, PT = 86, PR = formWidth(W) + 10;
    const int x0 = 22, x1 = PR - 12;
    const bool compact = H < 680;
    const int c = compact ? 1 : 0;
    const int g = compact ? 18 : 20;
    const int l = compact ? 46 : H < 710 ? 51 : 55;
    const int m = compact ? 24 : H < 710 ? 27 : 30;
    const int F = compact ? 29 : 34;
    const int half = (PR - PL - 24) / 2;
    const int quarter = (PR - PL - 28) / 2;
    const int Y5 = PT + 5 * l;
    const int E = Y5 - 16 * c + 86;
    const int Hb = E - 7 * c + 39;
    const int E2 = E - 14 * c + 78;
    const int M2 = E2 + (compact ? 3 : 5) + m + g;

    std::map<Ctl, Rect> f;
    f[Ctl::VehicleLabel] = {x0, PT + 40, PR - 118, PT + 60 - 2 * c};
    f[Ctl::Catalog] = {PR - 116, PT + 40, x1, PT + g + 40};
    f[Ctl::Vehicle] = {x0, PT + g + 41, x1, PT + g + 41 + m};
    f[Ctl::MassLabel] = {x0, PT + l + 40, x1, PT + l + g + 40};
    f[Ctl::Mass] = {x0, PT + l + g + 41, x1, PT + l + g + 41 + m};
    f[Ctl::GearSpeedLabel] = {x0, PT + 2 * l + 40, x1, PT + 2 * l + g + 40};
    f[Ctl::GearSpeed] = {x0, PT + 2 * l + g + 41, x1, PT + 2 * l + g + 41 + m};
    f[Ctl::GearLabel] = {x0, PT + 3 * l + 40, x1, PT + 3 * l + g + 40};
    f[Ctl::Gear] = {x0, PT + 3 * l + g + 41, PL + 72, PT + 3 * l + g + 41 + m};
    f[Ctl::Drive] = {PL + 80, PT + 3 * l + g + 41, x1, PT + 3 * l + g + 41 + m};
    f[Ctl::RunKindLabel] = {x0, PT + 4 * l + 40, x1, PT + 4 * l + g + 40};
    f[Ctl::Stock] = {PL + 12, PT + 4 * l + g + 41, PL + quarter + 12, PT + 4 * l + g + 41 + m};
    f[Ctl::Modified] = {PL + quarter + 16, PT + 4 * l + g + 41, PL + 2 * quarter + 16, PT + 4 * l + g + 41 + m};
    f[Ctl::ConnectGps] = {x0, Y5 + 40, x1, Y5 - 5 * c + 74};
    f[Ctl::Arm] = {x0, Y5 - 7 * c + 79, x1, Y5 - 14 * c + 121};
    f[Ctl::StopCancel] = {x0, E + 40, x1, E + 40 + F};
    f[Ctl::RunName] = {x0, Hb + 40, PL + half + 21, Hb + 40 + F};
    f[Ctl::ToSave] = {PL + half + 26, Hb + 40, PL + 2 * half + 12, Hb + 40 + F};
    f[Ctl::ComparisonLabel] = {x0, E2 + 42, x1, E2 + g + 42};
    f[Ctl::Comparison] = {x0, E2 + g + 43, x1, E2 + g + 43 + m};
    // "LIVE: wył." needs less than "Wszystkie auta": the row is split so both fit.
    f[Ctl::AllCars] = {x0, M2 + 43, x1 - 100, M2 + 43 + F};
    f[Ctl::Live] = {x1 - 94, M2 + 43, x1, M2 + 43 + F};
    return f;
}

}  // namespace vt::view
