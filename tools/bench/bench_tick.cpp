// The timer-1 tick of the measurement page during a 25 Hz recording and
// after it, with the display steps the window runs (everything but the
// Win32 calls), beside the status record the tick used to copy on every
// call (result with its ~2,150 points and the curve as JSON). Then the
// picture of the measurement page for a 300-point comparison: chart,
// panels and status bar as display lists.
// Budgets (Wine): tick median <= 2 ms, worst <= 10 ms; one paint <= 16 ms.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "capture/capture_hooks.h"
#include "capture/driver.h"
#include "capture/global_lock.h"
#include "platform/clock.h"
#include "store/database.h"
#include "vehsim/vehicle_sim.h"
#include "view/chart_view.h"
#include "view/dashboard_panels.h"
#include "view/status_tick.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Timings in the order they were taken, with notes[i] describing xs[i]. The pairing holds only
// until median() sorts xs and leaves notes alone, so slowest() needs an object on which median()
// has not run.
struct Figures {
    std::vector<double> xs;
    std::vector<std::string> notes;
    void add(double x, std::string note = {}) {
        xs.push_back(x);
        notes.push_back(std::move(note));
    }
    // Sorts indices and leaves the values in place, so each printed line keeps the tick's own
    // number and its note: for 3, 9, 5 the order is #1, #2, #0. With fewer than n figures it
    // prints what there is.
    void slowest(int n) const {
        std::vector<std::size_t> idx(xs.size());
        for (std::size_t i = 0; i < idx.size(); ++i) idx[i] = i;
        std::sort(idx.begin(), idx.end(), [&](auto a, auto b) { return xs[a] > xs[b]; });
        for (int i = 0; i < n && i < static_cast<int>(idx.size()); ++i)
            std::printf("    slow: %.3f ms at #%zu %s\n", xs[idx[i]], idx[i], notes[idx[i]].c_str());
    }
    // Reorders xs for good. An even count gives the upper of the two middle values (index 2 of 4),
    // and no figures give 0.
    double median() {
        std::sort(xs.begin(), xs.end());
        return xs.empty() ? 0 : xs[xs.size() / 2];
    }
    // Scans the values without relying on their order, so it gives the same answer before and
    // after median() has sorted them.
    double worst() const { return xs.empty() ? 0 : *std::max_element(xs.begin(), xs.end()); }
};

// Takes the figures by value on purpose: median() sorts this copy, and the caller's xs stay
// matched to their notes.
void print(const char* what, Figures f) {
    std::printf("%-58s n=%4zu  median %7.3f ms  worst %7.3f ms\n", what, f.xs.size(), f.median(), f.worst());
}

// Builds a curve of 300 points, 10 rpm and 0.04 s apart. The length is fixed by the loop, and `to`
// only stretches the shape, so 1800 to 4800 ends at 4790.
vt::Json gridCurve(double from, double to, double gain) {
    vt::Json c = vt::Json::array();
    double t = 0;
    for (double rpm = from; rpm < from + 300 * 10; rpm += 10, t += 0.04) {
        // A parabola over the share x of the range covered: gain * (40 + 110x - 20x²). With gain 1
        // and the range 1800 to 4800, 3300 rpm is x = 0.5 and gives 40 + 55 - 5 = 90 hp, from
        // which the next line derives about 191.5 nm.
        double hp = gain * (40 + 110 * (rpm - from) / (to - from) - 20 * ((rpm - from) / (to - from)) * ((rpm - from) / (to - from)));
        c.push_back(vt::Json{{"rpm", rpm}, {"hp", hp}, {"nm", hp * 7023.5 / rpm}, {"wheel_hp", hp * 0.9}, {"t", t},
                             {"kmh", rpm / 33.3}, {"a", 1.0}});
    }
    return c;
}

}  // namespace

int main() {
    namespace fs = std::filesystem;
    // The clock count in the name keeps runs from sharing a directory; it is removed at the end.
    fs::path dir = fs::temp_directory_path() / ("vt-bench-tick-" + std::to_string(Clock::now().time_since_epoch().count()));
    fs::create_directories(dir);

    vt::AppState app;
    app.dataDir = dir.string();
    vt::DbStore store;
    store.path = app.file("database.json");
    store.loaded = true;
    // Capture and driver run on this clock, which moves by the advance() calls below, while Clock
    // measures the real cost. Minutes of driving therefore need no waiting.
    vt::ManualClock clock;

    vt::sim::Car car;
    car.mass = 2600;  // a heavy van in a tall gear: a long pull, as on the road
    car.gearSpeed = 120;
    vt::sim::Drive drive;
    drive.rateHz = 25;
    drive.pullToRpm = 4400;
    vt::sim::VehicleSim sim(car, drive, vt::sim::ubloxAt25Hz(7));

    vt::gps g(vt::captureHooks(store, [&app] { return app.now(); }), clock.fn());
    g.link = "online";
    g.port = "COM5";
    vt::CaptureDriver drv(g, app, store, clock.fn());
    drv.hooks.keepAwake = [](bool) {};
    drv.hooks.displayBefore = [&](const vt::Json& st) {
        vt::view::DisplayBeforeInputs in;
        in.status = &st;
        in.overlay.countdown = drv.countdownRunning();
        in.overlay.countdownText = vt::display(drv.countdown.deadline, clock.now()).text;
        in.overlay.beforeGoDeadline = clock.now() < drv.goDeadline;
        in.diagnostic = drv.diagnostics.current;
        // The volatile count keeps the built texts in use, so the optimiser cannot drop the work
        // being timed.
        volatile auto n = vt::view::displayBefore(in).texts.size();
        (void)n;
    };
    drv.hooks.displayAfter = [&](const vt::Json& st) {
        vt::view::DisplayAfterInputs in;
        in.status = &st;
        in.countdown = drv.countdownRunning();
        in.autoEnd = vt::isTrue(g.profile, "auto_end");
        in.displayed = &*drv.displayedCurve;
        // Left unset until the driver holds a run, so the early ticks go without the quality part.
        if (drv.currentRun) in.current = vt::view::QualityRun{&drv.currentRun->result(), &drv.currentRun->profile(), false};
        volatile auto n = vt::view::displayAfter(in).texts.size();
        (void)n;
    };

    vt::Json profile = sim.profile();
    // Asks for a coast-down after the pull; the drive loop below times the ticks of that state as
    // well.
    profile["coast"] = true;
    {
        std::lock_guard<std::mutex> lock(vt::globalLock());
        if (auto st = drv.startCountdown(vt::checkProfile(profile), "MOD", clock.now()); !st) {
            std::printf("countdown refused: %s\n", st.error().message.c_str());
            return 1;
        }
    }

    Figures recording, recordingOld, after, afterOld;
    const vt::Samples& samples = sim.samples();
    std::size_t next = 0;
    // Takes the global lock itself. That is a std::mutex, which the same thread must not lock
    // twice, so call this with the lock released. The clocks start after locking, which keeps any
    // wait for the lock out of both figures.
    auto tickOnce = [&](Figures& fig, Figures& old) {
        std::lock_guard<std::mutex> lock(vt::globalLock());
        auto t0 = Clock::now();
        // Noted ahead of the tick, because the tick may change the state.
        std::string before = std::string(vt::captureStateName(g.capture)) + " raw=" + std::to_string(g.raw.size());
        drv.tickLocked(clock.now());
        fig.add(ms(Clock::now() - t0), before);
        // What every tick paid before: the status as one record.
        auto t1 = Clock::now();
        // Built under the same lock right after the tick, so both figures belong to the same
        // moment of the capture. The record is freed after the time is taken, so the baseline
        // counts building it only.
        vt::Json whole = g.status();
        old.add(ms(Clock::now() - t1));
    };
    // The countdown, then the drive: 10 samples every 250 ms... at 25 Hz, 6 or 7.
    for (int i = 0; i < 12; ++i) {
        // Twelve steps take the clock 3 s on, untimed and without samples.
        clock.advance(std::chrono::milliseconds(250));
        std::lock_guard<std::mutex> lock(vt::globalLock());
        drv.tickLocked(clock.now());
    }
    double t0 = samples.empty() ? 0 : samples.front().t;
    for (int tick = 1; next < samples.size(); ++tick) {
        // Feeds the samples that fall before this tick's time, counted from the first sample. At
        // 0.04 s spacing tick 1 gets offsets 0 to 0.24, seven samples, and tick 2 gets 0.28 to
        // 0.48, six. Multiplying the tick number avoids a growing rounding error.
        while (next < samples.size() && samples[next].t - t0 < tick * 0.25) {
            clock.advance(std::chrono::milliseconds(40));
            std::lock_guard<std::mutex> lock(vt::globalLock());
            g.sample(samples[next++]);
        }
        // Samples go in whatever the state, but the driver is ticked, and timed, only while a run
        // is being taken.
        if (g.capture == vt::CaptureState::recording || g.capture == vt::CaptureState::coasting) tickOnce(recording, recordingOld);
    }
    std::printf("capture %s, %zu raw samples, result curve %zu points, before-filter %zu points\n", vt::captureStateName(g.capture),
                g.raw.size(), vt::get(*g.result, "curve").size(), vt::get(*g.result, "curve_before_rpm_filter").size());
    for (int i = 0; i < 40; ++i) {
        clock.advance(std::chrono::milliseconds(50));
        std::lock_guard<std::mutex> lock(vt::globalLock());
        // Repeats the last sample with later times, up to 2 s past the end of the drive, so the
        // capture goes on receiving data after the run.
        g.sample([&] {
            vt::Sample s = samples.back();
            s.t += 0.05 * (i + 1);
            return s;
        }());
        if (i % 5 == 4) {
            clock.advance(std::chrono::milliseconds(0));
        }
    }
    for (int i = 0; i < 60; ++i) {
        clock.advance(std::chrono::milliseconds(40));
        {
            // The inner block frees the lock before tickOnce, which takes it again.
            std::lock_guard<std::mutex> lock(vt::globalLock());
            vt::Sample s = samples.back();
            // Carries on from the 2 s reached above: 2, 2.25 and so on up to 16.75 s after the
            // last driven sample.
            s.t += 2 + 0.25 * i;
            g.sample(s);
        }
        tickOnce(after, afterOld);
    }
    recording.slowest(4);
    after.slowest(3);
    print("tick while recording (display steps included)", recording);
    print("  baseline: the status as one record, same ticks", recordingOld);
    print("tick after the run, result held (display steps included)", after);
    print("  baseline: the status as one record, same ticks", afterOld);

    // The measurement page's picture for a 300-point comparison.
    vt::Run stock, mod;
    stock.fields = vt::Json{{"id", 1}, {"vehicle_id", 3}, {"label", "BASE"}, {"demo", false},
                            {"profile", vt::Json{{"name", "Golf"}}},
                            {"result", vt::Json{{"curve", gridCurve(1800, 4800, 1.0)}, {"peak_hp", 130}, {"peak_nm", 300}}}};
    // The tuned run is a copy of the stock one, differing in id, label and a curve scaled by 1.2.
    mod.fields = stock.fields;
    mod.fields["id"] = 2;
    mod.fields["label"] = "MOD";
    mod.fields["result"]["curve"] = gridCurve(1800, 4800, 1.2);
    // Converted once, outside the loop, so the paint figure leaves out reading the JSON. The
    // inputs below hold pointers to these curves and runs, which must outlive them.
    vt::Curve a = vt::curveFromJson(vt::get(stock.result(), "curve"));
    vt::Curve b = vt::curveFromJson(vt::get(mod.result(), "curve"));
    vt::view::ChartView view;
    Figures paint;
    for (int i = 0; i < 200; ++i) {
        auto s = Clock::now();
        vt::view::ChartInput in;
        in.rect = {250, 156, 857, 646};
        in.displayed = &b;
        in.reference = &a;
        in.current = &mod;
        in.referenceRun = &stock;
        view.cursorInside = true;
        // Moves the cursor from 400 to 599, within the chart's 250 to 857, so no two pictures
        // share a cursor position.
        view.cursorX = 400 + i % 200;
        auto chart = vt::view::buildChart(in, view);
        vt::view::PanelInput p;
        p.infoStrip = {260, 86, 857, 148};
        p.metrics = {865, 86, 1090, 702};
        p.current = &mod;
        p.reference = &stock;
        p.displayed = &b;
        auto panels = vt::view::buildPanels(p);
        vt::view::StripInput si;
        si.current = &mod;
        auto strip = vt::view::buildStatusStrip(si);
        volatile std::size_t n = chart.ops.size() + panels.ops.size() + strip.ops.size();
        (void)n;
        // Covers filling the inputs and building all three lists; freeing them comes after.
        paint.add(ms(Clock::now() - s));
    }
    print("measurement page picture, 300-point comparison (lists)", paint);
    std::error_code ec;
    // The error_code form does not throw on a file system error, so a failed clean-up leaves the
    // exit code at 0.
    fs::remove_all(dir, ec);
    return 0;
}
