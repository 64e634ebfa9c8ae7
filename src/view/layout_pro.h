#pragma once
// The dashboard geometry of the measurement page and the header band: the
// columns, the chart, the strips, the tabs and the measurement form. Every
// page's layout and the painters read their rectangles from here.
#include <array>
#include <map>

#include "view/control_ids.h"
#include "view/layout_geometry.h"

namespace vt::view {

struct ProLayout {
    Rect form, chart, metrics, info, buttons;
};

struct ProHeader {
    std::array<Rect, 5> tabs;  // "Pomiar", "Pojazd", "Archiwum", "GPS / ustawienia", "Osiągi"
    Rect help;                 // "Pomoc" (F1)
    Rect theme;                // "Motyw"
    Rect gnss;                 // label 8
};

// Width of the form column and of the metrics inset for a client width.
int formWidth(int W);
int metricsInset(int W);

ProLayout proLayout(int W, int H);
// Kept free below the form's last row before its rows start to grow.
inline constexpr int kFormMargin = 45;
// The height the form's rows grow by in one step.
inline constexpr int kFormGrowthStep = 32;
ProHeader proHeader(int W);
// The measurement form: control id to rectangle. On a card taller than
// its rows need, the gaps (most between the groups) and the buttons grow,
// up to a cap.
std::map<Ctl, Rect> proForm(int W, int H);

// The ids of the header tabs, in the order of proHeader's rectangles.
inline constexpr std::array<Ctl, 5> kTabIds = {Ctl::TabRun, Ctl::TabVehicle, Ctl::TabArchive, Ctl::TabGps, Ctl::TabPerformance};

}  // namespace vt::view
