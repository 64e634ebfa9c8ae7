/*
 * Checks a simulated car drive from three sides: its physics against formulas and the analysis
 * model, the shape and statistics of its GPS samples, and the commands and classes that consume a
 * run. Most tests build a VehicleSim from Car, Drive and Gnss settings and compare the samples
 * with its own functions of time, speed and engine speed, which serve as the truth. Later tests
 * pass the same data through the timing command, analyze and the capture state machine, so
 * producer and consumer are held to the same rules. The tests share no state; those that need
 * files create their own temporary directory.
 */
#include <gtest/gtest.h>

#include "tools/cli_runner.h"

#include <chrono>
#include <cmath>
#include <numbers>
#include <set>
#include <string>

#include "capture/gps.h"
#include "cli/registry.h"
#include "platform/clock.h"
#include "model/json_io.h"
#include "model/profile.h"
#include "platform/files.h"
#include "rava/analyze.h"
#include "rava/road_load.h"
#include "support/testutil.h"
#include "vehsim/vehicle_sim.h"

using vt::Json;
using vt::Sample;
using vt::sim::VehicleSim;

namespace {

// Central difference over a 10 ms window, which cancels the first-order error of a one-sided step.
// Keep t more than h away from a change of phase: across the kink in speed the result would mix
// two accelerations.
double velocityDerivative(const VehicleSim& s, double t) {
    const double h = 0.005;
    return (s.speedAt(t + h) - s.speedAt(t - h)) / (2 * h);
}

using vt::test::CliRun;
CliRun runCli(const std::string& name, const vt::cli::Args& args) { return vt::test::runCommand(name, args); }

// A parse failure is recorded with the first 200 characters of the text, but it does not stop the
// test: the caller goes on with a default Json.
Json parsed(const std::string& text) {
    auto j = vt::parseJson(text);
    EXPECT_TRUE(j) << text.substr(0, 200);
    return j ? *j : Json();
}

}  // namespace

TEST(VehicleSim, RoadLoadIsTheAnalysisModel) {
    VehicleSim s;
    EXPECT_NEAR(s.airDensity(), 1.2247, 5e-5);
    // At zero speed and without wind there is no air drag. With θ = atan(0.05) the bracket is
    // about 0.0619, which gives roughly 850.2 N.
    vt::sim::Car hill;
    hill.grade = 5;
    VehicleSim h(hill);
    // Slope and rolling at +5 %: 9.80665 × 1400 × (0.012 cos θ + sin θ).
    EXPECT_NEAR(h.trueRoadForceN(0), 850.0, 1.0);
    // Wind is added to the car's speed in the drag term: 20 m/s into a 5 m/s head wind must cost
    // the same as 25 m/s in still air. Rolling resistance must not depend on speed for this to
    // hold.
    vt::sim::Car windy;
    windy.wind = 5;
    VehicleSim w(windy);
    EXPECT_NEAR(w.trueRoadForceN(20) - s.trueRoadForceN(25), 0, 1e-9);
    // A tail wind faster than the car pushes it.
    windy.wind = -10;
    // At 5 m/s the air moves at 5 - 10 = -5 m/s relative to the car. The drag has to keep that
    // sign; a plain square would turn the push into resistance.
    VehicleSim tail(windy);
    EXPECT_LT(tail.trueRoadForceN(5), VehicleSim().trueRoadForceN(0));
}

TEST(VehicleSim, PullAndCoastObeyTheInverseModel) {
    for (auto torque : {vt::sim::Torque::Smooth, vt::sim::Torque::Turbo, vt::sim::Torque::Peaky}) {
        vt::sim::Car car;
        car.torque = torque;
        car.grade = 2;
        car.wind = 3;
        car.temp = 30;
        car.pressure = 960;
        VehicleSim s(car);
        const auto& at = s.timeline().at;
        // The mass for the inertia term only: rot is a percentage on top of car.mass, so a rot of
        // 4 would give 1.04 times the mass.
        const double m = car.mass * (1 + car.rot / 100);
        // Engine power from the trajectory exactly as the analysis computes it.
        for (double t = at.startRpm; t < at.endRpm; t += 0.5) {
            double v = s.speedAt(t), a = velocityDerivative(s, t);
            // Inertia plus road load, times speed, is the power at the wheels in watts; dividing
            // by the efficiency leads back to the engine, and the constant converts to KM.
            double pe = (m * a + s.trueRoadForceN(v)) * v / (car.eff / 100) / vt::kWattsPerKM;
            EXPECT_NEAR(pe / s.truePowerKM(s.rpmAt(v)), 1, 1e-4) << vt::sim::torqueName(torque) << " t " << t;
        }
        // On the coast-down the deceleration is the road load alone.
        for (double t = at.declutch + 0.5; t < at.end - 0.5; t += 1) {
            // The loop stays half a second away from both ends, so the difference window never
            // reaches across the declutch point.
            double v = s.speedAt(t), a = velocityDerivative(s, t);
            EXPECT_NEAR(-a * m, s.trueRoadForceN(v), 0.05) << t;
        }
        // The 0.9 is the default efficiency, as eff is not set above; a new default has to be
        // followed here.
        EXPECT_NEAR(s.trueWheelPowerKM(3000), s.truePowerKM(3000) * 0.9, 1e-9);
        // Power is torque times angular speed. At 3000 rpm that is 314.16 rad/s, so 100 Nm would
        // be 31416 W or 42.7 KM. The factor is written out so that a wrong shared constant cannot
        // cancel itself.
        EXPECT_NEAR(s.truePowerKM(3000), s.trueTorqueNm(3000) * 2 * std::numbers::pi * 3000 / 60 / 735.49875, 1e-9);
    }
}

TEST(VehicleSim, TorquePresetsDiffer) {
    auto torqueAt = [](vt::sim::Torque t, double r) {
        vt::sim::Car c;
        c.torque = t;
        return VehicleSim(c).trueTorqueNm(r);
    };
    using vt::sim::Torque;
    // The turbo builds boost: weak at 1500, a plateau from 2500 to 4000.
    EXPECT_LT(torqueAt(Torque::Turbo, 1500), torqueAt(Torque::Turbo, 2500) - 100);
    EXPECT_NEAR(torqueAt(Torque::Turbo, 2500), torqueAt(Torque::Turbo, 4000), 1);
    // The peaky engine has a narrow hump around 3600.
    EXPECT_GT(torqueAt(Torque::Peaky, 3600) - torqueAt(Torque::Peaky, 2600), 80);
    // Together with the line above this demands a fall of more than 80 Nm within 1000 rpm on
    // either side, which a broad plateau would not pass.
    EXPECT_GT(torqueAt(Torque::Peaky, 3600) - torqueAt(Torque::Peaky, 4600), 80);
    // Round trip from name to value and back. Dereferencing is fine only for known names, since an
    // unknown one yields an empty result, as the next line checks.
    for (const char* n : {"smooth", "turbo", "peaky"}) EXPECT_STREQ(vt::sim::torqueName(*vt::sim::torqueFromName(n)), n);
    EXPECT_FALSE(vt::sim::torqueFromName("diesel"));
}

TEST(VehicleSim, DefaultDriveShape) {
    VehicleSim s;
    const auto& tl = s.timeline();
    const auto& at = tl.at;
    // Fatal on a mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(tl.samples.size(), tl.phases.size());
    EXPECT_LT(at.pullStart, at.startRpm);
    EXPECT_LT(at.startRpm, at.endRpm);
    EXPECT_LT(at.endRpm, at.declutch);
    EXPECT_NEAR(at.end - at.declutch, 15, 1e-9);
    // The pull has to begin well below the trigger: with a start_rpm of 1800, at 1500 rpm or less.
    EXPECT_LE(s.rpmAt(s.speedAt(at.pullStart)), s.drive().startRpm - 300);
    EXPECT_GE(s.rpmAt(s.speedAt(at.declutch)), s.drive().endRpm);
    // Phases in order, and each sample tagged by the time it was taken.
    for (size_t i = 0; i < tl.samples.size(); ++i) {
        double t = tl.samples[i].t;
        // The intervals are half open: a sample exactly at pullStart already belongs to the pull,
        // and one exactly at declutch to the coast-down.
        auto expected = t < at.pullStart ? vt::sim::Phase::Idle
                        : t < at.declutch ? vt::sim::Phase::Pull
                                          : vt::sim::Phase::Coast;
        ASSERT_EQ(tl.phases[i], expected) << t;
    }
    // The profile validates and carries what the capture and analysis read.
    auto p = vt::profile(s.profile());
    ASSERT_TRUE(p) << p.error().message;
    // Asks the simulator's own profile rather than the validated p, so a key that validation might
    // fill in cannot hide a gap.
    for (const auto& row : vt::params()) EXPECT_TRUE(s.profile().contains(row.key)) << row.key;
    EXPECT_TRUE(vt::isTrue(*p, "coast"));
    EXPECT_FALSE(vt::isTrue(*p, "auto_end"));
    EXPECT_EQ(vt::num(*p, "start_rpm"), 1800);
}

TEST(VehicleSim, SamplesLookLikeNavPvtEpochs) {
    for (double rate : {5.0, 10.0, 15.0, 25.0}) {
        vt::sim::Drive d;
        d.rateHz = rate;
        vt::sim::Gnss g;
        g.heading = 90;  // due east
        vt::sim::Car c;
        c.grade = 4;
        VehicleSim s(c, d, g);
        const auto& l = s.samples();
        ASSERT_GT(l.size(), 100u);
        for (size_t i = 0; i < l.size(); ++i) {
            const Sample& x = l[i];
            for (auto f : {Sample::kT, Sample::kV, Sample::kValid, Sample::kFix, Sample::kSv, Sample::kSacc, Sample::kLat,
                           Sample::kLon, Sample::kHeading, Sample::kHeadacc, Sample::kAlt, Sample::kVacc, Sample::kSource})
                ASSERT_TRUE(x.has(f)) << f;
            // The bare stream carries no phase; that tag appears only in what capturedRaw returns.
            EXPECT_FALSE(x.has(Sample::kPhase));
            EXPECT_EQ(x.source, "UBX");
            EXPECT_TRUE(vt::quality(x));
            // Whole milliseconds, as iTOW carries them.
            EXPECT_NEAR(x.t * 1000, std::round(x.t * 1000), 1e-6);
            EXPECT_NEAR(x.v * 1000, std::round(x.v * 1000), 1e-6);
            if (i > 0) {
                // Times are rounded to whole milliseconds, so the spacing can be off by up to 1
                // ms: at 15 Hz the 66.67 ms step shows up as 66 or 67.
                EXPECT_NEAR(x.t - l[i - 1].t, 1 / rate, 0.0011);
                EXPECT_EQ(x.lat, l[0].lat);  // an east-bound road keeps its latitude
                // Equality is allowed because the car stands still during the idle phase.
                EXPECT_GE(x.lon, l[i - 1].lon);
            }
        }
        // The extra one is the fence post: 30 s at 10 Hz are 300 intervals but 301 samples.
        EXPECT_NEAR(l.size(), (s.timeline().at.end - l.front().t) * rate + 1, 1.0);
        double dist = s.distanceAt(l.back().t);
        // distanceAt measures along the road, so the climb uses the sine and the ground distance
        // below the cosine. On a 4 % grade, 100 m of road rise 3.997 m and cover 99.92 m of
        // ground.
        EXPECT_NEAR(l.back().alt - l.front().alt, dist * std::sin(std::atan(0.04)), 0.002);
        // Degrees of longitude become metres through the mean earth radius, shrunk by the cosine
        // of the latitude because meridians converge towards the poles.
        double east = (l.back().lon - l.front().lon) * std::numbers::pi / 180 * 6371008.8 * std::cos(l.front().lat * std::numbers::pi / 180);
        EXPECT_NEAR(east, dist * std::cos(std::atan(0.04)), 0.5);
    }
    // A rate above the limit is lowered to 25 Hz rather than refused, unlike the simulate command,
    // which rejects 30.
    vt::sim::Drive fast;
    fast.rateHz = 50;
    EXPECT_EQ(VehicleSim({}, fast).drive().rateHz, 25);
}

TEST(VehicleSim, NoiseAndFaultsAreSeededAndCounted) {
    vt::sim::Gnss g;
    g.noiseSigma = 0.1;
    g.seed = 42;
    // a and b share every setting, and c differs in the seed alone, so a difference in speed can
    // come only from the random sequence.
    VehicleSim a({}, {}, g), b({}, {}, g);
    g.seed = 43;
    VehicleSim c({}, {}, g);
    ASSERT_EQ(a.samples().size(), b.samples().size());
    double sum = 0, sq = 0;
    int n = 0, differ = 0;
    for (size_t i = 0; i < a.samples().size(); ++i) {
        EXPECT_EQ(a.samples()[i].v, b.samples()[i].v);
        if (a.samples()[i].v != c.samples()[i].v) ++differ;
        double e = a.samples()[i].v - a.speedAt(a.samples()[i].t);
        sum += e;
        sq += e * e;
        ++n;
    }
    // Two seeds can give the same speed by chance after rounding to millimetres per second, so
    // more than half must differ, not all.
    EXPECT_GT(differ, n / 2);
    EXPECT_NEAR(sum / n, 0, 0.02);
    // The root mean square about zero stands for the standard deviation, which works because the
    // mean was just shown to be near zero.
    EXPECT_NEAR(std::sqrt(sq / n), 0.1, 0.015);

    vt::sim::Gnss faults;
    faults.dropRate = 0.1;
    faults.invalidRate = 0.05;
    faults.weakRate = 0.05;
    VehicleSim f({}, {}, faults);
    // Has no faults, so its sample count is the number of epochs before any drop and the base for
    // the shares below.
    VehicleSim clean;
    double total = static_cast<double>(clean.samples().size());
    int invalid = 0, weak = 0;
    for (const Sample& x : f.samples()) {
        if (!x.valid) {
            ++invalid;
            EXPECT_EQ(x.fix, 2);
        }
        if (x.sv < 6) ++weak;
    }
    EXPECT_NEAR(f.samples().size() / total, 0.9, 0.04);
    // The 5 % applies to samples that survived the 10 % drop, while the share is taken of all
    // epochs: of 1000, about 900 remain and 45 of them are invalid, or 0.045.
    EXPECT_NEAR(invalid / total, 0.05 * 0.9, 0.025);
    EXPECT_NEAR(weak / total, 0.05 * 0.9, 0.025);
}

TEST(VehicleSim, CapturedRawFollowsTheCaptureRules) {
    for (double rate : {5.0, 25.0}) {
        vt::sim::Drive d;
        d.rateHz = rate;
        // Eight seconds are 200 samples at 25 Hz but only 40 at 5 Hz, so the two rates cover a
        // full and a partly filled history.
        d.idleSeconds = 8;  // more history than the capture keeps at 25 Hz
        VehicleSim s({}, d);
        vt::Samples raw = s.capturedRaw();
        const vt::Samples& all = s.samples();
        ASSERT_FALSE(raw.empty());
        // History: the trigger sample (the first at start_rpm) and up to 99 before it.
        size_t trig = 0;
        while (trig < raw.size() && s.rpmAt(raw[trig].v) < d.startRpm) ++trig;
        // Finds the trigger sample's index in the whole stream by its time. Index 60 would mean 61
        // samples kept up to the trigger, index 230 only 100.
        size_t inStream = 0;
        while (all[inStream].t < raw[trig].t) ++inStream;
        EXPECT_EQ(trig + 1, std::min<size_t>(100, inStream + 1));
        EXPECT_LT(raw.front().t, s.timeline().at.pullStart);
        // The pull is complete on the first sample 0.6 s (smooth 1 s) past
        // end_rpm; from there "transition" for 1.5 s, then "coast" until 15 s.
        size_t firstPhased = 0;
        while (firstPhased < raw.size() && !raw[firstPhased].has(Sample::kPhase)) ++firstPhased;
        ASSERT_GT(firstPhased, trig);
        // Both bounds are fatal, since the next line reads the element before firstPhased.
        ASSERT_LT(firstPhased, raw.size());
        // The last sample without a phase is the one that completed the pull; the later times are
        // counted from it.
        double end = raw[firstPhased - 1].t;
        EXPECT_GE(end - s.timeline().at.endRpm, 0.6);
        // end_rpm is first seen up to one epoch late, and the run-on is counted from there.
        EXPECT_LT(end - s.timeline().at.endRpm, 0.6 + 2.0 / rate + 0.001);
        // Collects the tags seen, so that a run with only one of the two phases cannot pass.
        std::set<std::string> phases;
        for (size_t i = firstPhased; i < raw.size(); ++i) {
            ASSERT_TRUE(raw[i].has(Sample::kPhase));
            EXPECT_EQ(raw[i].phase, raw[i].t - end < 1.5 ? "transition" : "coast") << raw[i].t - end;
            phases.insert(raw[i].phase);
        }
        EXPECT_EQ(phases, (std::set<std::string>{"transition", "coast"}));
        // The recording ends with the first sample at or past 15 s: the last one reaches the limit
        // and the one before it does not.
        EXPECT_GE(raw.back().t - end, 15);
        EXPECT_LT(raw[raw.size() - 2].t - end, 15);
    }
    // Without a coast-down no sample is tagged, yet the recording still has to run 0.6 s past
    // end_rpm.
    vt::sim::Drive noCoast;
    noCoast.coast = false;
    VehicleSim s({}, noCoast);
    for (const Sample& x : s.capturedRaw()) EXPECT_FALSE(x.has(Sample::kPhase));
    EXPECT_GE(s.capturedRaw().back().t, s.timeline().at.endRpm + 0.6);
}

TEST(SimulateCommand, WritesAReadableRunRecord) {
    vt::test::TempDir dir;
    std::string file = (dir.path() / "run.json").string();
    auto r = runCli("simulate", {"--mass", "1600", "--rate", "20", "--torque", "turbo", "--seed", "5", "--noise",
                                 "0.03", "--out", file});
    ASSERT_EQ(r.status, 0) << r.out;
    auto text = vt::readFile(file);
    ASSERT_TRUE(text);
    Json run = parsed(*text);
    EXPECT_EQ(vt::num(run["profile"], "mass"), 1600);
    ASSERT_TRUE(run["raw"].is_array());
    // At 20 Hz, 300 samples are 15 s, the length of the default coast-down alone.
    ASSERT_GT(run["raw"].size(), 300u);
    EXPECT_EQ(vt::str(run["raw"][0], "source"), "UBX");
    // Same seed, same bytes, on standard output this time.
    auto again = runCli("simulate", {"--mass", "1600", "--rate", "20", "--torque", "turbo", "--seed", "5", "--noise",
                                     "0.03"});
    ASSERT_EQ(again.status, 0);
    // Compares bytes, so a time stamp or any other value that changes between calls must stay out
    // of the record.
    EXPECT_EQ(again.out, *text);
    // The stored form is the one writer's: compact, keys in byte order.
    auto canonical = vt::toJson(run);
    ASSERT_TRUE(canonical);
    // Parsing and writing again must reproduce the file; the command adds just the final line
    // break.
    EXPECT_EQ(*canonical + "\n", *text);

    auto off = runCli("simulate", {"--coast", "off"});
    ASSERT_EQ(off.status, 0);
    EXPECT_EQ(off.out.find("\"phase\""), std::string::npos);
    EXPECT_FALSE(vt::isTrue(parsed(off.out)["profile"], "coast"));
}

TEST(SimulateCommand, RefusesBadOptions) {
    // Covers values out of range, text that is no number, an option without its value and an
    // unknown option. "nan" matters because its comparisons are all false and can slip through a
    // range check, and "10Hz" because a prefix parser would read it as 10.
    const vt::cli::Args cases[] = {
        {"--mass", "200"},   {"--mass", "abc"},     {"--mass", "nan"},      {"--rate", "4"},
        {"--rate", "30"},    {"--noise", "-1"},     {"--torque", "diesel"}, {"--coast", "yes"},
        {"--seed", "-3"},    {"--mass"},            {"--frobnicate", "1"},  {"--rate", "10Hz"},
    };
    for (const auto& args : cases) {
        auto r = runCli("simulate", args);
        EXPECT_EQ(r.status, 1) << args[0];
        Json j = parsed(r.out);
        EXPECT_TRUE(j.contains("error")) << r.out;
    }
}

TEST(TimingCommand, ReplaysASimulatedRun) {
    vt::test::TempDir dir;
    std::string file = (dir.path() / "run.json").string();
    ASSERT_EQ(runCli("simulate", {"--out", file}).status, 0);
    auto r = runCli("timing", {file});
    ASSERT_EQ(r.status, 0) << r.out;
    Json j = parsed(r.out);
    EXPECT_EQ(j["launch"], false);
    EXPECT_EQ(j["note"], "Zakończono analizę próbek");
    ASSERT_EQ(j["results"].size(), 6u);
    VehicleSim sim;
    // Slot 1 holds the time from 60 to 100 km/h. Dereferencing relies on the default drive
    // reaching both speeds.
    double expected = *sim.timeSpeedReaches(100 / 3.6) - *sim.timeSpeedReaches(60 / 3.6);
    // Even at the top rate of 25 Hz samples are 40 ms apart, so 10 ms is met only by interpolating
    // between them.
    EXPECT_NEAR(vt::num(j["results"][1]), expected, 0.01);
    EXPECT_EQ(vt::num(j["results"][0]), 0);
}

// One impossible sample (1e308 m/s) would stand in the interval it meets:
// it is left out and counted, and the times are those of the run without it.
TEST(TimingCommand, ASampleNoCarCanGiveIsLeftOutAndCounted) {
    vt::test::TempDir dir;
    std::string file = (dir.path() / "run.json").string();
    ASSERT_EQ(runCli("simulate", {"--out", file}).status, 0);
    auto plain = parsed(runCli("timing", {file}).out);
    EXPECT_EQ(plain["dropped"], 0);
    Json run = parsed(vt::test::readFile(file));
    Json& raw = run["raw"];
    // In the middle of 80-120 km/h: the first sample past 100 km/h.
    std::size_t i = 0;
    while (i < raw.size() && vt::num(raw[i], "v") * 3.6 < 100) ++i;
    // Makes sure a sample follows the chosen one; after the insertion it sits at i + 2 and is read
    // for the midpoint.
    ASSERT_LT(i + 1, raw.size());
    raw.insert(raw.begin() + static_cast<std::ptrdiff_t>(i) + 1, raw[i]);
    // Halfway between its neighbours, so times still rise and only the speed can make the sample
    // unacceptable.
    raw[i + 1]["t"] = (vt::num(raw[i], "t") + vt::num(raw[i + 2], "t")) / 2;
    // Finite and therefore valid JSON, but multiplied by 3.6 it overflows a double to infinity.
    raw[i + 1]["v"] = 1e308;
    vt::test::writeFile(file, *vt::toJson(run, 1));
    auto r = runCli("timing", {file});
    ASSERT_EQ(r.status, 0) << r.out;
    Json j = parsed(r.out);
    EXPECT_EQ(j["dropped"], 1);
    EXPECT_EQ(j["results"], plain["results"]);
    // Guards the comparison above, which two runs without any measured time would also pass.
    EXPECT_GT(vt::num(j["results"][2]), 0);
}

TEST(TimingCommand, BadFilesGiveAPolishErrorNeverNaN) {
    vt::test::TempDir dir;
    // Each case is a file's content with the expected exit status. A missing or unusable list, or
    // a single sample, is an error, while a list holding entries of the wrong type, repeated times
    // or times running backwards still gives status 0.
    struct Case {
        const char* name;
        const char* content;
        int status;
        const char* error;  // nullptr: any error text
    } cases[] = {
        {"no-raw.json", "{\"profile\":{}}", 1, "Brak próbek GPS"},
        {"raw-not-list.json", "{\"raw\":{\"t\":1}}", 1, "Brak próbek GPS"},
        {"one.json", "{\"raw\":[{\"t\":1,\"v\":0,\"valid\":true}]}", 1, "Brak próbek GPS"},
        {"not-json.json", "{\"raw\":[", 1, nullptr},
        {"generic.json", "{\"raw\":[1,\"x\",null,[2],{\"t\":\"1\",\"v\":\"2\"}]}", 0, nullptr},
        {"strings.json",
         "{\"raw\":[{\"t\":1,\"v\":\"5\",\"valid\":true},{\"t\":1.1,\"v\":1e308,\"valid\":true},"
         "{\"t\":1.2,\"v\":1e308,\"valid\":true},{\"t\":1.2,\"v\":3,\"valid\":true},{\"t\":1.0,\"v\":4,\"valid\":true}]}",
         0, nullptr},
    };
    for (const Case& c : cases) {
        auto p = dir.path() / c.name;
        vt::test::writeFile(p, c.content);
        auto r = runCli("timing", {p.string()});
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.out;
        Json j = parsed(r.out);
        if (c.status != 0) {
            ASSERT_TRUE(j.contains("error")) << c.name;
            if (c.error) {
                EXPECT_EQ(j["error"], c.error) << c.name;
            }
        } else {
            ASSERT_EQ(j["results"].size(), 6u) << c.name;
            // JSON has no NaN, so is_number is asked first: a null written in its place would fail
            // here.
            for (const Json& x : j["results"]) EXPECT_TRUE(x.is_number() && std::isfinite(vt::num(x))) << c.name;
        }
    }
    EXPECT_EQ(runCli("timing", {(dir.path() / "missing.json").string()}).status, 1);
    EXPECT_EQ(runCli("timing", {}).status, 1);
}

TEST(VehicleSim, TheAnalysisRecoversTheTrueEngine) {
    vt::sim::Car car;
    car.grade = 1.5;
    car.wind = 2;
    car.temp = 25;
    car.pressure = 990;
    car.torque = vt::sim::Torque::Turbo;
    vt::sim::Drive drive;
    drive.rateHz = 25;
    VehicleSim sim(car, drive);
    Json profile = sim.profile();
    // Settles first that both sides use the same road load, so that a deviation in the curve below
    // points to the fitting and not to the model.
    for (double v : {0.0, 10.0, 25.0, 40.0}) EXPECT_NEAR(vt::roadForce(profile, v), sim.trueRoadForceN(v), 1e-9) << v;

    auto result = vt::asRecord(vt::analyze(sim.capturedRaw(), profile, true));
    ASSERT_TRUE(result) << result.error().message;
    const Json& curve = (*result)["curve"];
    ASSERT_GT(curve.size(), 20u);
    // The simulated engine is the truth the curve is judged against: noise
    // free, the fits and the filter leave well under a percent (most at the
    // turbo's boost knee, where the torque bends hardest).
    double truePeak = 0;
    for (const Json& p : curve) {
        double r = vt::num(p, "rpm");
        // The peak is taken over the engine speeds present in the curve, so it is not measured
        // against a power outside the recorded range.
        truePeak = std::max(truePeak, sim.truePowerKM(r));
        EXPECT_NEAR(vt::num(p, "hp") / sim.truePowerKM(r), 1, 0.01) << r;
        EXPECT_NEAR(vt::num(p, "nm") / sim.trueTorqueNm(r), 1, 0.01) << r;
    }
    EXPECT_NEAR(vt::num(*result, "peak_hp") / truePeak, 1, 0.005);
}

// capturedRaw stands in for a capture in tests that have no receiver; it has
// to be what the real state machine stores from the same stream.
TEST(VehicleSim, CapturedRawIsWhatTheCaptureStores) {
    // Both endings are run at each rate, as the coast setting decides whether phases are stored;
    // with eight seconds of idling the history holds 40, 80 or 200 samples.
    for (bool coast : {true, false}) {
        for (double rate : {5.0, 10.0, 25.0}) {
            vt::sim::Drive d;
            d.rateHz = rate;
            d.coast = coast;
            d.idleSeconds = 8;
            vt::sim::Gnss g;
            g.noiseSigma = 0.03;
            g.seed = 11;
            VehicleSim sim({}, d, g);
            vt::Samples stored;
            vt::CaptureHooks hooks;
            // The calculation stub fails on each call, and the capture is still expected to reach
            // done and save.
            hooks.calculate = [](const vt::Samples&, const vt::ProfileValues&, bool) -> vt::Result<vt::Curve> { return vt::fail("-"); };
            hooks.applyRunWeather = [](Json&, const vt::Samples&) {};
            hooks.analyze = [](const vt::Samples&, const Json&, bool) -> vt::Result<vt::RunResult> {
                return vt::RunResult{Json{{"curve", Json::array()}}, {}};
            };
            // Keeps the samples handed over for storage. It holds stored by reference, which works
            // because stored is declared before the capture and outlives it.
            hooks.save = [&](const Json&, const vt::Samples& raw, const Json&, const std::string&,
                             bool) -> vt::Result<std::int64_t> {
                stored = raw;
                return 1;
            };
            vt::ManualClock clock;
            vt::gps capture(hooks, clock.fn());
            // Set by hand, as no receiver is there to bring the link up.
            capture.link = "online";
            ASSERT_TRUE(capture.arm(sim.profile(), "sim"));
            for (const Sample& s : sim.samples()) {
                // Moves the clock by one epoch before each sample, keeping it in step with the
                // stream. The rates used divide 1000 evenly into 200, 100 and 40 ms; 15 Hz would
                // be cut to 66 and drift.
                clock.advance(std::chrono::milliseconds(static_cast<int>(1000 / rate)));
                capture.sample(s);
            }
            ASSERT_EQ(capture.capture, vt::CaptureState::done) << capture.message;
            vt::Samples expected = sim.capturedRaw();
            // Equal lengths come first, as the loop indexes both lists. The samples are then
            // compared as JSON, which also shows a field that is set on one side only.
            ASSERT_EQ(stored.size(), expected.size()) << rate << " coast " << coast;
            for (size_t i = 0; i < stored.size(); ++i)
                ASSERT_EQ(vt::sampleToJson(stored[i]), vt::sampleToJson(expected[i])) << i;
        }
    }
}
