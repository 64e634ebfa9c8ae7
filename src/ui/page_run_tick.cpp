// The tick's display steps on the window: the driver's hooks filled with the
// texts, overlay, enabling and paint copies of src/view/status_tick, and the
// automatic weather's step.
#include <chrono>

#include "capture/global_lock.h"
#include "platform/env.h"
#include "ui/page_hooks.h"
#include "ui/program.h"
#include "ui/registry.h"
#include "ui/run_display.h"
#include "ui/run_form.h"
#include "ui/theme.h"
#include "ui/window_state.h"
#include "view/status_currency.h"
#include "view/status_tick.h"
#include "weather/weather_services.h"
#include "weather/weather_status.h"

namespace vt::ui {

// Refreshes the window at the driver's tick and moves the automatic weather on. weatherInputs
// takes one picture of the weather fields and the receiver, which the display, the weather step
// and the form's profile all use. displayBefore puts out the overlay and the weather texts;
// displayAfter follows with the status line, the enabled controls and the copy of the status that
// painting reads. Both fill an input struct, let the view code decide and then apply its answer to
// the controls. tickModule hangs these steps on the driver's hooks.
WeatherInputs weatherInputs() {
    Program& p = program();
    gps& g = p.receiver;
    WeatherInputs in;
    in.manual = checked(Ctl::ManualWeather);
    in.contactField = get(Ctl::Contact);
    in.manualTemp = get(Ctl::Temperature);
    in.manualPressure = get(Ctl::Pressure);
    in.manualWind = get(Ctl::Wind);
    in.online = g.link == "online";
    in.capture = g.capture;
    in.latest = g.latest;
    // Measured on the steady clock, so a change of the system time cannot alter the age. Without
    // an arrival the field keeps its default.
    if (g.lastArrival) in.latestAge = std::chrono::duration<double>(std::chrono::steady_clock::now() - *g.lastArrival).count();
    return in;
}

namespace {

void apply(const view::ControlTexts& texts) {
    for (const auto& [id, text] : texts) set(id, text);
}

void displayBefore(const Json& st) {
    Program& p = program();
    CaptureDriver& d = p.driver;
    RunDisplay& rd = runDisplay();
    // One steady reading serves the countdown text and the go deadline, so both are judged at the
    // same instant. The weather goes by the program's wall clock instead.
    MonoTime now = std::chrono::steady_clock::now();
    WallTime wall = p.app.now();
    // The panel, the short text and the status all get this one set of inputs and the same wall
    // time, so they cannot contradict each other within a tick.
    WeatherInputs w = weatherInputs();
    TwoLines panel = weatherPanel(p.weather, w, wall);

    view::DisplayBeforeInputs in;
    in.status = &st;
    in.overlay.countdown = d.countdownRunning();
    in.overlay.countdownText = display(d.countdown.deadline, now).text;
    in.overlay.beforeGoDeadline = now < d.goDeadline;
    in.overlay.unixMillis =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    in.overlay.textColor = theme().pal.text;
    in.advanced = checked(Ctl::Advanced);
    in.weatherShort = weatherShort(p.weather, w, wall);
    in.weatherStatus = weatherStatus(p.weather, w, wall);
    in.weatherTitle = panel.first;
    in.weatherValues = panel.second;
    in.diagnostic = d.diagnostics.current;
    view::DisplayBefore out = view::displayBefore(in);
    // Kept for painting, which happens later and reads these copies instead of working the weather
    // out again.
    rd.overlay = out.overlay;
    rd.weatherTitle = panel.first;
    rd.weatherValues = panel.second;
    apply(out.texts);
}

void displayAfter(const Json& st) {
    Program& p = program();
    CaptureDriver& d = p.driver;
    RunDisplay& rd = runDisplay();
    view::DisplayAfterInputs in;
    in.status = &st;
    in.countdown = d.countdownRunning();
    in.autoEnd = isTrue(p.receiver.profile, "auto_end");
    in.beforeGoDeadline = std::chrono::steady_clock::now() < d.goDeadline;
    // Takes the address of what displayedCurve holds, so a curve must be there whenever this step
    // runs.
    in.displayed = &*d.displayedCurve;
    // These are pointers into the driver's runs, good for the displayAfter call below and not to
    // be stored. Without a run the fields keep their defaults.
    if (d.currentRun) in.current = view::QualityRun{&d.currentRun->result(), &d.currentRun->profile(), d.currentRun->demo()};
    if (d.refRun) in.referenceResult = &d.refRun->result();
    in.enable.exportRunning = win().exportRunning;
    in.enable.manualWeather = checked(Ctl::ManualWeather);
    in.enable.autoEnd = checked(Ctl::AutoEnd);
    in.enable.timingRunning = p.receiver.performance.running;
    view::DisplayAfter out = view::displayAfter(in);
    // Only a line that differs from the driver's last one is written, so the tick does not keep
    // putting the same text over whatever the status bar shows.
    if (out.statusLine && *out.statusLine != d.statusLine) {
        d.statusLine = *out.statusLine;
        setStatus(*out.statusLine);
    }
    // A message about the link follows the link (the capture's own lines
    // above say nothing about it and are never touched here).
    static view::LinkStatusWatch linkWatch;
    // This step comes after the status line above because it looks at the text now shown; a line
    // it returns therefore has the last word in this tick. The watch is static since it has to
    // remember the link from one tick to the next.
    gps& g = p.receiver;
    // The && keeps quality() from being asked about a sample that has not arrived.
    view::LinkFacts link{g.link == "online", g.port, g.generation, g.latest.has_value(), g.latest && quality(*g.latest)};
    if (auto line = linkWatch.step(win().statusText, link, std::chrono::steady_clock::now())) {
        // The driver's copy moves along with the shown text, otherwise the comparison above would
        // work against an outdated line.
        d.statusLine = *line;
        setStatus(*line);
    }
    apply(out.texts);
    for (auto [id, on] : out.enabled) enable(id, on);
    rd.status = st;
    if (win().page == Page::Run && win().hwnd) {
        InvalidateRect(win().hwnd, nullptr, FALSE);
        repaintChartArea();
    }
}

void weatherStep(MonoTime, bool countdown) {
    Program& p = program();
    // The lock is handed over and not taken here. The controls and the receiver are read before
    // the call, while its arguments are made up.
    weatherTickAndFetch(globalLock(), p.weather, weatherInputs(), p.app.now(), countdown);
}

// The services' addresses are configuration values: the public services
// unless the environment names others (a workshop's proxy, a test's
// loopback stand-in).
void configureWeatherServices() {
    // Starts from the services in force, so a variable that is unset or empty leaves its address
    // alone, and either one can be replaced without the other.
    WeatherServices s = weatherServices();
    if (std::string b = envVar("VELTRACK_BRIGHTSKY_URL"); !b.empty()) s.brightBase = b;
    if (std::string m = envVar("VELTRACK_METNO_URL"); !m.empty()) s.metBase = m;
    setWeatherServices(s);
}

PageModule tickModule([] {
    onDriverHooks([](DriverHooks& h) {
        configureWeatherServices();
        h.displayBefore = displayBefore;
        h.displayAfter = displayAfter;
        // A weather step that is already in place stays, while the two display hooks are set
        // regardless.
        if (!h.weatherTick) h.weatherTick = weatherStep;
        // The earlier armed hook is copied into the new one and called first; assigning without it
        // would silently drop what another module had hung there.
        auto armed = h.armed;
        h.armed = [armed] {
            if (armed) armed();
            runDisplay().chart.resetZoom();
            win().liveDismissed = false;
        };
    });
});

}  // namespace

}  // namespace vt::ui
