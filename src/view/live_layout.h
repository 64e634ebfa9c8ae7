#pragma once
// Where the live screen puts its dials, their figures, the RPM bar, the
// state line and the hint for a client size: read from the driver's seat,
// so the dials and their figures take what the height gives, the scale's
// labels stand outside the ticks and each figure fills the dial's inside.
#include <array>
#include <string_view>
#include <vector>

#include "view/chart_draw.h"

namespace vt::view {

// One dial: the ring of ticks from radius − 12k to radius, the scale's five
// labels outside it, the figure (value over unit) inside.
struct LiveDial {
    double cx = 0, cy = 0, radius = 0;
    double k = 1;                // ticks, their width and the labels against the 92-unit dial
    IRect box;                   // the ring with its labels and the figure
    IRect value, unit;           // the figure: the digits, and the unit under them
    double valueScale = 1;       // of FontRole::live64, so the widest value of the dial fits
    double unitScale = 1;        // of FontRole::panelLabel
    std::array<IRect, 5> labels;  // the scale's labels, 0 … 4 quarters of the maximum
};

struct LiveLayout {
    IRect card, title;
    std::vector<LiveDial> dials;  // speed, then RPM; the speed dial alone while coasting
    IRect bar;                    // the RPM bar (empty while coasting)
    IRect state, hint;
    double stateScale = 1;        // of FontRole::live46, before the text's own width is fitted
};

// The scales the dials show: km/h up to 240, RPM up to 6000.
inline constexpr double kLiveSpeedMax = 240, kLiveRpmMax = 6000;

LiveLayout liveLayout(int W, int H, bool coasting);

// Label i (0 … 4, at 140 + 65·i degrees) of a dial of that geometry.
IRect gaugeLabelBox(double cx, double cy, double radius, double k, int i, std::string_view text);

}  // namespace vt::view
