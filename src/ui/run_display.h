#pragma once
// What the measurement page's painters share: the overlay and paint copies
// the tick leaves, the chart's view state, the gauges' easing, and the
// renderer of the display lists built in src/view.
#include <windows.h>

#include <string>

#include "model/json.h"
#include "view/chart_draw.h"
#include "view/chart_view.h"
#include "view/live_screen.h"
#include "view/status_display.h"

namespace vt::ui {

struct RunDisplay {
    view::Overlay overlay;
    Json status = Json::object();  // the last tick's snapshot (without result and curve)
    std::string weatherTitle, weatherValues;
    view::ChartView chart;
    view::AnimState gauges;
};
RunDisplay& runDisplay();

// A capture is armed, recording or coasting (as of the last tick or command).
bool captureLive();
// The palette in effect, as the display lists take it.
view::Palette paintColors();
// Draws every operation of the list with the window's primitives.
void renderDrawList(HDC dc, const view::DrawList& d);
void repaintChartArea();

}  // namespace vt::ui
