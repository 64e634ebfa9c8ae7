// The display steps of the tick wired into a real driver, as the window does:
// a capture from countdown to the stored run, with the labels the window
// would show at each phase.
#include "view/status_tick.h"

#include <gtest/gtest.h>

#include <map>

#include "app/app_state.h"
#include "capture/capture_fixture.h"
#include "capture/driver.h"
#include "store/database.h"
#include "support/testutil.h"

using vt::view::Ctl;
using vt::view::Page;
using vt::view::Tag;

namespace vt {
namespace {

using namespace std::chrono_literals;

// Stands in for the real window: it owns the driver and what the driver needs, and records the
// labels, enabled states, status lines and overlay that the display hooks produce. The hooks
// capture this, so a Window must stay where it was built and not be copied or moved.
struct Window {
    test::TempDir dir;
    test::CaptureRig rig;
    AppState app;
    DbStore store;
    // Declared after rig, app and store because members are built in declaration order and the
    // driver is constructed from those three.
    CaptureDriver drv;
    std::map<Ctl, std::string> labels;
    std::map<Ctl, bool> enabled;
    std::vector<std::string> statusLines;
    view::Overlay overlay;

    Window() : drv(rig.g, app, store, rig.clk.fn()) {
        app.dataDir = dir.str();
        // The wall clock stands still, so times taken from it do not depend on when the test runs.
        app.clock = [] { return WallTime{} + std::chrono::seconds(1797811200); };
        store.path = app.file("database.json");
        store.loaded = true;
        // Replaces the analysis with a fixed curve of 40 points: hp runs from 60 to 99, nm from
        // 300 down to 261 and wheel_hp from 50 to 89. The last test steps on the labels rely on
        // these ends.
        rig.g.hooks.analyze = [](const Samples& raw, const Json&, bool) -> Result<RunResult> {
            Json curve = Json::array();
            for (int i = 0; i < 40; ++i)
                curve.push_back(Json{{"rpm", 2000 + 50 * i}, {"hp", 60 + i}, {"nm", 300 - i}, {"wheel_hp", 50 + i},
                                     {"t", 0.1 * i}});
            // The typed curve is made from the same JSON, so the result and its curve cannot
            // disagree.
            Curve typed = curveFromJson(curve);
            return RunResult{Json{{"curve", curve}, {"peak_hp", 99.0}, {"peak_nm", 300.0}, {"source", "UBX"},
                                  {"hz", 25.0}, {"coverage", 100.0}, {"coast_coverage", 0.0}, {"samples", raw.size()}},
                             std::move(typed)};
        };
        // Saving goes through the real save function into this window's store in the temporary
        // directory.
        rig.g.hooks.save = [this](const Json& p, const Samples& raw, const Json& res, const std::string& label,
                                  bool demo) { return save(store, p, raw, res, label, demo, app.now()); };
        drv.hooks.keepAwake = [](bool) {};
        drv.hooks.status = [this](const std::string& s) { statusLines.push_back(s); };
        drv.hooks.displayBefore = [this](const Json& st) {
            view::DisplayBeforeInputs in;
            in.status = &st;
            in.overlay.countdown = drv.countdownRunning();
            in.overlay.countdownText = display(drv.countdown.deadline, rig.clk.now()).text;
            // GO! depends on the rig's clock, the one the tests advance by hand, so the deadline
            // passes without real waiting.
            in.overlay.beforeGoDeadline = rig.clk.now() < drv.goDeadline;
            auto out = view::displayBefore(in);
            overlay = out.overlay;
            for (auto& [id, t] : out.texts) labels[id] = t;
        };
        drv.hooks.displayAfter = [this](const Json& st) {
            view::DisplayAfterInputs in;
            in.status = &st;
            in.countdown = drv.countdownRunning();
            in.autoEnd = isTrue(rig.g.profile, "auto_end");
            in.beforeGoDeadline = rig.clk.now() < drv.goDeadline;
            in.displayed = &*drv.displayedCurve;
            // Points into the driver's current run, which is fine because the inputs live just for
            // this call.
            if (drv.currentRun) in.current = view::QualityRun{&drv.currentRun->result(), &drv.currentRun->profile(), false};
            auto out = view::displayAfter(in);
            // Writes a line only when it differs from the one shown, so repeated ticks in one
            // state add no entries. An empty statusLine keeps the driver's own message.
            if (out.statusLine && *out.statusLine != drv.statusLine) {
                drv.statusLine = *out.statusLine;
                statusLines.push_back(*out.statusLine);
            }
            for (auto& [id, t] : out.texts) labels[id] = t;
            for (auto [id, on] : out.enabled) enabled[id] = on;
        };
    }

    // Feeds samples every 40 ms, which is 25 Hz, with speeds taken from v, and moves the clock
    // along with them. Times are counted in whole milliseconds so that steps do not drift.
    void drive(double t0, double t1, const std::function<double(double)>& v) {
        for (auto ms = std::llround(t0 * 1000); ms < std::llround(t1 * 1000); ms += 40) {
            rig.clk.advance(40ms);
            double t = static_cast<double>(ms) / 1000;
            rig.g.sample(test::ubx(t, v(t)));
            // Exactly one sample in each 250 ms window satisfies this: the ticks fall at 0, 280,
            // 520, 760 and 1000 ms, close to the window's timer rate in idle().
            if (ms % 250 < 40) drv.tick();
        }
    }
    // Lets time pass without any samples, with a tick after every 250 ms; to the driver this looks
    // like a silent receiver.
    void idle(std::chrono::milliseconds d) {
        for (auto left = d; left > 0ms; left -= 250ms) {
            rig.clk.advance(250ms);
            drv.tick();
        }
    }
    bool saw(const std::string& line) const {
        return std::find(statusLines.begin(), statusLines.end(), line) != statusLines.end();
    }
};

// Speed in m/s: steady at 10 for two seconds, then rising by 3.125 per second, so 35 is reached at
// t = 10.
double pull(double t) { return t < 2 ? 10 : 10 + 25 * (t - 2) / 8; }

TEST(StatusTick, AManualEndCaptureFromCountdownToTheStoredRun) {
    Window w;
    w.rig.g.port = "COM5";
    // One tick is needed before the first checks, as the maps are filled by the hooks alone.
    w.idle(250ms);
    EXPECT_EQ(w.labels[Ctl::Quality], "Brak pomiaru");
    EXPECT_EQ(w.labels[Ctl::EnginePower], "Silnik: — KM");
    EXPECT_TRUE(w.enabled[Ctl::Arm]);
    EXPECT_FALSE(w.enabled[Ctl::StopCancel]);

    Json p = test::baseParams();
    ASSERT_TRUE(w.drv.startCountdown(checkProfile(p), "MOD", w.rig.clk.now()));
    w.idle(250ms);
    EXPECT_EQ(w.overlay.text, "3");
    EXPECT_FALSE(w.enabled[Ctl::Arm]) << "no second arm while counting down";
    EXPECT_TRUE(w.enabled[Ctl::StopCancel]);
    EXPECT_EQ(w.labels[Ctl::Quality], "Podgląd wstępny — wynik po kontroli całej serii.");
    // Together with the 250 ms above this makes 3000 ms, the full countdown, so the capture is
    // armed on the last tick.
    w.idle(2750ms);
    ASSERT_EQ(w.rig.g.capture, vt::CaptureState::armed);
    EXPECT_EQ(w.drv.statusLine, "GO! Pomiar uzbrojony") << "kept while the overlay says GO!";
    EXPECT_EQ(w.overlay.text, "GO!");
    EXPECT_EQ(w.overlay.color, view::kGoGreen);

    w.drive(0, 0.5, pull);
    EXPECT_EQ(w.drv.statusLine, "GO! Pomiar uzbrojony");
    // Still at the steady 10 m/s; what changes is the clock, which passes the GO deadline and lets
    // the armed text replace the message.
    w.drive(0.5, 1.5, pull);
    EXPECT_EQ(w.drv.statusLine, "Uzbrojony — oczekiwanie na przyspieszenie") << "10 m/s is 1200 RPM: ready";
    w.drive(1, 4, pull);
    ASSERT_EQ(w.rig.g.capture, vt::CaptureState::recording);
    EXPECT_EQ(w.drv.statusLine, "POMIAR — jeden bieg, podgląd wstępny");
    EXPECT_NE(w.labels[Ctl::Speed].find(" RPM"), std::string::npos) << w.labels[Ctl::Speed];
    // rfind with position 0 tests the prefix alone, so text after the source does not matter.
    EXPECT_EQ(w.labels[Ctl::GnssBadge].rfind("GNSS COM5 | 25.0 Hz | UBX", 0), 0u) << w.labels[Ctl::GnssBadge];
    w.drive(4, 10.7, pull);
    ASSERT_EQ(w.rig.g.capture, vt::CaptureState::done);
    // One more tick refreshes labels and buttons after the capture has finished.
    w.idle(250ms);
    EXPECT_EQ(w.drv.statusLine, "Pomiar zakończony. Możesz zapisać kartę pojazdu.");
    // The peak labels are the stored curve's.
    ASSERT_TRUE(w.drv.currentRun);
    EXPECT_EQ(w.labels[Ctl::EnginePower], "Moc: 99.0 KM");
    EXPECT_EQ(w.labels[Ctl::Torque], "Moment: 300.0 Nm");
    EXPECT_EQ(w.labels[Ctl::WheelPower], "Koła: 89.0 KM (szac.)");
    EXPECT_EQ(w.labels[Ctl::Quality], "UBX  •  25.0 Hz  •  zakres 100%  •  wybieg 0%");
    EXPECT_TRUE(w.enabled[Ctl::Report] && w.enabled[Ctl::ToSave] && w.enabled[Ctl::Arm]);
    EXPECT_FALSE(w.enabled[Ctl::StopCancel]);
    // Later ticks keep the message.
    w.idle(1000ms);
    EXPECT_EQ(w.drv.statusLine, "Pomiar zakończony. Możesz zapisać kartę pojazdu.");
}

TEST(StatusTick, UnpluggedMidPull) {
    Window w;
    ASSERT_TRUE(w.drv.startCountdown(checkProfile(test::baseParams()), "MOD", w.rig.clk.now()));
    w.idle(3000ms);
    w.drive(0, 6, pull);
    ASSERT_EQ(w.rig.g.capture, vt::CaptureState::recording);
    // Ten ticks with no samples, as when the receiver is unplugged: the recording fails and the
    // speed label loses its value.
    w.idle(2500ms);
    EXPECT_EQ(w.drv.statusLine, "Pomiar odrzucony: Utrata sygnału GPS");
    EXPECT_EQ(w.labels[Ctl::Speed], "— km/h");
    EXPECT_TRUE(w.enabled[Ctl::Arm]) << "a failed capture can be armed again";
    // Drops the earlier lines so that the loop judges just what the later ticks write; writing
    // nothing passes too.
    w.statusLines.clear();
    w.idle(1000ms);
    for (const auto& l : w.statusLines) EXPECT_EQ(l, "Pomiar odrzucony: Utrata sygnału GPS");
}

}  // namespace
}  // namespace vt
