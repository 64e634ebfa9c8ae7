#pragma once
// The live screen shown instead of chart and panels while a capture runs:
// two gauges (speed and estimated RPM), an RPM bar, the state line and a
// hint; and the animation step of timer 2 that eases hover highlights and
// the gauges' needles.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/json.h"
#include "platform/clock.h"
#include "view/chart_draw.h"
#include "view/status_display.h"
#include "view/control_ids.h"

namespace vt::view {

// (x − target)·e^(−dt/τ) + target, snapped to the target within 0.015.
double easeToward(double x, double target, double dt, double tau);

// Ticks of a gauge drawn in its colour (the rest in the border colour).
int gaugeTicksLit(bool active, double value, double maximum);
// `k` grows the ticks, their width and the scale's labels (outside the
// ring) with a dial larger than the 92-unit one of the 1100 x 740 screen.
void drawGauge(DrawList& d, const Palette& col, double cx, double cy, double radius, Color color, bool active,
               double value, double maximum, double k = 1);

struct LiveInput {
    int W = 1100, H = 740;
    const Json* status = nullptr;  // the tick's status snapshot
    Overlay overlay;
    double gaugeSpeed = 0, gaugeRpm = 0;  // eased by the animation
    Palette colors = palette(false);
};
DrawList buildLive(const LiveInput& in);

// --- timer 2 -----------------------------------------------------------------

struct AnimState {
    std::optional<MonoTime> last;
    std::map<Ctl, double> hover, press;  // levels 0 … 1 per control
    std::set<Ctl> hovered, pressed;      // kept by the controls' subclass
    double fade = 1;                     // page fade; 0 after a page switch
    double gaugeSpeed = 0, gaugeRpm = 0;
};

struct AnimInputs {
    MonoTime now{};
    bool modal = false;
    std::function<bool(Ctl id)> enabled, visible;
    bool liveShown = false;
    double targetSpeed = 0;  // km/h of the latest good sample, 0 without one
    double targetRpm = 0;    // status rpm, 0 while coasting or absent
};

// What the step changed and must be repainted.
struct AnimRepaint {
    std::vector<Ctl> controls;
    bool tabs = false;
    bool window = false;
};
AnimRepaint animateUI(AnimState& st, const AnimInputs& in);

// The gauge targets of a status snapshot.
double liveSpeedTarget(const Json& status);
double liveRpmTarget(const Json& status);

}  // namespace vt::view
