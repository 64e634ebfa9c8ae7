#pragma once
// The chart of the measurement page: power and torque over RPM for the
// displayed curve and a reference run, with zoom, pan, peak labels, legends
// that hide series, a cursor read-out and the overlay. Scales and pairing
// are the report's (bounds, displayPair), so screen and report agree.
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/json.h"
#include "model/run.h"
#include "rava/curve_point.h"
#include "view/chart_draw.h"
#include "view/status_display.h"

namespace vt::view {

// Which series a hidden flag stands for.
enum SeriesFlag { curPower = 0, curTorque = 1, refPower = 2, refTorque = 3 };

// Module state of the chart (UI thread).
struct ChartView {
    int zoom = 0;          // 0 (whole range) … 5
    double centre = 0;     // RPM at the middle of the zoomed view; 0 = middle of the range
    bool dragging = false;
    int dragX = 0;
    int cursorX = 0;
    bool cursorInside = false;
    std::array<bool, 4> hidden{};

    // Left by the last build, for the mouse handlers between paints.
    std::array<IRect, 2> headerBoxes{};            // power, torque
    std::vector<std::pair<IRect, int>> footerBoxes;  // box, hidden flag it toggles
    IRect plot;
    double lo = 1000, hi = 5000;  // the whole RPM range of the curves

    // A capture starts or another run is opened.
    void resetZoom() {
        zoom = 0;
        centre = 0;
        dragging = false;
    }
};

// --- geometry and scales ---------------------------------------------------

inline constexpr int kMaxZoom = 5;

// Plot rectangle of a chart rectangle; none when the chart is too small.
std::optional<IRect> chartPlot(IRect chart);
// The visible RPM window of a zoom level.
std::pair<double, double> zoomRange(int level, double lo, double hi, double centre);
// Zoom centre that keeps the RPM at fraction f of the plot under the cursor.
double chartZoomAnchor(int oldLevel, int newLevel, double lo, double hi, double centre, double f);
// Zoom centre after dragging dx pixels across a plot width pixels wide.
double chartPan(int level, double lo, double hi, double centre, double dx, double width);

struct ChartRange {
    double lo = 1000, hi = 5000, centre = 3000;  // whole range and the zoom centre in use
    double hpTop = 300, nmTop = 600;
    double viewLo = 1000, viewHi = 5000;          // what is visible
};
// Scales of the two curves (report bounds) and the visible window.
ChartRange chartBounds(const Curve& displayed, const Curve& reference, const ChartView& view, bool live);

// A curve point's quantity: &CurvePoint::hp, ::nm, ::wheel_hp.
using CurveField = double CurvePoint::*;
// The point with the largest value of key; the first of equal maxima.
const CurvePoint* peakPoint(const Curve& curve, CurveField key);

// What a peak label must keep clear of besides the labels placed before it:
// every peak marker and axis label (never touched), the lines from the
// placed labels to their peaks (never crossed, nor may the new label's line
// cross a placed label), and the curves (avoided where a free place exists,
// as the report does).
struct Leader {
    FPoint from, to;
};
struct LabelObstacles {
    std::vector<IRect> markers;
    std::vector<IRect> axisLabels;
    std::vector<Leader> leaders;
    std::vector<std::vector<FPoint>> curves;
};
// The line from a peak at (x, y) to its label: to the nearest point of the box.
Leader leaderTo(double x, double y, const IRect& box);
// A 145 x 24 label near (x, y) inside the plot, 3 px clear of the placed
// labels and of the markers; none when no candidate place is free.
std::optional<IRect> peakLabelBox(IRect plot, double x, double y, bool torque, const std::vector<IRect>& placed,
                                  const LabelObstacles* obstacles = nullptr);

// The curve's screen polylines: broken where neighbours are more than
// 50.01 RPM and more than 0.4 s apart; pieces of one point are dropped.
std::vector<std::vector<FPoint>> seriesPieces(const Curve& curve, CurveField key, IRect plot, double lo, double hi,
                                              double top);

// --- the picture -----------------------------------------------------------

struct ChartInput {
    IRect rect;
    const Curve* displayed = nullptr;  // the displayed curve
    const Curve* reference = nullptr;  // the reference curve
    const Run* current = nullptr;
    const Run* referenceRun = nullptr;
    bool live = false;  // capture armed, recording or coasting
    bool demo = false;  // the displayed curve is a demonstration run's
    // Why the last capture was rejected, while it stands (until the next
    // countdown); the empty chart says it where the eye is.
    std::string rejected;
    Overlay overlay;
    Palette colors = palette(false);
};

// The colour of a rejected run's reason on the chart: the coast-down's red,
// darker on a light background so it reads on both.
Colour warningColour(const Palette& p);

// The chart as drawing operations; refreshes the hit boxes and the range
// of the view. Nothing when the rectangle is too small.
DrawList buildChart(const ChartInput& in, ChartView& view);

// Footer legend texts: plain and compact, for the entries in drawing order.
struct FooterEntry {
    std::string label;
    int flag = 0;
    bool power = true;
};
std::vector<FooterEntry> footerEntries(bool reference, bool comparison, bool currentFirst, bool compact);

// --- the mouse ---------------------------------------------------------------

// Whether the chart answers the mouse: the measurement page without the live
// screen, no countdown, no capture armed, recording or coasting.
struct ChartMouseGate {
    bool runPage = true;
    bool liveScreen = false;
    bool countdown = false;
    bool busy = false;
    bool open() const { return runPage && !liveScreen && !countdown && !busy; }
};

// Wheel: one zoom step around the cursor. True when it took the event.
bool chartWheel(ChartView& view, int wheelDelta, int x, int y, const ChartMouseGate& gate);
// Click: legend entries flip their series; in a zoomed plot a drag starts.
enum class PressResult { none, toggled, dragStarted };
PressResult chartPress(ChartView& view, int x, int y, const ChartMouseGate& gate);
void dragChart(ChartView& view, int x);
// Buttons "−", "+" and "1:1".
void zoomOut(ChartView& view);
void zoomIn(ChartView& view);
void zoomReset(ChartView& view);

}  // namespace vt::view
