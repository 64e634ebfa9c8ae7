// The dashboard around the chart, the bottom bar and the live screen, and
// the gauges' easing on timer 2.
#include "model/sample.h"
#include "ui/page_hooks.h"
#include "ui/program.h"
#include "ui/registry.h"
#include "ui/run_display.h"
#include "ui/theme.h"
#include "ui/window_state.h"
#include "view/dashboard_panels.h"
#include "view/layout_pro.h"

namespace vt::ui {

namespace {

// The panel input takes the view library's IRect, so the layout's rectangles are copied over edge
// by edge, without scaling.
view::IRect irect(const view::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

// Gathers the state of the driver, the run display and the controls into one plain input;
// buildPanels turns it into a draw list, which renderDrawList puts on dc. The input borrows
// pointers to the driver's runs and to the status, so it is filled afresh for each paint and must
// not be kept.
void paintPanels(HDC dc, int W, int H) {
    Program& p = program();
    CaptureDriver& d = p.driver;
    RunDisplay& rd = runDisplay();
    view::ProLayout lay = view::proLayout(W, H);
    view::PanelInput in;
    in.W = W;
    in.H = H;
    in.infoStrip = irect(lay.info);
    in.metrics = irect(lay.metrics);
    // An empty optional becomes a null pointer; that is how the builder learns there is no such
    // run.
    in.current = d.currentRun ? &*d.currentRun : nullptr;
    in.reference = d.refRun ? &*d.refRun : nullptr;
    in.displayed = &*d.displayedCurve;
    in.status = &rd.status;
    in.live = captureLive();
    in.recoveryKept = d.recoveryKept();
    in.vehicleListText = get(Ctl::Vehicle);
    in.weatherTitle = rd.weatherTitle;
    in.weatherValues = rd.weatherValues;
    in.manualWeather = checked(Ctl::ManualWeather);
    in.autoWeather = p.weather.enabled;
    in.colors = paintColors();
    renderDrawList(dc, view::buildPanels(in));
}

void paintStrip(HDC dc, int W, int H) {
    CaptureDriver& d = program().driver;
    RunDisplay& rd = runDisplay();
    view::StripInput in;
    in.W = W;
    in.H = H;
    in.status = &rd.status;
    in.current = d.currentRun ? &*d.currentRun : nullptr;
    in.live = captureLive();
    in.weatherTitle = rd.weatherTitle;
    in.lastMessage = win().statusText;
    in.colors = paintColors();
    renderDrawList(dc, view::buildStatusStrip(in));
}

void paintLive(HDC dc, int W, int H) {
    RunDisplay& rd = runDisplay();
    view::LiveInput in;
    in.W = W;
    in.H = H;
    in.status = &rd.status;
    in.overlay = rd.overlay;
    // The needles take their levels from rd.gauges, the state animateGauges steps, and not
    // straight from the status.
    in.gaugeSpeed = rd.gauges.gaugeSpeed;
    in.gaugeRpm = rd.gauges.gaugeRpm;
    in.colors = paintColors();
    renderDrawList(dc, view::buildLive(in));
}

// Timer 2: the needles. The window eases hover and press itself; this step
// repaints only when a gauge moved.
void animateGauges(double elapsed) {
    RunDisplay& rd = runDisplay();
    view::AnimInputs in;
    in.liveShown = win().liveShown;
    in.targetSpeed = view::liveSpeedTarget(rd.status);
    in.targetRpm = view::liveRpmTarget(rd.status);
    // The window has measured the step; feed it through the same clamp.
    in.now = (rd.gauges.last ? *rd.gauges.last : MonoTime{}) +
             std::chrono::duration_cast<MonoTime::duration>(std::chrono::duration<double>(elapsed));
    // Without an earlier step, now counts from a zero clock and last is put 33 ms before it, so
    // the first step is 33 ms long whatever elapsed says: for 0.2 s, now is 0.2 s and last 0.167
    // s.
    if (!rd.gauges.last) rd.gauges.last = in.now - std::chrono::milliseconds(33);
    view::AnimRepaint r = view::animateUI(rd.gauges, in);
    if (r.window) InvalidateRect(win().hwnd, nullptr, FALSE);
}

// The painters and the gauge step are local to this file; these hooks are the only way to reach
// them.
PageModule dashboardModule([] {
    onPaint(PaintSlot::Panels, paintPanels);
    onPaint(PaintSlot::StatusStrip, paintStrip);
    onPaint(PaintSlot::LiveScreen, paintLive);
    onAnimate(animateGauges);
});

}  // namespace

}  // namespace vt::ui
