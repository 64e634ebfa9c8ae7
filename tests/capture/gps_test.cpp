#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "capture/capture_fixture.h"
#include "capture/gps.h"
#include "model/profile.h"
#include "model/run.h"
#include "rava/revision.h"
#include "vehsim/vehicle_sim.h"

namespace vt {
namespace {

using test::baseParams;
using test::CaptureRig;
using test::nmea;
using test::ubx;

// Arms the rig, holds 10 m/s (below the ready margin) until t = 2 s, then
// accelerates so that 35 m/s (4200 RPM) is reached at exactly t = 10 s.
double pullSpeed(double t) { return t < 2 ? 10 : 10 + 25 * (t - 2) / 8; }

// The link goes online before the parameter cases, so that a missing connection cannot be what
// refuses them. The refusals leave the capture idle, and the same rig can still be armed
// afterwards.
TEST(GpsArm, RefusalsAndProfile) {
    CaptureRig rig;
    rig.g.link = "offline";
    EXPECT_EQ(rig.g.arm(baseParams(), "MOD").error().message, "Podłącz GPS");
    rig.g.link = "online";
    Json noName = baseParams();
    noName.erase("name");
    EXPECT_EQ(rig.g.arm(noName, "MOD").error().message, "Podaj nazwę auta");
    Json narrow = baseParams();
    narrow["end_rpm"] = 1900;
    EXPECT_EQ(rig.g.arm(narrow, "MOD").error().message, "Za mały zakres RPM");
    EXPECT_EQ(rig.g.capture, CaptureState::idle);

    Json p = baseParams();
    p["auto_end"] = true;
    p["original_run_id"] = 4;
    p["previous_mass"] = 1300;
    p["weather_heading_ok"] = true;
    p["weather_alt_ok"] = true;
    ASSERT_TRUE(rig.g.arm(p, "BASE"));
    EXPECT_EQ(rig.g.capture, CaptureState::armed);
    EXPECT_EQ(rig.g.label, "BASE");
    // With automatic end the end RPM is not known beforehand, so arming puts the 12000 RPM ceiling
    // in its place until the detector supplies a value.
    EXPECT_EQ(num(rig.g.profile, "end_rpm"), 12000);
    for (const char* k : {"original_run_id", "previous_mass", "weather_heading_ok", "weather_alt_ok"})
        EXPECT_FALSE(has(rig.g.profile, k)) << k;
    EXPECT_EQ(rig.g.arm(p, "BASE").error().message, "Pomiar trwa");
}

// A vehicle card made from a recomputed run carries what the recomputation
// wrote into its profile. A new capture armed with that card has been neither
// mass- nor grade-revised, so none of those marks may reach its run; only the
// corrected mass with its provenance and the road's grade are the card's own.
TEST(GpsArm, CardOfARevisedRunStartsUnrevised) {
    sim::Car car;
    car.road = {{0, 2.0}};
    sim::Drive drive;
    drive.rateHz = 25;
    drive.coast = false;
    sim::VehicleSim vs(car, drive, sim::ubloxAt25Hz(3));
    auto prof = profile(vs.profile());
    ASSERT_TRUE(prof) << prof.error().message;
    vt::Run run;
    run.fields = Json{{"id", 9}, {"profile", *prof}, {"result", Json::object()}};
    run.raw = vs.capturedRaw();
    auto rev = revisedRun(&run, true, 1450, 0, GradeChoice::Measured);
    ASSERT_TRUE(rev) << rev.error().message;

    const std::set<std::string> cardKeys{"mass", "mass_source", "mass_weighed", "mass_weighed_value", "grade"};
    // The marks are found by comparison, not from a fixed list, so a key that revisedRun adds
    // later is covered as well. The known marks are then required to be among them, because with
    // an empty set the loop after arming would check nothing.
    std::set<std::string> marks;
    for (auto it = rev->profile.begin(); it != rev->profile.end(); ++it)
        if (!has(run.profile(), it.key()) && !cardKeys.contains(it.key())) marks.insert(it.key());
    for (const char* k : {"original_run_id", "previous_mass", "previous_grade", "grade_source", "grade_uncertainty"})
        EXPECT_TRUE(marks.contains(k)) << k;

    CaptureRig rig;
    ASSERT_TRUE(rig.g.arm(rev->profile, "MOD"));
    for (const std::string& k : marks) EXPECT_FALSE(has(rig.g.profile, k)) << k;
    EXPECT_EQ(num(rig.g.profile, "mass"), 1450);
    EXPECT_EQ(rig.g.profile["mass_source"], rev->profile["mass_source"]);
    EXPECT_EQ(num(rig.g.profile, "grade"), num(rev->profile, "grade"));
    EXPECT_NE(num(rig.g.profile, "grade"), 0);
}

TEST(GpsSample, DuplicateEpochIsIgnoredEntirely) {
    CaptureRig rig;
    rig.g.performance.start(false);
    // A sample without a usable time cannot become the one all others follow.
    rig.g.sample(ubx(std::nan(""), 20));
    // Speeds a car can reach in 40 ms, so only the times decide.
    rig.g.sample(ubx(5.0, 10));
    rig.g.sample(ubx(5.0, 10.5));
    rig.g.sample(ubx(4.9, 10.5));
    rig.g.sample(ubx(5.04, 11));
    EXPECT_EQ(rig.g.performance.raw.size(), 2u);
    EXPECT_TRUE(rig.g.performance.running);
    EXPECT_EQ(rig.g.recent.size(), 2u);
    EXPECT_EQ(rig.g.recent[0].v, 10);
    EXPECT_EQ(rig.g.latest->v, 11);
}

// The trigger needs a sample seen below the ready margin and enough acceleration above the start
// RPM. The stages withhold first one, then the other, then supply both.
TEST(GpsTrigger, NeedsReadyAndMoreThanQuarterG) {
    CaptureRig rig;
    ASSERT_TRUE(rig.g.arm(baseParams(), "MOD"));
    // Already above start_rpm and accelerating hard: never seen below the
    // margin, so no trigger.
    double t = rig.play(0, 3, 25, [](double t) { return 20 + 2 * t; });
    EXPECT_FALSE(rig.g.ready);
    EXPECT_EQ(rig.g.capture, CaptureState::armed);
    // Slow down below the margin: ready.
    t = rig.play(t, t + 2, 25, [](double) { return 13.0; });
    EXPECT_TRUE(rig.g.ready);
    // Crossing start_rpm at 0.2 m/s^2 does not trigger.
    double t0 = t;
    // The start at 15 m/s is passed after 10 s, and the last sample, at 14.96 s, reads about 15.99
    // m/s.
    t = rig.play(t, t + 15, 25, [t0](double t) { return 13 + 0.2 * (t - t0); });
    EXPECT_GT(rig.g.latest->v, 15.5);
    EXPECT_EQ(rig.g.capture, CaptureState::armed);
    // Harder acceleration does.
    double t1 = t, v1 = rig.g.latest->v;
    // Ready outlasts the slow crossing, so the car can still trigger from 16 m/s. The curve begins
    // at the last speed, since a jump would look like acceleration.
    rig.play(t, t + 1, 25, [t1, v1](double t) { return v1 + 1.0 * (t - t1); });
    EXPECT_EQ(rig.g.capture, CaptureState::recording);
}

// Samples from before a gap no longer count, so the history restarts with the sample after it.
// Ready falls too, because that sample, at 1860 RPM, is already above the start.
TEST(GpsTrigger, GapWhileArmedRestartsHistory) {
    CaptureRig rig;
    ASSERT_TRUE(rig.g.arm(baseParams(), "MOD"));
    rig.play(0, 1, 25, [](double) { return 10.0; });
    ASSERT_TRUE(rig.g.ready);
    EXPECT_EQ(rig.g.recent.size(), 25u);
    rig.at(1.26, 15.5);  // 0.3 s after the sample at 0.96, already above start
    EXPECT_FALSE(rig.g.ready);
    EXPECT_EQ(rig.g.recent.size(), 1u);
}

// Unlike the sample after a gap, one that fails the quality check is not kept itself, so the
// history ends up empty.
TEST(GpsTrigger, BadSampleWhileArmedClearsHistory) {
    CaptureRig rig;
    ASSERT_TRUE(rig.g.arm(baseParams(), "MOD"));
    rig.play(0, 1, 25, [](double) { return 10.0; });
    Sample weak = ubx(1.0, 10);
    weak.sv = 5;
    rig.g.sample(weak);
    EXPECT_FALSE(rig.g.ready);
    EXPECT_TRUE(rig.g.recent.empty());
}

TEST(GpsTrigger, FiveHzStreamTriggersOverOneSecond) {
    CaptureRig rig;
    ASSERT_TRUE(rig.g.arm(baseParams(), "MOD"));
    rig.play(0, 3.4, 5, [](double t) { return t < 2 ? 10 : 10 + 5 * (t - 2); });
    ASSERT_EQ(rig.g.capture, CaptureState::recording);
    // Every sample of the 5 Hz stream is kept (0.2 s steps are no gap).
    EXPECT_EQ(rig.g.raw.size(), rig.g.recent.size());
}

// The history is capped at 100 samples, the triggering one included. At 3 m/s² each sample adds
// 0.12 m/s, so the ninth step of the rise gives 15.08 m/s, the first value above 15. After 30
// steady samples that is the 40th fed, and all are kept; after 250 it is the 260th, and 100
// remain.
TEST(GpsTrigger, PreTriggerHistoryLength) {
    struct Case {
        int steady;  // samples at 14 m/s before the rise
        std::size_t expect;
    };
    for (Case c : {Case{250, 100}, Case{30, 40}}) {
        CaptureRig rig;
        ASSERT_TRUE(rig.g.arm(baseParams(), "MOD"));
        std::size_t fed = 0;
        for (int i = 0; rig.g.capture == CaptureState::armed && i < 1000; ++i) {
            double t = i * 0.04;
            double v = i < c.steady ? 14 : 14 + 3 * (i - c.steady) * 0.04;
            rig.at(t, v);
            ++fed;
        }
        ASSERT_EQ(rig.g.capture, CaptureState::recording);
        // With fewer than 100 samples seen, all of them start the run.
        EXPECT_EQ(rig.g.raw.size(), c.expect) << c.steady;
        if (c.expect < 100) {
            EXPECT_EQ(fed, c.expect);
        }
        // The triggering sample sets the start time and is the last in the list; those before it
        // are history.
        EXPECT_EQ(rig.g.startTime, rig.g.raw.back().t);
    }
}

// The end RPM is met at 10 s, but the pull runs on for 0.6 s. endTime moves from 10.0 to 10.6 with
// it, and the 15 s of coasting count from the later value, so the capture finishes at 25.6 s.
TEST(GpsManualEnd, CoastDownPhasesAndFinish) {
    CaptureRig rig;
    Json p = baseParams();
    p["coast"] = true;
    ASSERT_TRUE(rig.g.arm(p, "MOD"));
    rig.play(0, 10.6, 25, pullSpeed);
    EXPECT_EQ(rig.g.capture, CaptureState::recording);
    EXPECT_DOUBLE_EQ(rig.g.endTime, 10.0);
    EXPECT_GT(rig.calculations, 0);
    EXPECT_FALSE(rig.g.curve.empty());
    rig.play(10.6, 10.64, 25, pullSpeed);
    EXPECT_EQ(rig.g.capture, CaptureState::coasting);
    EXPECT_DOUBLE_EQ(rig.g.endTime, 10.6);
    rig.play(10.64, 25.6, 25, [](double t) { return 40 - 0.5 * (t - 10.6); });
    EXPECT_EQ(rig.g.capture, CaptureState::coasting);
    rig.at(25.6, 32);
    ASSERT_EQ(rig.g.capture, CaptureState::done);
    ASSERT_EQ(rig.saved.size(), 1u);
    EXPECT_EQ(rig.g.runId, 1);
    EXPECT_EQ(rig.g.curve.size(), 2u);
    EXPECT_EQ(num(rig.g.result, "peak_hp"), 150);
    // Phases after the end of the pull: 1.5 s of transition, then coast.
    const Samples& raw = rig.saved[0];
    EXPECT_EQ(raw.back().t, 25.6);
    // The sample at 10.6 s still belongs to the pull and has no phase. The tolerances keep
    // rounding errors in the times from moving it across the boundary.
    for (const Sample& s : raw) {
        if (s.t < 10.6 + 1e-9)
            EXPECT_FALSE(s.has(Sample::kPhase)) << s.t;
        else if (s.t < 12.1 - 1e-9)
            EXPECT_EQ(s.phase, "transition") << s.t;
        else
            EXPECT_EQ(s.phase, "coast") << s.t;
    }
    auto st = rig.g.status();
    EXPECT_EQ(st["run_id"], 1);
    EXPECT_EQ(num(st["result"], "peak_hp"), 150);
    EXPECT_EQ(st["curve"].size(), 2u);
    // Every tick's snapshot hands on the one result and leaves it unchanged.
    auto a = rig.g.snapshot(), b = rig.g.snapshot();
    EXPECT_TRUE(a.result.sameAs(rig.g.result));
    EXPECT_TRUE(b.result.sameAs(a.result));
    EXPECT_FALSE(a.fields.contains("result"));
    EXPECT_EQ(*a.curve, rig.g.curve);
    EXPECT_EQ(a.record(), st);
    // The next arming drops it: no result until the next run is stored.
    rig.g.link = "online";
    ASSERT_TRUE(rig.g.arm(baseParams(), "MOD"));
    EXPECT_TRUE(rig.g.snapshot().result.is_null());
    EXPECT_EQ(num(*a.result, "peak_hp"), 150) << "a snapshot taken before keeps its result";
}

TEST(GpsManualEnd, WithoutCoastFinishesAfterRunOn) {
    CaptureRig rig;
    ASSERT_TRUE(rig.g.arm(baseParams(), "BASE"));
    rig.play(0, 10.64, 25, pullSpeed);
    EXPECT_EQ(rig.g.capture, CaptureState::done);
    EXPECT_EQ(rig.saved[0].back().t, 10.6);
}

// The speed levels off at 25 m/s, or 3000 RPM, so only the 90 s limit can end the pull. The run is
// stored, but the requested coast-down is skipped.
TEST(GpsManualEnd, NinetySecondsWithoutEndRpmFinishesWithoutCoast) {
    CaptureRig rig;
    Json p = baseParams();
    p["coast"] = true;
    ASSERT_TRUE(rig.g.arm(p, "BASE"));
    rig.play(0, 200, 25, [](double t) { return t < 2 ? 10 : std::min(10 + 3 * (t - 2), 25.0); });
    EXPECT_EQ(rig.g.capture, CaptureState::done);
    EXPECT_GT(rig.saved[0].back().t - rig.g.startTime, 90);
    EXPECT_LT(rig.saved[0].back().t - rig.g.startTime, 90.05);
}

// The end is found from a sustained slowdown. In the short case 1.5 s at 10 m/s² adds about 1800
// RPM, far above the 600 required, so it is the 2 s minimum that rejects it. The good cases gain
// about 1900 RPM in 4 s.
TEST(GpsAutoEnd, Outcomes) {
    struct Case {
        const char* name;
        double rise;      // seconds of acceleration after the trigger
        double accel;     // m/s^2 during the rise
        bool coast;
        const char* capture;
        const char* message;
    };
    const Case cases[] = {
        {"short", 1.5, 10, false, "failed", "Za krótki pomiar automatyczny (min. 2 s i 600 RPM)"},
        {"good", 4, 4, false, "done", ""},
        {"good then coast", 4, 4, true, "coasting", ""},
    };
    for (const Case& c : cases) {
        CaptureRig rig;
        Json p = baseParams();
        p["auto_end"] = true;
        p["coast"] = c.coast;
        ASSERT_TRUE(rig.g.arm(p, "MOD"));
        double tTrig = -1, peak = 0;
        // The curve reacts to the capture: it climbs until the trigger plus rise seconds, then
        // falls by 1.5 m/s² from the last climbing value. peak is written only on the climb, so
        // calls must come in time order.
        auto v = [&](double t) {
            if (t < 2) return 13.0;
            double base = 13 + c.accel * (t - 2);
            if (tTrig < 0 || t < tTrig + c.rise) {
                peak = base;
                return base;
            }
            return peak - 1.5 * (t - tTrig - c.rise);
        };
        // Feeding stops once the capture leaves armed and recording, so the state right after the
        // detected end is checked; further samples could turn coasting into done.
        for (int ms = 0; ms < 40000 && (rig.g.capture == CaptureState::armed || rig.g.capture == CaptureState::recording); ms += 40) {
            double t = ms / 1000.0;
            rig.at(t, v(t));
            if (tTrig < 0 && rig.g.capture == CaptureState::recording) tTrig = t;
        }
        EXPECT_EQ(std::string(captureStateName(rig.g.capture)), c.capture) << c.name;
        EXPECT_EQ(rig.g.message, c.message) << c.name;
        if (std::string(c.capture) == "failed") {
            EXPECT_TRUE(rig.g.curve.empty());
            continue;
        }
        EXPECT_EQ(str(rig.g.profile, "end_detection"), "sustained_deceleration") << c.name;
        // detected_end_rpm holds the detected value as a whole number, while end_rpm is a multiple
        // of 50 below it, so the used range stops short of the detected end.
        double endRpm = num(rig.g.profile, "end_rpm");
        EXPECT_EQ(std::fmod(endRpm, 50), 0);
        EXPECT_GT(endRpm, 1800 + 500);
        EXPECT_LT(endRpm, num(rig.g.profile, "detected_end_rpm"));
        EXPECT_EQ(num(rig.g.profile, "detected_end_rpm"), std::round(num(rig.g.profile, "detected_end_rpm")));
        // Everything after the peak is marked as transition, nothing before.
        const Samples& raw = rig.g.raw;
        std::size_t marked = 0;
        for (const Sample& s : raw)
            if (s.phase == "transition") ++marked;
        // Detection needs about a second of decline, some 25 samples at 25 Hz. They were recorded
        // as part of the pull and get their phase only afterwards.
        EXPECT_GT(marked, 10u);
        EXPECT_EQ(raw.back().phase, "transition");
        EXPECT_DOUBLE_EQ(rig.g.endTime, raw.back().t);
    }
}

// Steady 25 m/s never declines and runs into the 90 s limit. The other case climbs at 5 m/s² and
// passes 100 m/s, or 12000 RPM, at t = 20 s, long before that limit. Unlike a manual end after 90
// s, both fail and are not analyzed.
TEST(GpsAutoEnd, SafetyLimits) {
    struct Case {
        const char* name;
        double vmax;
    };
    for (Case c : {Case{"steady 90 s", 25}, Case{"12000 RPM", 120}}) {
        CaptureRig rig;
        Json p = baseParams();
        p["auto_end"] = true;
        ASSERT_TRUE(rig.g.arm(p, "MOD"));
        rig.play(0, 200, 25, [&](double t) { return t < 2 ? 10 : std::min(10 + 5 * (t - 2), c.vmax); });
        EXPECT_EQ(rig.g.capture, CaptureState::failed) << c.name;
        EXPECT_EQ(rig.g.message, "Limit bezpieczeństwa rejestracji — brak wykrycia końca") << c.name;
        EXPECT_TRUE(rig.g.curve.empty());
        EXPECT_EQ(rig.analyses, 0);
    }
}

// State and samples are set by hand so that each list reaches autoStop directly. Eleven samples
// are too few; twenty are enough in number, but none passes the quality check.
TEST(GpsAutoStop, Refusals) {
    CaptureRig rig;
    Json p = baseParams();
    p["auto_end"] = true;
    ASSERT_TRUE(rig.g.arm(p, "MOD"));
    rig.g.capture = CaptureState::recording;
    for (int i = 0; i < 11; ++i) rig.g.raw.push_back(ubx(i * 0.04, 20));
    EXPECT_EQ(rig.g.autoStop().error().message, "Za krótki pomiar");
    rig.g.raw.clear();
    for (int i = 0; i < 20; ++i) rig.g.raw.push_back(ubx(i * 0.04, 20, false));
    EXPECT_EQ(rig.g.autoStop().error().message, "Nie wykryto poprawnego końca przyspieszania");
    // 2.4 s and 1200 RPM, but the sample 0.62 s before the peak is only
    // 400 RPM above start.
    rig.g.raw.clear();
    rig.g.startTime = 0;
    // The speed jumps from 19.9 to 25 m/s at i = 50, t = 2 s. Going back 0.62 s from there leads
    // to i = 34 with 18.4 m/s, or 2208 RPM.
    for (int i = 0; i <= 60; ++i) rig.g.raw.push_back(ubx(i * 0.04, i < 50 ? 15 + 0.1 * i : 25));
    EXPECT_EQ(rig.g.autoStop().error().message, "Za mały użyteczny zakres RPM");
}

// The refused cases are built to fail on one rule at a time. Eleven samples at 0.1 s span a full
// second, so the count is what fails; twelve at 0.08 s span only 0.88 s, so there it is the
// window.
TEST(GpsDeclining, Detector) {
    struct Case {
        const char* name;
        int count;
        double dt;
        double slope;
        int badAt;  // index from the end of a sample failing quality, -1 none
        bool expect;
    };
    const Case cases[] = {
        {"steady decline", 40, 0.04, -0.5, -1, true},
        {"too few samples", 11, 0.1, -2, -1, false},
        {"level", 40, 0.04, 0, -1, false},
        {"gentle decline", 40, 0.04, -0.08, -1, false},
        {"rising", 40, 0.04, 0.5, -1, false},
        {"spacing above 0.16 s", 40, 0.2, -1, -1, false},
        {"one bad sample", 40, 0.04, -0.5, 3, false},
        {"10 Hz decline", 30, 0.1, -0.5, -1, true},
        {"window shorter than 0.98 s", 12, 0.08, -1, -1, false},
    };
    for (const Case& c : cases) {
        Samples raw;
        for (int i = 0; i < c.count; ++i) {
            double t = 100 + i * c.dt;
            raw.push_back(ubx(t, 30 + c.slope * (t - 100), !(c.badAt >= 0 && i == c.count - 1 - c.badAt)));
        }
        EXPECT_EQ(gps::declining(raw), c.expect) << c.name;
    }
}

TEST(GpsSignal, LossFailsRecordingButFinishesCoastDown) {
    {
        CaptureRig rig;
        ASSERT_TRUE(rig.g.arm(baseParams(), "MOD"));
        rig.play(0, 8, 25, pullSpeed);
        ASSERT_EQ(rig.g.capture, CaptureState::recording);
        ASSERT_FALSE(rig.g.curve.empty());
        // No sample arrives to reveal the silence, so status() itself compares the clock. Exactly
        // 2 s is still tolerated, 2.01 s is a loss.
        rig.clk.advance(std::chrono::milliseconds(2000));
        EXPECT_EQ(rig.g.status()["capture"], "recording");
        rig.clk.advance(std::chrono::milliseconds(10));
        auto st = rig.g.status();
        EXPECT_EQ(st["capture"], "failed");
        EXPECT_EQ(st["error"], "Utrata sygnału GPS");
        EXPECT_TRUE(st["curve"].empty());
        EXPECT_TRUE(st["latest"].is_null());
        EXPECT_EQ(st["hz"], 0);
    }
    {
        CaptureRig rig;
        Json p = baseParams();
        p["coast"] = true;
        ASSERT_TRUE(rig.g.arm(p, "MOD"));
        // Coasting began at 10.6 s and the last sample is at 13.96 s, so only part of the 15 s is
        // recorded. The pull is complete, and the run is stored with what there is.
        rig.play(0, 14, 25, pullSpeed);
        ASSERT_EQ(rig.g.capture, CaptureState::coasting);
        rig.clk.advance(std::chrono::seconds(3));
        auto st = rig.g.status();
        EXPECT_EQ(st["capture"], "done");
        EXPECT_EQ(rig.saved.size(), 1u);
    }
    {
        // Armed: only the history goes.
        CaptureRig rig;
        ASSERT_TRUE(rig.g.arm(baseParams(), "MOD"));
        rig.play(0, 1, 25, [](double) { return 10.0; });
        rig.clk.advance(std::chrono::seconds(3));
        auto st = rig.g.status();
        EXPECT_EQ(st["capture"], "armed");
        EXPECT_FALSE(rig.g.ready);
        EXPECT_TRUE(rig.g.recent.empty());
    }
}

// The NMEA time of 1.7e9 has no relation to the stream's 6 s, so both cannot share one run. The
// recording fails and the new sample starts a history of its own.
TEST(GpsSignal, ProtocolChangeFailsRecording) {
    CaptureRig rig;
    ASSERT_TRUE(rig.g.arm(baseParams(), "MOD"));
    rig.play(0, 6, 25, pullSpeed);
    ASSERT_EQ(rig.g.capture, CaptureState::recording);
    rig.g.sample(nmea(1.7e9, 25));
    EXPECT_EQ(rig.g.capture, CaptureState::failed);
    EXPECT_EQ(rig.g.message, "Zmiana protokołu GPS");
    EXPECT_EQ(rig.g.recent.size(), 1u);
    EXPECT_EQ(rig.g.latest->sourceText(), "NMEA");
    EXPECT_EQ(rig.analyses, 0);
}

// A receiver whose clock restarts (a reset, a stale buffer of an earlier
// session) sends times behind the last one seen. One second of them rising
// steadily is a new time base: the link takes them and goes on, instead of
// dropping every later sample as "not later than the last".
TEST(GpsClock, AClockGoneBackIsANewTimeBaseAfterOneSecond) {
    auto steady = [](double) { return 10.0; };
    {
        CaptureRig rig;
        rig.play(100, 105, 25, steady);
        rig.play(3, 3.96, 25, steady);  // 0.92 s behind: not yet
        EXPECT_EQ(rig.g.latest->t, 104.96);
        EXPECT_EQ(rig.g.notice, "");
        rig.play(3.96, 4.0, 25, steady);  // 3.96: 0.96 s
        EXPECT_EQ(rig.g.latest->t, 104.96);
        rig.play(4.0, 6, 25, steady);  // the step that makes it a second
        EXPECT_EQ(rig.g.latest->t, 5.96);
        EXPECT_EQ(rig.g.notice, kClockBackText);
        EXPECT_EQ(rig.g.gate.dropped(), 0u);  // the second behind was taken, not lost
        EXPECT_EQ(rig.g.recent.front().t, 3.0);
        auto st = rig.g.status();
        EXPECT_EQ(num(st["hz"]), 25);
        EXPECT_EQ(num(st["latest"], "t"), 5.96);
    }
    {
        // A few stray epochs behind, then the old clock goes on: they were
        // strays, dropped and counted, and no new base is made.
        CaptureRig rig;
        rig.play(100, 105, 25, steady);
        rig.play(50, 50.2, 25, steady);
        rig.play(105, 106, 25, steady);
        EXPECT_EQ(rig.g.latest->t, 105.96);
        EXPECT_EQ(rig.g.gate.dropped(), 5u);
        EXPECT_EQ(rig.g.notice, "");
        // Times behind that do not rise steadily never make a base.
        for (int i = 0; i < 60; ++i) rig.at(60 + (i % 2 ? 0.5 : 0), 10);
        EXPECT_EQ(rig.g.latest->t, 105.96);
        EXPECT_EQ(rig.g.notice, "");
    }
    {
        // A pull under way ends as a silent receiver ends it, its samples
        // kept; a coast-down is finished with what it has.
        CaptureRig rig;
        ASSERT_TRUE(rig.g.arm(baseParams(), "MOD"));
        rig.play(100, 107, 25, [](double t) { return pullSpeed(t - 100); });
        ASSERT_EQ(rig.g.capture, CaptureState::recording);
        std::size_t recorded = rig.g.raw.size();
        rig.play(1, 2.04, 25, steady);
        EXPECT_EQ(rig.g.capture, CaptureState::failed);
        EXPECT_EQ(rig.g.message, kClockBackText);
        EXPECT_EQ(rig.g.raw.size(), recorded);
        EXPECT_TRUE(rig.g.curve.empty());
        EXPECT_EQ(rig.g.latest->t, 2.0);

        CaptureRig coast;
        Json p = baseParams();
        p["coast"] = true;
        ASSERT_TRUE(coast.g.arm(p, "MOD"));
        coast.play(100, 114, 25, [](double t) { return pullSpeed(t - 100); });
        ASSERT_EQ(coast.g.capture, CaptureState::coasting);
        coast.play(1, 2.04, 25, steady);
        EXPECT_EQ(coast.g.capture, CaptureState::done);
        EXPECT_EQ(coast.saved.size(), 1u);
    }
}

// A road car: 0 to 500 km/h, at most 30 m/s² between good samples, a place
// on the globe, times that increase. Anything else is dropped and counted,
// and the stored run's result says how many.
TEST(GpsSample, SamplesNoRoadCarGivesAreDroppedAndCounted) {
    CaptureRig rig;
    ASSERT_TRUE(rig.g.arm(baseParams(), "MOD"));
    rig.play(0, 8, 25, pullSpeed);
    ASSERT_EQ(rig.g.capture, CaptureState::recording);
    std::size_t before = rig.g.raw.size();
    Sample fast = ubx(8.0, 1e308), negative = ubx(8.0, -3), tooFast = ubx(8.0, 139.0), leap = ubx(8.0, 40);
    Sample north = ubx(8.0, 35);
    north.lat = 95;
    north.set(Sample::kLat);
    for (const Sample& s : {fast, negative, tooFast, leap, north}) rig.g.sample(s);
    EXPECT_EQ(rig.g.raw.size(), before);
    EXPECT_EQ(rig.g.gate.dropped(), 5u);
    // A receiver without a fix reports what it likes: no acceleration is
    // measured across it, and it spoils nothing after it.
    rig.g.sample(ubx(8.04, 0, false));
    rig.play(8.08, 20, 25, pullSpeed);
    EXPECT_EQ(rig.g.gate.dropped(), 5u);
    ASSERT_EQ(rig.g.capture, CaptureState::done);
    ASSERT_FALSE(rig.g.result.is_null());
    EXPECT_EQ(num(*rig.g.result, "dropped_samples"), 5);
    // A new arm counts again.
    ASSERT_TRUE(rig.g.arm(baseParams(), "MOD"));
    EXPECT_EQ(rig.g.gate.dropped(), 0u);
}

// "Odbiornik nie wysyła danych" only when nothing arrives; bytes without a
// valid frame (a wrong baud rate, NMEA whose checksums all fail) say so,
// with the counts.
TEST(GpsLink, NoBytesAndBytesWithoutAFrameAreToldApart) {
    CaptureRig rig;
    rig.g.connectedAt = rig.clk.now();
    EXPECT_EQ(rig.g.linkNote(rig.clk.now()), "");
    rig.clk.advance(std::chrono::milliseconds(2100));
    EXPECT_EQ(rig.g.linkNote(rig.clk.now()), kNoDataText);
    struct Case {
        std::uint64_t bytes, rejected;
        const char* counts;
    } cases[] = {{1, 1, "1 bajt, odrzucono 1 ramkę"},
                 {4, 3, "4 bajty, odrzucono 3 ramki"},
                 {4096, 0, "4096 bajtów, odrzucono 0 ramek"},
                 {22, 13, "22 bajty, odrzucono 13 ramek"}};
    std::uint64_t total = 0;
    for (const Case& c : cases) {
        rig.g.traffic(c.bytes, rig.g.framesRejected + c.rejected, rig.clk.now());
        total += c.bytes;
        rig.g.bytesAtSample = rig.g.bytesIn - c.bytes;
        rig.g.rejectedAtSample = rig.g.framesRejected - c.rejected;
        EXPECT_EQ(rig.g.linkNote(rig.clk.now()), std::string(kNoFrameText) + ": odebrano " + c.counts);
    }
    EXPECT_EQ(rig.g.bytesIn, total);
    // Samples arriving: nothing to say; the counts start again from them.
    rig.at(1, 10);
    EXPECT_EQ(rig.g.linkNote(rig.clk.now()), "");
    EXPECT_EQ(rig.g.bytesAtSample, total);
    rig.clk.advance(std::chrono::seconds(3));
    EXPECT_EQ(rig.g.linkNote(rig.clk.now()), kNoDataText);
    rig.g.link = "offline";
    EXPECT_EQ(rig.g.linkNote(rig.clk.now()), "");
}

// A complete pull can still fail at the end. If the analysis refuses, the curve goes as well; if
// only storing fails, curve and raw samples stay, but result and run id remain unset, so nothing
// points to a stored run.
TEST(GpsFinish, AnalysisAndStorageFailures) {
    {
        CaptureRig rig;
        rig.analyzeError = "Za mało punktów";
        ASSERT_TRUE(rig.g.arm(baseParams(), "MOD"));
        rig.play(0, 10.64, 25, pullSpeed);
        EXPECT_EQ(rig.g.capture, CaptureState::failed);
        EXPECT_EQ(rig.g.message, "Za mało punktów");
        EXPECT_TRUE(rig.g.curve.empty());
        EXPECT_TRUE(rig.saved.empty());
    }
    {
        CaptureRig rig;
        rig.saveError = "rename database.json: access denied";
        ASSERT_TRUE(rig.g.arm(baseParams(), "MOD"));
        rig.play(0, 10.64, 25, pullSpeed);
        EXPECT_EQ(rig.g.capture, CaptureState::failed);
        EXPECT_EQ(rig.g.message, "rename database.json: access denied");
        // The preview stays; no result of a run that is not stored.
        EXPECT_FALSE(rig.g.curve.empty());
        EXPECT_EQ(rig.g.curve[0].rpm, 1000 + 260);
        EXPECT_TRUE(rig.g.result.is_null());
        EXPECT_EQ(rig.g.runId, 0);
        // The raw samples survive for the recovery copy.
        EXPECT_GT(rig.g.raw.size(), 100u);
    }
}

// Fields without a value are still present, as null or zero, and the count of 15 makes any change
// in their number show up here.
TEST(GpsStatus, Snapshot) {
    CaptureRig rig;
    auto st = rig.g.status();
    EXPECT_TRUE(st["latest"].is_null());
    EXPECT_EQ(st["hz"], 0);
    EXPECT_TRUE(st["rpm"].is_null());
    EXPECT_TRUE(st["run_id"].is_null());
    EXPECT_TRUE(st["result"].is_null());
    EXPECT_EQ(st.size(), 15u);

    rig.play(0, 2, 25, [](double) { return 10.0; });
    st = rig.g.status();
    EXPECT_EQ(st["hz"], 25.0);
    EXPECT_EQ(st["latest"]["v"], 10);
    EXPECT_TRUE(st["rpm"].is_null());  // not armed
    ASSERT_TRUE(rig.g.arm(baseParams(), "MOD"));
    // The rate follows the newer samples down to 10 Hz. RPM appears because arming supplied the
    // profile: 10 m/s gives 1200.
    rig.play(2, 3, 10, [](double) { return 10.0; });
    st = rig.g.status();
    EXPECT_EQ(st["hz"], 10.0);
    EXPECT_DOUBLE_EQ(num(st["rpm"]), 1200);
}

// Closing resets what belongs to the connection and the capture state, while the port name, raw
// samples and curve stay available. The raised generation marks reader tasks of the old connection
// as outdated.
TEST(GpsClose, ResetsLinkAndCaptureKeepsData) {
    CaptureRig rig;
    ASSERT_TRUE(rig.g.arm(baseParams(), "MOD"));
    rig.play(0, 10.64, 25, pullSpeed);
    ASSERT_EQ(rig.g.capture, CaptureState::done);
    auto gen = rig.g.generation;
    rig.g.port = "COM5";
    rig.g.performance.start(false);
    rig.g.close();
    EXPECT_FALSE(rig.g.performance.running);
    EXPECT_EQ(rig.g.performance.note, "Przerwano: GPS rozłączony");
    EXPECT_EQ(rig.g.generation, gen + 1);
    EXPECT_EQ(rig.g.link, "offline");
    EXPECT_EQ(rig.g.capture, CaptureState::idle);
    EXPECT_EQ(rig.g.port, "COM5");
    EXPECT_EQ(rig.g.runId, 0);
    EXPECT_FALSE(rig.g.latest);
    EXPECT_FALSE(rig.g.raw.empty());
    EXPECT_FALSE(rig.g.curve.empty());
    EXPECT_EQ(rig.g.arm(baseParams(), "MOD").error().message, "Podłącz GPS");
}

// The result is 15 minus the time since the end, held between 0 and 15: a current time of 40 would
// give -15 and becomes 0, one of 5 would give 20 and becomes 15.
TEST(GpsCoast, RemainingAndSeconds) {
    EXPECT_EQ(coastRemaining(10, 10), 15);
    EXPECT_EQ(coastRemaining(10, 25), 0);
    EXPECT_EQ(coastRemaining(10, 40), 0);
    EXPECT_EQ(coastRemaining(10, 5), 15);
    EXPECT_DOUBLE_EQ(coastRemaining(10, 14.5), 10.5);
    struct Case {
        double x;
        int s;
    };
    // Fractions are rounded up, so 0.01 still counts as 1 and 0 appears only when no time is left.
    for (Case c : {Case{14.2, 15}, Case{15, 15}, Case{20, 15}, Case{0.01, 1}, Case{0, 0}, Case{-3, 0}})
        EXPECT_EQ(coastSeconds(c.x), c.s) << c.x;
}

}  // namespace
}  // namespace vt
