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
    int l = (x1 - x0 - 20) / 3;
    p.push_back({Ctl::Report, {x0 + 5, y0 + 5, l, 38}});
    p.push_back({Ctl::Reports, {x0 + l + 10, y0 + 5, l, 38}});
    int R = pro.chart.right, T = pro.chart.top;
    p.push_back({Ctl::ZoomOut, {R - 110, T + 7, 30, 25}});
    p.push_back({Ctl::ZoomIn, {R - 76, T + 7, 30, 25}});
    p.push_back({Ctl::ZoomReset, {R - 42, T + 7, 36, 25}});
    p.push_back({Ctl::BackToChart, {W - 206, 20, 180, 42}});
    return p;
}

Placement savePlacement(int W, int /*H*/) {
    Placement p;
    int fw = std::min(W - 285, 650);
    p.push_back({Ctl::SaveIntro, {28, 130, W - 56, 25}});
    p.push_back({Ctl::AssignLabel, {28, 166, 210, 23}});
    p.push_back({Ctl::Assign, {250, 163, fw, 220}});
    for (int i = 0; i < 8; ++i) {
        p.push_back({Ctl::SaveLabelFirst + i, {28, 212 + 40 * i, 215, 24}});
        p.push_back({Ctl::SaveEditFirst + i, {250, 205 + 40 * i, fw, 34}});
    }
    p.push_back({Ctl::SaveStatus, {28, 534, W - 56, 25}});
    p.push_back({Ctl::SaveVehicleRun, {250, 570, 255, 42}});
    p.push_back({Ctl::SaveBack, {515, 570, 225, 42}});
    p.push_back({Ctl::Favourite, {760, 570, 130, 42}});
    p.push_back({Ctl::VehiclePhoto, {900, 570, 130, 42}});
    return p;
}

Placement dbPlacement(int W, int H) {
    Placement p;
    p.push_back({Ctl::AllVehicles, {W - 252, 94, 224, 31}});
    p.push_back({Ctl::SearchLabel, {28, 139, 72, 26}});
    p.push_back({Ctl::ArchiveSearch, {105, 132, 195, 34}});
    p.push_back({Ctl::ArchiveVehicleFilter, {308, 132, 116, 170}});
    p.push_back({Ctl::ArchiveKindFilter, {432, 132, 132, 210}});
    p.push_back({Ctl::Vehicles, {W - 435, 132, 175, 34}});
    p.push_back({Ctl::MoreOptions, {W - 252, 132, 224, 34}});
    p.push_back({Ctl::ArchiveList, {28, 178, W - 56, H - 354}});
    p.push_back({Ctl::RecentLabel, {28, H - 173, W - 56, 22}});
    p.push_back({Ctl::Repeatability, {28, H - 150, W - 56, 23}});
    int w = (W - 83) / 4;
    const Ctl rows[2][4] = {{Ctl::OpenRun, Ctl::CompareTwo, Ctl::ArchiveReport, Ctl::StockToModified},
                            {Ctl::SelectAll, Ctl::SelectNone, Ctl::EditName, Ctl::DeleteSelected}};
    const int ys[2] = {H - 125, H - 86};
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 4; ++k) p.push_back({rows[r][k], {28 + (w + 9) * k, ys[r], w, 35}});
    return p;
}

Placement gpsPlacement(int W, int /*H*/, bool advanced) {
    Placement p = {
        {Ctl::PortLabel, {28, 140, 145, 24}},      {Ctl::Port, {175, 134, 150, 250}},   {Ctl::RefreshPorts, {335, 134, 160, 36}},
        {Ctl::BaudLabel, {28, 181, 145, 24}},      {Ctl::Baud, {175, 175, 150, 250}},   {Ctl::ConnectConfigure, {335, 175, 160, 36}},
        {Ctl::ConnectPlain, {505, 175, 220, 36}},    {Ctl::RateLabel, {28, 222, 145, 24}},     {Ctl::Rate, {175, 216, 150, 160}},
        {Ctl::Disconnect, {335, 216, 160, 36}},     {Ctl::GpsState, {28, 260, W - 300, 32}}, {Ctl::Preferences, {W - 245, 255, 215, 34}},
        {Ctl::Firmware, {28, 293, W - 280, 26}}, {Ctl::ContactLabel, {28, 327, 270, 24}},    {Ctl::Contact, {306, 321, 300, 34}},
        {Ctl::AutoWeather, {28, 363, 265, 29}},     {Ctl::ManualWeather, {306, 363, 205, 29}},   {Ctl::WeatherState, {520, 363, W - 545, 29}},
        {Ctl::WeatherNotice, {28, 395, W - 56, 24}},  {Ctl::Advanced, {28, 425, 390, 29}},    {Ctl::InstallUpdate, {W - 294, 422, 266, 38}},
        {Ctl::DiagnosticsExport, {W - 235, 292, 207, 29}}, {Ctl::LiveOption, {735, 210, 245, 29}},  {Ctl::Countdown5, {735, 327, W - 763, 29}},
        {Ctl::OpenReportsOption, {735, 134, W - 763, 29}}, {Ctl::ModelHeading, {28, 466, W - 415, 22}}, {Ctl::RpmRangeLabel, {28, 492, 180, 22}},
        {Ctl::StartRpm, {210, 485, 90, 32}},      {Ctl::EndRpm, {310, 485, 90, 32}},     {Ctl::AutoEnd, {420, 485, 210, 32}},
        {Ctl::Coast, {640, 485, 250, 32}},
    };
    int f = W - 60;
    for (int i = 0; i < 8; ++i) {
        int g = f * (i / 3) / 3;
        p.push_back({Ctl::AdvancedLabelFirst + i, {g + 28, 526 + 34 * (i % 3), f / 3 - 115, 24}});
        p.push_back({Ctl::Cda + i, {g + f / 3 - 82, 522 + 34 * (i % 3), 98, 31}});
    }
    p.push_back({Ctl::AdvancedLabelFirst + 8, {425, 428, 135, 23}});
    p.push_back({Ctl::Smoothing, {560, 422, 76, 34}});
    if (!advanced) {
        for (int i = 0; i < 3; ++i) {
            int dx = i == 1 ? (W - 56) / 2 : 0;
            p.push_back({Ctl::AdvancedLabelFirst + 4 + i, {dx + 28, i < 2 ? 480 : 523, 200, 25}});
            p.push_back({Ctl::Temperature + i, {dx + 236, i < 2 ? 475 : 518, 125, 34}});
        }
    }
    return p;
}

Slot statusLineSlot(int W, int H) { return {20, H - 26, W - 40, 22}; }
Slot liveCancelSlot(int W, int H) { return {W - 160, H - 86, 140, 38}; }

Slot editInset(const Slot& s) { return {s.x + 3, s.y + 4, s.w - 6, s.h - 8}; }

int comboFieldHeight(int H) { return H <= 679 ? 21 : H <= 709 ? 24 : 27; }

}  // namespace vt::view
