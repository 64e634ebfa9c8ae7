#include <gtest/gtest.h>

#include <string>

#include "capture/capture_hooks.h"
#include "capture/log_import.h"
#include "capture/pull_finder.h"
#include "model/profile.h"
#include "store/database.h"
#include "support/testutil.h"
#include "vehsim/gear_log.h"
#include "vehsim/session_log.h"

namespace {

using vt::Json;
using vt::PullEnd;
using vt::sim::KnownPull;
using vt::sim::LogFormat;

struct Store {
    vt::test::TempDir dir;
    vt::DbStore db;
    Store() {
        auto loaded = vt::loadDatabase(db, (dir.path() / "database.json").string());
        EXPECT_TRUE(loaded) << loaded.error().message;
    }
    vt::CaptureHooks hooks() { return vt::keepRefusedPreview(vt::captureHooks(db)); }
};

PullEnd endOf(KnownPull::End e) {
    switch (e) {
        case KnownPull::End::shift: return PullEnd::shift;
        case KnownPull::End::logEnd: return PullEnd::logEnd;
        default: return PullEnd::lift;
    }
}

bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// What must become of each pull of the road script: stored (reason empty)
// or skipped with a reason beginning so.
struct Expect {
    const char* calibrated;
    const char* uncalibrated;
};
constexpr const char* kStored = "";
constexpr const char* kGear = "Inny bieg niż skalibrowany";
constexpr const char* kAbove = "Przejazd zaczął się powyżej startu zakresu";
constexpr const char* kShort = "Pomiar odrzucony: Niepełny zakres RPM";
// Without the calibration the default one (90 km/h at 3000 RPM) is that of
// third gear here, so only the tests for other gears are missing.
const Expect kRoad[] = {
    {kGear, kShort},    // second gear, shifted at 5200 RPM, 107 km/h
    {kAbove, kAbove},   // third after the shift, from 3583 RPM
    {kGear, kAbove},    // fourth
    {kStored, kStored}, // third from 1333 RPM with a coast-down
    {kStored, kStored}, // third slowed in gear
    {kShort, kShort},   // third, cut off by the log's end
};

TEST(PullFinder, AMultiGearLogGivesEveryPullOnceWithItsReason) {
    vt::sim::GearCar car;
    vt::sim::Gnss gnss;
    // Speed noise of a 10 Hz logger (a u-blox at 25 Hz has half of it).
    gnss.noiseSigma = 0.05;
    for (auto [format, hz] : {std::pair{LogFormat::Ubx, 25.0}, std::pair{LogFormat::Nmea, 10.0}}) {
        for (bool calibrated : {true, false}) {
            SCOPED_TRACE(std::to_string(hz) + (calibrated ? " Hz, calibrated" : " Hz, no calibration"));
            auto log = vt::sim::gearLog(format, hz, vt::sim::roadScript(), car, gnss);
            ASSERT_EQ(log.pulls.size(), std::size(kRoad));
            Json params = vt::sim::gearProfile(car);
            if (!calibrated) params.erase("gear_speed");
            Store st;
            auto rep = vt::importLog(log.bytes, params, "MOD", st.hooks(), true);
            ASSERT_TRUE(rep) << rep.error().message;
            ASSERT_EQ(rep->pulls.size(), log.pulls.size());
            std::size_t stored = 0;
            for (std::size_t i = 0; i < log.pulls.size(); ++i) {
                SCOPED_TRACE(i);
                const KnownPull& k = log.pulls[i];
                const vt::ImportedPull& p = rep->pulls[i];
                // Where the driver opened and closed the throttle, within
                // the acceleration's smoothing.
                EXPECT_NEAR(p.t0, k.t0, 0.35);
                EXPECT_NEAR(p.t1, k.t1, 0.35);
                EXPECT_NEAR(p.v0Kmh, 3.6 * k.v0, 3);
                EXPECT_NEAR(p.v1Kmh, 3.6 * k.v1, 3);
                EXPECT_EQ(p.end, endOf(k.end));
                const std::string want = calibrated ? kRoad[i].calibrated : kRoad[i].uncalibrated;
                if (want.empty()) {
                    EXPECT_EQ(p.capture, vt::CaptureState::done) << p.message;
                    EXPECT_GT(p.runId, 0);
                    ++stored;
                } else {
                    EXPECT_EQ(p.capture, vt::CaptureState::failed);
                    EXPECT_TRUE(startsWith(p.message, want)) << p.message;

                }
            }
            ASSERT_EQ(st.db.db.runs.size(), stored);
            EXPECT_TRUE(rep->reason.empty());
            // Newest first. The coast-down is taken where the clutch was
            // open, not where the engine braked.
            const auto& runs = st.db.db.runs;
            auto coastOf = [](const vt::Run& r) {
                std::size_t n = 0;
                for (const auto& s : r.raw) n += s.phase == "coast";
                return n;
            };
            EXPECT_GT(coastOf(runs[1]), static_cast<std::size_t>(14 * hz));
            EXPECT_TRUE(rep->pulls[3].coast.empty()) << rep->pulls[3].coast;
            EXPECT_EQ(coastOf(runs[0]), 0u);
            EXPECT_TRUE(startsWith(rep->pulls[4].coast, "Wybieg pominięty: opóźnienie")) << rep->pulls[4].coast;
            EXPECT_EQ(rep->pulls[5].message.find("Utrata sygnału"), std::string::npos);
            // No run holds a sample of the next pull.
            for (const auto& r : runs)
                for (const auto& s : r.raw)
                    if (!s.has(vt::Sample::kPhase)) { EXPECT_LE(s.t - log.start, rep->pulls[4].t1 + 0.01); }
            // The third-gear pull with its coast-down is a complete, final
            // measurement.
            if (format == LogFormat::Ubx) {
                EXPECT_TRUE(rep->pulls[3].final) << rep->pulls[3].refusal;
                EXPECT_GT(vt::num(rep->pulls[3].result, "peak_hp"), 100);
            }
        }
    }
}

TEST(PullFinder, ADipAtTheSameRatioIsNoShiftWhenTheCalibrationIsKnown) {
    // A moment off the throttle in third: a person sees one pull, so does
    // the ratio test; without a calibration it is taken for a shift.
    using K = vt::sim::StepKind;
    std::vector<vt::sim::Step> script = {{K::Cruise, 4}, {K::Pull, 3, 3, 0}, {K::Shift, 0.4}, {K::Pull, 0, 3, 5200},
                                         {K::Coast, 5}};
    vt::sim::GearCar car;
    car.startKmh = 40;
    auto log = vt::sim::gearLog(LogFormat::Ubx, 25, script, car);
    Json prof = *vt::profile(vt::sim::gearProfile(car));
    EXPECT_EQ(vt::findPulls(log.samples, prof, {.calibrated = true}).size(), 1u);
    auto split = vt::findPulls(log.samples, prof, {.calibrated = false});
    ASSERT_EQ(split.size(), 2u);
    EXPECT_EQ(split[0].end, PullEnd::shift);
}

TEST(PullFinder, ACoastDownIsTakenOnlyWhileTheCarRollsDeclutched) {
    using K = vt::sim::StepKind;
    vt::sim::GearCar car;
    car.startKmh = 40;
    Json prof = *vt::profile(vt::sim::gearProfile(car));
    struct Case {
        const char* name;
        std::vector<vt::sim::Step> after;
        bool found;
        const char* why;
    };
    const Case cases[] = {
        {"rolling declutched", {{K::Coast, 17}}, true, ""},
        {"slowed in gear", {{K::EngineBrake, 17}}, false, "Wybieg pominięty: opóźnienie"},
        {"braked", {{K::Brake, 0, 0, 0, 20}, {K::Cruise, 12}}, false, "Wybieg pominięty: opóźnienie"},
        {"the next pull after four seconds", {{K::Coast, 5.5}, {K::Pull, 6, 3, 0}}, false,
         "Wybieg pominięty: prędkość znów rośnie po"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<vt::sim::Step> script = {{K::Cruise, 4}, {K::Pull, 0, 3, 5200}};
        script.insert(script.end(), c.after.begin(), c.after.end());
        auto log = vt::sim::gearLog(LogFormat::Ubx, 25, script, car);
        auto pulls = vt::findPulls(log.samples, prof, {.calibrated = true});
        ASSERT_FALSE(pulls.empty());
        const auto& p = pulls.front();
        auto coast = vt::coastAfter(log.samples, p.last, p.t1 + 1.5, 15, prof);
        EXPECT_EQ(coast.found, c.found) << coast.why;
        EXPECT_TRUE(startsWith(coast.why, c.why)) << coast.why;
        if (coast.found) {
            // Never past the 15 s, and none of it accelerating.
            EXPECT_LE(log.samples[coast.last].t - (p.t1 + 1.5), 15.0);
            EXPECT_GT(log.samples[coast.last].t - log.samples[coast.first].t, 14.0);
        }
    }
}

TEST(PullFinder, ALogInWhichNothingCouldStartSaysWhy) {
    auto session = vt::sim::sessionLog(LogFormat::Ubx, 2, 25);
    Json params = session.drives.front().profile();  // cruising at 1400 RPM, 90 km/h at 3000
    params["start_rpm"] = 1300;
    Store st;
    auto rep = vt::importLog(session.bytes, params, "MOD", st.hooks(), true);
    ASSERT_TRUE(rep) << rep.error().message;
    ASSERT_EQ(rep->pulls.size(), 2u);
    for (const auto& p : rep->pulls) EXPECT_TRUE(startsWith(p.message, kAbove)) << p.message;
    EXPECT_EQ(rep->reason,
              "Prędkość nie spadła poniżej 36 km/h — żaden przejazd nie mógł się zacząć; obniż start_rpm lub użyj "
              "--start-speed");
    EXPECT_TRUE(st.db.db.runs.empty());
}

}  // namespace
