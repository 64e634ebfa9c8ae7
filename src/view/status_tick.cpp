/*
 * Composes the rules of status_display into the two halves of a tick, with nothing carried from
 * one call to the next. displayBefore fills the overlay and the captions; displayAfter first works
 * out whether the capture is live or busy, since the quality line and the enabling depend on it.
 * Either takes a missing status as a null Json.
 */
#include "view/status_tick.h"

namespace vt::view {

namespace {

const Json& nullJson() {
    // Static, so the reference handed out outlives the call.
    static const Json n;
    return n;
}

}  // namespace

DisplayBefore displayBefore(const DisplayBeforeInputs& in) {
    const Json& st = in.status ? *in.status : nullJson();
    DisplayBefore out;
    OverlayInputs o = in.overlay;
    o.capture = statusCapture(st);
    o.coastRemaining = num(st, "coast_remaining");
    out.overlay = updateOverlay(o);
    out.texts = {
        {Ctl::GnssBadge, gnssHeader(st)},
        {Ctl::ConnectGps, connectCaption(str(st, "state") == "online")},
        {Ctl::AutoNote, modeLabel(in.advanced)},
        {Ctl::WeatherNote, in.weatherShort},
        {Ctl::WeatherState, in.weatherStatus},
        {Ctl::WeatherHeading, in.weatherTitle},
        {Ctl::WeatherLine, in.weatherValues},
        {Ctl::GpsState, in.diagnostic},
        {Ctl::Firmware, ackLine(st)},
    };
    return out;
}

DisplayAfter displayAfter(const DisplayAfterInputs& in) {
    const Json& st = in.status ? *in.status : nullJson();
    CaptureState capture = statusCapture(st);
    DisplayAfter out;
    out.live = captureInProgress(capture);
    out.busy = in.countdown || out.live;
    // "failed" is the driver's own line, written on every tick. "GO! Pomiar
    // uzbrojony" stays for the second the overlay says GO!, or the driver
    // would never see it: the arming tick itself would overwrite it.
    bool goShown = in.beforeGoDeadline && capture == CaptureState::armed && !in.countdown;
    if ((capture != CaptureState::failed || in.countdown) && !goShown)
        out.statusLine = captureStatusLine(in.countdown, st, in.autoEnd);
    // A named const Curve keeps both arms of the conditional below lvalues, so the displayed curve
    // is not copied.
    static const Curve none;
    auto peaks = peakLabels(in.displayed ? *in.displayed : none);
    out.texts = {
        {Ctl::EnginePower, peaks[0]},
        {Ctl::Torque, peaks[1]},
        {Ctl::WheelPower, peaks[2]},
        {Ctl::Speed, liveMotionLabel(st)},
        {Ctl::RpmNote, rangeHint(capture)},
        {Ctl::Quality, qualityLine(out.busy, in.current, in.referenceResult)},
    };
    // The caller's export, weather, timing and autoEnd flags stay as given; this autoEnd is
    // separate from in.autoEnd, which only words the status line.
    EnableInputs e = in.enable;
    e.busy = out.busy;
    e.online = str(st, "state") == "online";
    e.currentRun = in.current.has_value();
    e.currentDemo = in.current && in.current->demo;
    out.enabled = enabledControls(e);
    return out;
}

}  // namespace vt::view
