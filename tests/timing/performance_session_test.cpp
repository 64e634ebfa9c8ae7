/*
 * Tests the speed-interval and distance timers and the session that records a run, using made-up
 * samples and a simulated car whose true times are known. ramp gives speeds, trace turns them into
 * evenly spaced samples, and many tests then spoil a sample or a step before handing the list on.
 * feed pushes samples into a session one by one and leaves it open, while vt::perfFromRaw replays
 * a whole list and closes it. In results the order is 0–100, 60–100, 80–120 and 100–200 km/h, then
 * the eighth and the quarter mile; 0 means no time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "timing/performance_session.h"
#include "vehsim/vehicle_sim.h"

using vt::performanceSession;
using vt::Sample;
using vt::Samples;

namespace {

// A sample that passes as usable. setV takes m/s, hence kmh / 3.6; sv and sacc are written as
// plain fields, so their keys have to be marked as present by hand.
Sample good(double t, double kmh) {
    Sample s;
    s.setT(t);
    s.setV(kmh / 3.6);
    s.setValid(true);
    s.sv = 12;
    s.set(Sample::kSv);
    s.sacc = 0.05;
    s.set(Sample::kSacc);
    s.setSource("UBX");
    return s;
}

// Speeds in km/h, one sample every dt seconds from t = 100.
Samples trace(const std::vector<double>& kmh, double dt = 0.1) {
    Samples out;
    // The time is computed from the index, not summed up, so rounding does not build up along the
    // trace; checks to 1e-9 s rely on that.
    for (size_t i = 0; i < kmh.size(); ++i) out.push_back(good(100 + static_cast<double>(i) * dt, kmh[i]));
    return out;
}

std::vector<double> ramp(double from, double to, double step) {
    std::vector<double> v;
    // The 1e-9 keeps the end value in when repeated addition lands a hair above it. ramp(59, 101,
    // 2) gives 22 speeds, with 79 at index 10 and 99 at index 20.
    for (double x = from; x <= to + 1e-9; x += step) v.push_back(x);
    return v;
}

// The caller sets launch here; it is not worked out from the first sample. Nothing closes the
// session afterwards, so running and note are as the last sample left them.
performanceSession feed(const Samples& list, bool launch) {
    performanceSession s;
    s.start(launch);
    for (const Sample& x : list) s.sample(x);
    return s;
}

void expectAllFinite(const performanceSession& s) {
    for (double r : s.results) {
        EXPECT_TRUE(std::isfinite(r));
        EXPECT_GE(r, 0);
    }
}

}  // namespace

TEST(SpeedInterval, InterpolatesBothEnds) {
    // 59, 61, ..., 101 km/h at 0.1 s: 60 is passed 0.05 s in, 100 at 2.05 s.
    auto r = vt::speedInterval(trace(ramp(59, 101, 2)), 60, 100);
    ASSERT_TRUE(r.found);
    EXPECT_NEAR(r.seconds, 2.0, 1e-9);
}

TEST(SpeedInterval, DropsAndBrokenSteps) {
    struct Case {
        const char* what;
        std::vector<double> kmh;
        bool found;
    };
    // A drop inside 60..100 by more than 0.5 km/h voids the attempt; 0.4 does not.
    std::vector<double> dropBig = {59, 61, 63, 65, 64.4};
    // The speeds after the drop stay above 60, so no second upward pass can start the watch again
    // and the attempt stays void.
    for (double x = 66; x <= 101; x += 2) dropBig.push_back(x);
    std::vector<double> dropSmall = {59, 61, 63, 65, 64.6};
    for (double x = 66; x <= 101; x += 2) dropSmall.push_back(x);
    // After a voiding drop, a fresh upward pass of 60 restarts the watch.
    std::vector<double> again = {59, 61, 63, 62, 58, 59, 61};
    for (double x = 63; x <= 101; x += 2) again.push_back(x);
    Case cases[] = {
        {"drop 0.6", dropBig, false},
        {"drop 0.4", dropSmall, true},
        {"restart", again, true},
        {"never reaches", ramp(59, 99, 2), false},
    };
    for (const Case& c : cases) {
        auto r = vt::speedInterval(trace(c.kmh), 60, 100);
        EXPECT_EQ(r.found, c.found) << c.what;
    }
    // Restart: the watch starts at the second upward pass of 60 (59 -> 61,
    // t = 100.55) and stops between 99 and 101 (t = 102.55).
    auto r = vt::speedInterval(trace(again), 60, 100);
    ASSERT_TRUE(r.found);
    EXPECT_NEAR(r.seconds, 102.55 - 100.55, 1e-9);
    // Small drop: 60 at 100.05, 100 reached exactly by the last sample (t = 102.2).
    r = vt::speedInterval(trace(dropSmall), 60, 100);
    ASSERT_TRUE(r.found);
    EXPECT_NEAR(r.seconds, 102.2 - 100.05, 1e-9);
}

// Each spoiler breaks the step into index 10, at 79 km/h, while the watch is running. The speed
// does not fall below 60 afterwards, so a restarted watch finds no new crossing. The gap case
// makes that step 0.25 s; gap and source change the later samples as well, so that just this one
// step is broken.
TEST(SpeedInterval, BrokenStepsRestartTheWatch) {
    struct Case {
        const char* what;
        void (*spoil)(Samples&);
    } cases[] = {
        {"gap", [](Samples& l) { for (size_t i = 10; i < l.size(); ++i) l[i].t += 0.15; }},
        {"invalid", [](Samples& l) { l[10].valid = false; }},
        {"source", [](Samples& l) { for (size_t i = 10; i < l.size(); ++i) l[i].source = "NMEA"; }},
        {"phase", [](Samples& l) { l[10].setPhase("transition"); }},
        {"duplicate time", [](Samples& l) { l[10].t = l[9].t; }},
    };
    for (const Case& c : cases) {
        Samples l = trace(ramp(59, 101, 2));
        c.spoil(l);
        EXPECT_FALSE(vt::speedInterval(l, 60, 100).found) << c.what;
    }
    Samples l = trace(ramp(59, 101, 2));
    // The limits must rise: equal or swapped ones give no result, even on a trace that passes both
    // speeds.
    EXPECT_FALSE(vt::speedInterval(l, 100, 100).found);
    EXPECT_FALSE(vt::speedInterval(l, 100, 60).found);
    l[10].setPhase("");  // an empty phase is the pull
    EXPECT_TRUE(vt::speedInterval(l, 60, 100).found);
}

TEST(DistanceTimes, StartsAtInterpolatedOneKmhAndMatchesConstantAcceleration) {
    // Standstill for 1 s, then exactly 3 m/s² (linear speed, so trapezoids are exact).
    const double a = 3.0, dt = 0.1;
    Samples l;
    for (int i = 0; i <= 400; ++i) {
        double t = i * dt;
        double v = t <= 1 ? 0 : a * (t - 1);
        l.push_back(good(50 + t, v * 3.6));
    }
    auto d = vt::distanceTimes(l);
    const double vc = 1 / 3.6;
    for (int k = 0; k < 2; ++k) {
        double D = k == 0 ? 201.168 : 402.336;
        // Clock and distance both start at vc, so D = vc * T + a * T² / 2, solved for T. For
        // 201.168 m this is (-0.278 + sqrt(0.077 + 1207.008)) / 3, about 11.49 s; for 402.336 m it
        // is about 16.29 s.
        double expected = (-vc + std::sqrt(vc * vc + 2 * a * D)) / a;
        EXPECT_NEAR(d[k], expected, 1e-6) << D;
    }
}

TEST(DistanceTimes, CarComingToRestLeavesQuarterMileEmpty) {
    // 10 s up to 100 km/h and 10 s down again: about 278 m in all.
    std::vector<double> kmh = ramp(0, 100, 1);
    for (double x = 99; x >= 0; x -= 1) kmh.push_back(x);
    kmh.push_back(0);
    // This second move adds about 156 m, which would bring the total to some 434 m, past 402.336
    // m. The empty quarter mile therefore shows that coming to rest ended the measurement.
    for (double x = 2; x <= 150; x += 2) kmh.push_back(x);  // moves again: too late
    auto d = vt::distanceTimes(trace(kmh));
    EXPECT_GT(d[0], 0);
    EXPECT_EQ(d[1], 0);
}

TEST(PerformanceSession, RollingStartFillsOnlyIntervalsWithoutLaunch) {
    // The trace passes 60, 80, 100 and 120 km/h but ends at 130, so index 3 stays 0 for want of
    // 200 km/h, and indices 0, 4 and 5 for want of a standing start.
    auto s = vt::perfFromRaw(trace(ramp(30, 130, 0.5)), false);
    EXPECT_FALSE(s.launch);
    EXPECT_EQ(s.results[0], 0);
    EXPECT_NEAR(s.results[1], 8.0, 1e-9);  // 0.5 km/h per 0.1 s = 5 km/h/s
    EXPECT_NEAR(s.results[2], 8.0, 1e-9);
    EXPECT_EQ(s.results[3], 0);
    EXPECT_EQ(s.results[4], 0);
    EXPECT_EQ(s.results[5], 0);
    EXPECT_EQ(s.note, vt::kPerfReplayDone);
    EXPECT_FALSE(s.running);
}

TEST(PerformanceSession, RollingStartSaysWhyTheStandingStartTimesStayEmpty) {
    // The note rounds the speed to a whole number, but not down to 1: 1.2 gives 2, while 5.4 gives
    // 5 and 41.6 gives 42. Printing 1 would name a speed that does count as a standing start.
    struct Case {
        double firstKmh;
        const char* note;
    } cases[] = {
        {0, ""},
        {1, ""},  // the launch threshold itself is a standing start
        {1.2, "Brak startu z miejsca (start przy 2 km/h)"},
        {5.4, "Brak startu z miejsca (start przy 5 km/h)"},
        {42, "Brak startu z miejsca (start przy 42 km/h)"},
        {41.6, "Brak startu z miejsca (start przy 42 km/h)"},
    };
    for (const Case& c : cases) {
        auto s = vt::perfFromRaw(trace(ramp(c.firstKmh, 130, 0.5)), false);
        EXPECT_EQ(vt::standingStartNote(s), c.note) << c.firstKmh;
        if (*c.note) {
            EXPECT_EQ(s.results[0], 0) << c.firstKmh;
            EXPECT_EQ(s.results[4], 0) << c.firstKmh;
            EXPECT_EQ(s.results[5], 0) << c.firstKmh;
            EXPECT_GT(s.results[1], 0) << "the rolling times stay, " << c.firstKmh;
        }
    }
    vt::performanceSession fresh;
    fresh.start(false);
    EXPECT_EQ(vt::standingStartNote(fresh), "") << "nothing said before the first sample";
}

TEST(PerformanceSession, GapsAndRate) {
    // Steps of 0.2 s are still accepted, so the session is recording when the trace ends.
    Samples fiveHz = trace(ramp(30, 110, 1), 0.2);
    auto s = feed(fiveHz, false);
    EXPECT_TRUE(s.running);
    EXPECT_EQ(s.note, vt::kPerfRecording);
    EXPECT_GT(s.results[1], 0);

    Samples gap = trace(ramp(30, 110, 1), 0.1);
    for (size_t i = 20; i < gap.size(); ++i) gap[i].t += 0.2;  // one 0.3 s step
    s = feed(gap, false);
    EXPECT_FALSE(s.running);
    EXPECT_EQ(s.note, vt::kPerfGap);
    // Indices 0 to 19 were kept and the sample behind the long step was not stored. They reach
    // only 49 km/h, so there is no 60–100 time either.
    EXPECT_EQ(s.raw.size(), 20u);
    EXPECT_EQ(s.results[1], 0);

    // Going back in time and repeating an epoch are gaps too.
    for (double back : {0.0, -0.1}) {
        Samples l = trace({50, 51, 52});
        l[2].t = l[1].t + back;
        s = feed(l, false);
        EXPECT_EQ(s.note, vt::kPerfGap) << back;
        EXPECT_EQ(s.raw.size(), 2u);
    }
}

TEST(PerformanceSession, InvalidSamples) {
    performanceSession s;
    s.start(true);
    // Before the first usable sample an unusable one is skipped and the session goes on waiting.
    // Once it is recording, an unusable sample ends it, as the weak one below does.
    Sample bad = good(10, 0);
    bad.setValid(false);
    s.sample(bad);
    EXPECT_TRUE(s.running);
    EXPECT_TRUE(s.raw.empty());
    EXPECT_EQ(s.note, vt::kPerfWaiting);
    s.sample(good(10.1, 0.5));
    s.sample(good(10.2, 2));
    EXPECT_EQ(s.note, vt::kPerfRecording);
    Sample weak = good(10.3, 3);
    // The sample is still marked valid: five satellites alone make it unusable.
    weak.sv = 5;
    s.sample(weak);
    EXPECT_FALSE(s.running);
    EXPECT_EQ(s.note, vt::kPerfInvalid);
    EXPECT_EQ(s.raw.size(), 2u);

    // Stopped: nothing more is taken.
    s.sample(good(10.4, 4));
    EXPECT_EQ(s.raw.size(), 2u);
}

TEST(PerformanceSession, StopsAtOneHundredEightySeconds) {
    Samples l;
    // 1001 samples would last 200 s, so the time limit has to end the run.
    for (int i = 0; i <= 1000; ++i) l.push_back(good(i * 0.2, 50));
    auto s = feed(l, false);
    EXPECT_FALSE(s.running);
    EXPECT_EQ(s.note, vt::kPerfLimit);
    EXPECT_EQ(s.raw.size(), 901u);  // t = 0 .. 180 inclusive
    // The distance spans 180.2 s, one step more than the 900 steps between the kept samples: 50 /
    // 3.6 * 180.2 is about 2502.8 m.
    EXPECT_NEAR(s.approxDistance, 50 / 3.6 * 180.2, 1e-6);
}

TEST(PerformanceSession, HostileValuesNeverCrashOrLeakNaN) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double huge = std::numeric_limits<double>::max();
    std::vector<Samples> lists;
    lists.push_back({});
    lists.push_back({good(1, 0)});
    Samples l = trace(ramp(0, 220, 3));
    // The bad number goes into the field while the sample stays marked valid, so the code under
    // test has to notice the value itself.
    l[5].v = nan;
    lists.push_back(l);
    l = trace(ramp(0, 220, 3));
    l[5].t = inf;
    lists.push_back(l);
    l = trace(ramp(0, 220, 3));
    l[6].v = huge;
    lists.push_back(l);
    l = trace(ramp(0, 220, 3));
    l[7] = Sample{};  // a record with nothing in it
    lists.push_back(l);
    l = trace(ramp(0, 220, 3));
    // Both records stay whole, but time now goes back by one step between index 10 and index 11.
    std::swap(l[10], l[11]);
    lists.push_back(l);
    for (const Samples& x : lists) {
        auto s = vt::perfFromRaw(x, false);
        expectAllFinite(s);
        EXPECT_FALSE(s.running);
        auto d = vt::distanceTimes(x);
        EXPECT_TRUE(std::isfinite(d[0]) && std::isfinite(d[1]));
        auto r = vt::speedInterval(x, 1, 100);
        EXPECT_TRUE(std::isfinite(r.seconds));
    }
    // A sample without a speed key is not usable even though v reads as 0.
    Sample noV = good(1, 0);
    noV.clear(Sample::kV);
    EXPECT_FALSE(vt::validPerf(noV));
}

TEST(PerformanceSession, LaunchIsDecidedByTheFirstUsableSample) {
    Samples l = trace(ramp(0, 120, 1));
    // The true ends up in demo. launch follows from the first usable speed, here 0 km/h.
    auto s = vt::perfFromRaw(l, true);
    EXPECT_TRUE(s.launch);
    EXPECT_TRUE(s.demo);
    EXPECT_GT(s.results[0], 0);
    // A leading epoch without a fix at standstill does not make a rolling start a launch.
    Samples rolling = trace(ramp(40, 120, 1));
    // The extra sample sits one regular step before the trace, so the missing fix is its only
    // fault. If it were taken as the first usable one, its 0 km/h would make the run a launch.
    Sample noFix = good(rolling.front().t - 0.1, 0);
    noFix.setValid(false);
    rolling.insert(rolling.begin(), noFix);
    s = vt::perfFromRaw(rolling, false);
    EXPECT_FALSE(s.launch);
    EXPECT_EQ(s.results[0], 0);
}

TEST(PerformanceSession, SimulatedStandingStartMatchesTheCar) {
    vt::sim::Car car;
    car.gearSpeed = 120;
    car.torque = vt::sim::Torque::Turbo;
    car.torqueScale = 2.0;
    vt::sim::Drive drive;
    drive.standingStart = true;
    drive.rateHz = 25;
    drive.idleSeconds = 2;
    drive.pullFromRpm = 1200;
    drive.pullToRpm = 5600;
    drive.coast = false;
    for (double sigma : {0.0, 0.02}) {
        vt::sim::Gnss gnss;
        gnss.noiseSigma = sigma;
        gnss.seed = 7;
        vt::sim::VehicleSim sim(car, drive, gnss);
        auto s = vt::perfFromRaw(sim.samples(), false);
        ASSERT_TRUE(s.launch);
        double t1 = *sim.timeSpeedReaches(1 / 3.6);
        auto at = [&](double kmh) { return *sim.timeSpeedReaches(kmh / 3.6); };
        // Same order as results and vt::perfLabels(). The simulator's answers are dereferenced
        // unchecked, so the drive set up above must reach 200 km/h and 402.336 m from t1; keep
        // that true when changing the car or the rpm range.
        double expected[6] = {
            at(100) - t1,
            at(100) - at(60),
            at(120) - at(80),
            at(200) - at(100),
            *sim.timeDistanceReaches(201.168, t1) - t1,
            *sim.timeDistanceReaches(402.336, t1) - t1,
        };
        // Noise on the 1 km/h crossing moves the start of the clock most.
        double tol = sigma == 0 ? 0.01 : 0.08;
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(s.results[i], expected[i], tol) << vt::perfLabels()[i] << " sigma " << sigma;
    }
}

TEST(PerformanceSession, ReplayOfADynoRunStopsAtTheTransition) {
    vt::sim::VehicleSim sim;
    Samples raw = sim.capturedRaw();
    size_t firstPhase = 0;
    while (firstPhase < raw.size() && raw[firstPhase].phase.empty()) ++firstPhase;
    ASSERT_LT(firstPhase, raw.size());
    ASSERT_EQ(raw[firstPhase].phase, "transition");
    auto s = vt::perfFromRaw(raw, false);
    // The index of the first sample with a phase equals the number of samples before it, so the
    // session holds exactly the pull.
    EXPECT_EQ(s.raw.size(), firstPhase);
    EXPECT_EQ(s.note, vt::kPerfReplayDone);
    // The dyno pull starts at 42 km/h in one gear and ends past 126 km/h.
    EXPECT_FALSE(s.launch);
    EXPECT_NEAR(s.results[1], *sim.timeSpeedReaches(100 / 3.6) - *sim.timeSpeedReaches(60 / 3.6), 0.01);
    EXPECT_NEAR(s.results[2], *sim.timeSpeedReaches(120 / 3.6) - *sim.timeSpeedReaches(80 / 3.6), 0.01);
}
