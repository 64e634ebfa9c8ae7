#include "view/status_tick.h"

namespace vt::view {

namespace {

bool inProgress(const std::string& c) { return c == "armed" || c == "recording" || c == "coasting"; }

// Static, so the reference stays valid after the call.
const Json& nullJson() {
    static const Json n;
    return n;
}

}  // namespace

DisplayBefore displayBefore(const DisplayBeforeInputs& in) {
    const Json& st = in.status ? *in.status : nullJson();
    DisplayBefore out;
    OverlayInputs o = in.overlay;
    // Overwritten in the copy, so that overlay and labels come from the same snapshot.
    o.capture = str(st, "capture");
    o.coastRemaining = num(st, "coast_remaining");
    out.overlay = updateOverlay(o);
    out.texts = {
        {8, gnssHeader(st)},
        {39, connectCaption(str(st, "state") == "online")},
        {37, modeLabel(in.advanced)},
        {38, in.weatherShort},
        {134, in.weatherStatus},
        {140, in.weatherTitle},
        {141, in.weatherValues},
        {99, in.diagnostic},
        {130, ackLine(st)},
    };
    return out;
}

DisplayAfter displayAfter(const DisplayAfterInputs& in) {
    const Json& st = in.status ? *in.status : nullJson();
    std::string capture = str(st, "capture");
    DisplayAfter out;
    out.live = inProgress(capture);
    // A countdown is busy but not live: with capture "idle" it gives live false and busy true.
    out.busy = in.countdown || out.live;
    // "failed" is the driver's own line, written on every tick. "GO! Pomiar
    // uzbrojony" stays for the second the overlay says GO!, or the driver
    // would never see it: the arming tick itself would overwrite it.
    bool goShown = in.beforeGoDeadline && capture == "armed" && !in.countdown;
    // A countdown passes both tests, so its line is asked for even while the capture still reads
    // "failed".
    if ((capture != "failed" || in.countdown) && !goShown)
        out.statusLine = captureStatusLine(in.countdown, st, in.autoEnd);
    static const Curve none;
    auto peaks = peakLabels(in.displayed ? *in.displayed : none);
    out.texts = {
        {31, peaks[0]},
        {32, peaks[1]},
        {33, peaks[2]},
        {34, liveMotionLabel(st)},
        {36, rangeHint(capture)},
        {35, qualityLine(out.busy, in.current, in.referenceResult)},
    };
    // The other flags pass through as the caller set them; enable.autoEnd is check box 19, while
    // in.autoEnd above is the capture's profile.
    EnableInputs e = in.enable;
    e.busy = out.busy;
    e.online = str(st, "state") == "online";
    e.currentRun = in.current.has_value();
    e.currentDemo = in.current && in.current->demo;
    out.enabled = enabledControls(e);
    return out;
}

}  // namespace vt::view
