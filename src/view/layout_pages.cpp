#include "view/layout_pages.h"

#include <algorithm>

#include "view/layout_pro.h"

namespace vt::view {

namespace {

bool isFormDropDown(Ctl id) { return id == Ctl::Vehicle || id == Ctl::Drive || id == Ctl::Comparison; }

}  // namespace

Placement runPlacement(int W, int H) {
    Placement p;
    for (const auto& [id, r] : proForm(W, H)) {
        Slot s = slotOf(r);
        if (isFormDropDown(id)) s.h = 180;
        p.push_back({id, s});
    }
    ProLayout pro = proLayout(W, H);
    int x0 = pro.buttons.left, y0 = pro.buttons.top, x1 = pro.buttons.right;
    // The strip's two buttons share its width: a third of it left blank
    // reads as a missing button.
    int l = (x1 - x0 - 15) / 2;
    p.push_back({Ctl::Report, {x0 + 5, y0 + 5, l, 38}});
    p.push_back({Ctl::Reports, {x0 + l + 10, y0 + 5, l, 38}});
    int R = pro.chart.right, T = pro.chart.top;
    p.push_back({Ctl::ZoomOut, {R - 110, T + 7, 30, 25}});
    p.push_back({Ctl::ZoomIn, {R - 76, T + 7, 30, 25}});
    p.push_back({Ctl::ZoomReset, {R - 42, T + 7, 36, 25}});
    // Beside "Pomoc" and "Motyw", which stay in the header over the live
    // screen, where the tabs and the link label were.
    p.push_back({Ctl::BackToChart, {W - 353, 18, 180, 45}});
    return p;
}

SaveGeometry saveGeometry(int W, int H) {
    SaveGeometry g;
    // Rows closer together on a short client, so the buttons stay above
    // the status line at the smallest window.
    const bool compact = H < 680;
    const int basePitch = compact ? 36 : 40, baseField = compact ? 32 : 34;
    const int statusGap = compact ? 29 : 34;
    g.fieldW = std::min(W - 285, 650);
    // At the base sizes the buttons end at `natural`; a taller client
    // spreads the rows (up to a cap) instead of leaving it all below them.
    // The fields keep the height of the assignment's drop-down above them.
    auto layoutWith = [&](int grow) {
        g.pitch = basePitch + grow;
        g.fieldH = baseField;
        g.assignY = 163;
        g.firstRow = 205;
        g.cardBottom = g.firstRow + 7 * g.pitch + g.fieldH + 10;
        g.statusY = g.cardBottom + 4 + grow / 2;
        g.buttonsY = g.statusY + statusGap + grow / 2;
    };
    layoutWith(0);
    const int room = statusLineSlot(W, H).y - 12 - (g.buttonsY + 42);
    // In steps, as the measurement form: each moved control costs a trip to
    // the window server.
    layoutWith(std::clamp(room / 32 * 4, 0, 18));
    return g;
}

Placement savePlacement(int W, int H) {
    const SaveGeometry g = saveGeometry(W, H);
    Placement p;
    p.push_back({Ctl::SaveIntro, {28, 132, g.fieldW + 250 - 28, 25}});
    p.push_back({Ctl::AssignLabel, {28, g.assignY + 3, 210, 23}});
    p.push_back({Ctl::Assign, {250, g.assignY, g.fieldW, 220}});
    for (int i = 0; i < 8; ++i) {
        int y = g.firstRow + g.pitch * i;
        p.push_back({Ctl::SaveLabelFirst + i, {28, y + (g.fieldH - 24) / 2 + 1, 215, 24}});
        p.push_back({Ctl::SaveEditFirst + i, {250, y, g.fieldW, g.fieldH}});
    }
    p.push_back({Ctl::SaveStatus, {28, g.statusY, W - 56, 25}});
    int y = g.buttonsY;
    p.push_back({Ctl::SaveVehicleRun, {250, y, 245, 42}});
    p.push_back({Ctl::SaveBack, {505, y, 215, 42}});
    p.push_back({Ctl::Favourite, {730, y, 130, 42}});
    p.push_back({Ctl::VehiclePhoto, {870, y, 150, 42}});
    return p;
}

// The GPS page as a form: on the left the receiver's rows (label, field and
// the button that acts on it, in aligned columns), its state, then the
// model's settings in a grid of label and field pairs; on the right the
// program's options and the weather. Rows are tighter on short clients so
// the advanced settings still fit above the status line at the smallest
// window.
Placement gpsPlacement(int W, int H, bool advanced) {
    const bool compact = H < 760;
    const int top = 130;
    const int pitch = compact ? 33 : 44;
    const int ch = compact ? 31 : 36;
    const int checkH = 29, labelH = 24;
    const int rw = std::clamp((W - 56) * 32 / 100, 360, 480);
    const int rx = W - 28 - rw;
    const int lx = 28, lr = rx - 24;
    const int lw = 206;  // "Start RPM / koniec RPM", the longest label of the column
    const int fx = lx + lw + 8;
    const int fw = std::clamp((lr - fx) / 3, 130, 220);
    const int bx = fx + fw + 10;
    const int bw = std::min(lr - bx, 260);
    auto row = [&](int i) { return top + pitch * i; };
    auto labelAt = [&](int y) { return y + (ch - labelH) / 2 + 1; };

    Placement p = {
        {Ctl::PortLabel, {lx, labelAt(row(0)), lw, labelH}},  {Ctl::Port, {fx, row(0), fw, 250}},
        {Ctl::RefreshPorts, {bx, row(0), bw, ch}},            {Ctl::BaudLabel, {lx, labelAt(row(1)), lw, labelH}},
        {Ctl::Baud, {fx, row(1), fw, 250}},                   {Ctl::ConnectConfigure, {bx, row(1), bw, ch}},
        {Ctl::RateLabel, {lx, labelAt(row(2)), lw, labelH}},  {Ctl::Rate, {fx, row(2), fw, 160}},
        {Ctl::ConnectPlain, {bx, row(2), bw, ch}},            {Ctl::Disconnect, {bx, row(3), bw, ch}},
    };
    int y = row(4);
    p.push_back({Ctl::GpsState, {lx, y, lr - lx, compact ? 26 : 28}});
    y += compact ? 28 : 32;
    p.push_back({Ctl::Firmware, {lx, y, lr - lx, compact ? 22 : 24}});
    y += compact ? 28 : 38;
    // The advanced switch with the smoothing, offered in either mode.
    p.push_back({Ctl::Advanced, {lx, y + (ch - checkH) / 2, 360, checkH}});
    p.push_back({Ctl::AdvancedLabelFirst + 8, {lx + 370, labelAt(y), 136, labelH}});
    p.push_back({Ctl::Smoothing, {lx + 510, y, 80, ch}});
    y += ch + (compact ? 2 : 8);
    if (advanced) {
        p.push_back({Ctl::ModelHeading, {lx, y, lr - lx, compact ? 20 : 22}});
        y += compact ? 22 : 28;
        p.push_back({Ctl::RpmRangeLabel, {lx, labelAt(y), lw, labelH}});
        p.push_back({Ctl::StartRpm, {fx, y, 80, ch}});
        p.push_back({Ctl::EndRpm, {fx + 88, y, 80, ch}});
        y += ch + 2;
        p.push_back({Ctl::AutoEnd, {lx, y, 230, checkH}});
        p.push_back({Ctl::Coast, {lx + 240, y, 280, checkH}});
        y += checkH + (compact ? 3 : 9);
    }
    // The model's fields, each label beside its field: three columns where
    // the form is wide enough, else two. Without the advanced mode only the
    // weather's three are shown, in the grid's first places.
    // The first column's fields under the receiver's fields where there is
    // room for the full label column twice, else narrower labels.
    const int fieldW = 84;
    const int labelW = lr - lx >= 2 * (lw + 8 + fieldW) + 12 ? lw : 190;
    const int pairW = labelW + 8 + fieldW;
    const int cols = lr - lx >= 3 * pairW + 2 * 36 ? 3 : 2;
    const int gap = std::clamp((lr - lx - cols * pairW) / (cols - 1), 12, 36);
    const int rows = (8 + cols - 1) / cols;
    auto cell = [&](int k, Ctl label, Ctl field) {
        int cx = lx + (k / rows) * (pairW + gap), cy = y + (k % rows) * pitch;
        p.push_back({label, {cx, labelAt(cy), labelW, labelH}});
        p.push_back({field, {cx + labelW + 8, cy, fieldW, ch}});
    };
    for (int i = 0; i < 8; ++i) {
        bool weather = i >= 4 && i <= 6;
        if (!advanced && !weather) continue;
        cell(advanced ? i : i - 4, Ctl::AdvancedLabelFirst + i, Ctl::Cda + i);
    }

    // The right column: the program's options, then the weather.
    int ry = top;
    for (Ctl id : {Ctl::OpenReportsOption, Ctl::LiveOption, Ctl::Countdown5}) {
        p.push_back({id, {rx, ry, rw, checkH}});
        ry += compact ? 33 : 40;
    }
    ry += compact ? 3 : 8;
    p.push_back({Ctl::Preferences, {rx, ry, std::min(rw, 300), ch}});
    ry += ch + (compact ? 4 : 8);
    p.push_back({Ctl::DiagnosticsExport, {rx, ry, std::min(rw, 300), ch}});
    ry += ch + (compact ? 4 : 8);
    p.push_back({Ctl::InstallUpdate, {rx, ry, std::min(rw, 300), ch}});
    ry += ch + (compact ? 9 : 18);
    p.push_back({Ctl::ContactLabel, {rx, ry, rw, labelH}});
    ry += labelH + 2;
    p.push_back({Ctl::Contact, {rx, ry, rw, ch}});
    ry += ch + (compact ? 4 : 8);
    p.push_back({Ctl::AutoWeather, {rx, ry, rw, checkH}});
    ry += compact ? 32 : 36;
    p.push_back({Ctl::ManualWeather, {rx, ry, rw, checkH}});
    ry += compact ? 32 : 36;
    p.push_back({Ctl::WeatherState, {rx, ry, rw, labelH}});
    ry += labelH + 2;
    p.push_back({Ctl::WeatherNotice, {rx, ry, rw, 66}});
    return p;
}

Slot statusLineSlot(int W, int H) { return {20, H - 26, W - 40, 22}; }
Slot liveCancelSlot(int W, int H) { return {W - 160, H - 86, 140, 38}; }

Slot editInset(const Slot& s, int lineHeight) {
    if (lineHeight <= 0) return {s.x + 3, s.y + 4, s.w - 6, s.h - 8};
    // A single-line edit draws its line at the top of its window: as tall
    // as the line and centred in the card, the text sits in the card's
    // middle. Inside the card's border even where the card is low.
    int h = std::min(lineHeight, s.h - 2);
    return {s.x + 3, s.y + (s.h - h + 1) / 2, s.w - 6, h};
}

}  // namespace vt::view
