#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/profile.h"
#include "rava/road_grade.h"
#include "rava/synth.h"
#include "vehsim/gear_log.h"
#include "vehsim/vehicle_sim.h"

namespace {

using vt::GradeMethod;
using vt::Json;
using vt::Sample;
using vt::Samples;
using vt::sim::VehicleSim;

// The grade is in percent. A noisy receiver gets its seed so that a drive can be repeated exactly;
// without noise a default Gnss is used.
VehicleSim drive(double grade, std::uint64_t seed, bool noisy, std::vector<vt::sim::GradePoint> road = {}) {
    vt::sim::Car car;
    car.grade = grade;
    car.road = std::move(road);
    vt::sim::Drive d;
    d.rateHz = 25;
    vt::sim::Gnss g = noisy ? vt::sim::ubloxAt25Hz(seed) : vt::sim::Gnss{};
    g.seed = seed;
    return VehicleSim(car, d, g);
}

// Works on its own copy, so the caller can still measure the untouched samples. With the vertical
// velocity marked absent, measuredGrade has to fall back to the height.
Samples withoutVd(Samples raw) {
    for (Sample& s : raw) s.clear(Sample::kVd);
    return raw;
}

// Asks for error() only when the result failed; a success gives empty text.
std::string errorOf(const vt::Result<vt::GradeEstimate>& r) { return r ? std::string() : r.error().message; }

TEST(MeasuredGrade, VerticalVelocityRecoversConstantGrades) {
    // Every grade from -5 % to +5 % under a u-blox's 25 Hz noise, three
    // receivers each: the estimate lands within 0.3 % of the road.
    for (int g = -5; g <= 5; ++g) {
        for (std::uint64_t seed : {1u, 2u, 3u}) {
            VehicleSim sim = drive(g, seed, true);
            auto e = vt::measuredGrade(sim.capturedRaw(), sim.profile());
            // Stops the test here on failure, because the lines below dereference the estimate.
            ASSERT_TRUE(e) << g << " seed " << seed << ": " << errorOf(e);
            EXPECT_EQ(e->method, GradeMethod::VerticalVelocity);
            EXPECT_NEAR(e->percent, g, 0.3) << "seed " << seed;
            // On a constant slope the simulator's mean over the reported span equals g, so this
            // also checks that from and to lie on the simulated drive.
            EXPECT_NEAR(e->percent, sim.trueMeanGrade(e->from, e->to), 0.3);
            EXPECT_GT(e->uncertainty, 0);
            EXPECT_LT(e->uncertainty, 0.3);
            // 200 samples at 25 Hz are 8 s of driving, so a result drawn from a short stretch
            // fails.
            EXPECT_GT(e->samples, 200u);
            EXPECT_GT(e->metres, 200);
        }
    }
}

TEST(MeasuredGrade, NoiseFreeTraceIsExactToTheQuantisation) {
    // The flat road is included to show that zero is a valid answer and not taken for a missing
    // one.
    for (double g : {-3.3, 0.0, 4.2}) {
        VehicleSim sim = drive(g, 1, false);
        auto e = vt::measuredGrade(sim.capturedRaw(), sim.profile());
        ASSERT_TRUE(e) << errorOf(e);
        EXPECT_NEAR(e->percent, g, 0.01);
        // Only the floor for a bias the receiver cannot report remains.
        EXPECT_LT(e->uncertainty, 0.15);
    }
}

TEST(MeasuredGrade, GradeThatChangesAlongThePull) {
    struct Case {
        const char* name;
        std::vector<vt::sim::GradePoint> road;
    };
    // The second number of each point is the grade in percent. The constant grade passed to drive
    // is 0, so the slopes come from these lists.
    const Case cases[] = {
        {"ramp -2 to +3 %", {{0, -2}, {600, 3}}},
        {"crest 0, +4, -1 %", {{100, 0}, {300, 4}, {550, -1}}},
        {"step down 2 to -3 %", {{250, 2}, {280, -3}}},
    };
    for (const Case& c : cases) {
        for (std::uint64_t seed : {4u, 5u}) {
            VehicleSim sim = drive(0, seed, true, c.road);
            auto e = vt::measuredGrade(sim.capturedRaw(), sim.profile());
            ASSERT_TRUE(e) << c.name << ": " << errorOf(e);
            // The truth is averaged over the span the estimate itself reports. On a changing road
            // another start or end shifts the mean, and a right estimate would look wrong.
            double truth = sim.trueMeanGrade(e->from, e->to);
            EXPECT_NEAR(e->percent, truth, 0.3) << c.name << " seed " << seed;
            // The road really does change under the pull.
            double lo = 1e9, hi = -1e9;
            for (double t = e->from; t <= e->to; t += 0.1) {
                lo = std::min(lo, sim.roadGradeAt(t));
                hi = std::max(hi, sim.roadGradeAt(t));
            }
            // Each road swings by 5 points in all, for example from -2 to +3, so the measured span
            // must cross more than half of that. On a nearly constant stretch the checks above
            // would prove little.
            EXPECT_GT(hi - lo, 2.5) << c.name;
            // A real change of grade is no uncertainty of the mean.
            EXPECT_LT(e->uncertainty, 0.3) << c.name;
        }
    }
}

TEST(MeasuredGrade, HeightAgainstDistanceWithoutVerticalVelocity) {
    // Noise free the height gives the grade nearly as well.
    VehicleSim clean = drive(2.5, 1, false, {});
    auto e = vt::measuredGrade(withoutVd(clean.capturedRaw()), clean.profile());
    ASSERT_TRUE(e) << errorOf(e);
    EXPECT_EQ(e->method, GradeMethod::Height);
    EXPECT_NEAR(e->percent, 2.5, 0.02);

    // Under a receiver's wandering height it is far noisier, and says so: the
    // stated uncertainty covers the error for most receivers, and is several
    // times that of the vertical velocity.
    int covered = 0, total = 0;
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        VehicleSim sim = drive(-1.5, seed, true);
        auto h = vt::measuredGrade(withoutVd(sim.capturedRaw()), sim.profile());
        auto v = vt::measuredGrade(sim.capturedRaw(), sim.profile());
        ASSERT_TRUE(v) << errorOf(v);
        // Both outcomes are allowed for height alone, so a refused seed is left out of the
        // coverage count below.
        if (!h) {
            // Refused only for being too uncertain, never for anything else.
            EXPECT_NE(h.error().message.find("Niepewność nachylenia"), std::string::npos) << h.error().message;
            continue;
        }
        ++total;
        EXPECT_EQ(h->method, GradeMethod::Height);
        // Compared on the same drive and seed, so the difference comes from the method and not
        // from the noise.
        EXPECT_GT(h->uncertainty, 2 * v->uncertainty);
        double err = std::fabs(h->percent - sim.trueMeanGrade(h->from, h->to));
        // Adds 1 when the error is within twice the stated uncertainty, otherwise 0.
        covered += err <= 2 * h->uncertainty;
    }
    // At least 15 of the 20 receivers must give an estimate, or the coverage would rest on too
    // few. The 80 % limit is whole-number division: 15 estimates need 12 covered, 19 need 15.
    ASSERT_GE(total, 15);
    EXPECT_GE(covered, total * 8 / 10) << covered << " of " << total;
}

TEST(MeasuredGrade, AShortRealPullGetsAGradeWhenItsNoiseAllows) {
    // Three seconds in third gear between two shifts, 60 m up a 3 % road:
    // what a real pull on a public road often is.
    using K = vt::sim::StepKind;
    vt::sim::GearCar car;
    car.car.grade = 3;
    car.startKmh = 60;
    const std::vector<vt::sim::Step> script = {{K::Cruise, 2}, {K::Pull, 3, 3, 0}, {K::Cruise, 1}};
    auto pullOf = [](const vt::sim::GearLog& log) {
        Samples raw;
        const auto& k = log.pulls.front();
        for (const Sample& s : log.samples)
            if (s.t - log.start >= k.t0 && s.t - log.start <= k.t1) raw.push_back(s);
        return raw;
    };
    const Json prof = vt::sim::gearProfile(car);
    // From the vertical velocity: given, and right within its uncertainty.
    vt::sim::Gnss g;
    g.vdWander.sigma = 0.05;
    auto vdLog = vt::sim::gearLog(vt::sim::LogFormat::Ubx, 25, script, car, g);
    auto vd = vt::measuredGrade(pullOf(vdLog), prof);
    ASSERT_TRUE(vd) << errorOf(vd);
    EXPECT_EQ(vd->method, GradeMethod::VerticalVelocity);
    EXPECT_LT(vd->seconds, 3.1);
    EXPECT_LE(vd->uncertainty, 1.0);
    EXPECT_NEAR(vd->percent, 3, std::max(0.1, 2 * vd->uncertainty));
    // From the heights alone (an NMEA log's GGA): the uncertainty follows the
    // height's noise and its declared wander over the pull's length, and past
    // 1 % the grade is refused, saying why.
    struct Noise {
        double sigma, vacc;
        bool given;
    };
    double last = 0;
    for (Noise n : {Noise{0.005, 0.3, true}, Noise{0.3, 0.3, true}, Noise{0.3, 3.0, false}}) {
        SCOPED_TRACE(n.sigma + n.vacc);
        vt::sim::Gnss h;
        h.vacc = n.vacc;
        h.altWander.sigma = n.sigma;
        auto log = vt::sim::gearLog(vt::sim::LogFormat::Ubx, 25, script, car, h);
        auto e = vt::measuredGrade(withoutVd(pullOf(log)), prof);
        if (n.given) {
            ASSERT_TRUE(e) << errorOf(e);
            EXPECT_EQ(e->method, GradeMethod::Height);
            EXPECT_GT(e->uncertainty, last);
            EXPECT_LE(e->uncertainty, 1.0);
            EXPECT_NEAR(e->percent, 3, std::max(0.1, 2 * e->uncertainty));
            last = e->uncertainty;
        } else {
            ASSERT_FALSE(e) << e->percent << " ± " << e->uncertainty;
            EXPECT_EQ(e.error().message.rfind("Niepewność nachylenia ±", 0), 0u) << e.error().message;
        }
    }
    // Under two seconds no grade is given at all.
    const std::vector<vt::sim::Step> brief = {{K::Cruise, 2}, {K::Pull, 1.5, 3, 0}, {K::Cruise, 1}};
    auto tiny = vt::measuredGrade(pullOf(vt::sim::gearLog(vt::sim::LogFormat::Ubx, 25, brief, car, g)), prof);
    ASSERT_FALSE(tiny);
    EXPECT_EQ(tiny.error().message.rfind("Za krótki przejazd, by wyznaczyć nachylenie (1.5 s", 0), 0u)
        << tiny.error().message;
}

TEST(MeasuredGrade, OnlyGoodPullSamplesCount) {
    VehicleSim sim = drive(3, 7, true);
    Samples raw = sim.capturedRaw();
    auto base = vt::measuredGrade(raw, sim.profile());
    ASSERT_TRUE(base) << errorOf(base);

    // Wild vertical velocities on samples that fail the quality test, and on
    // the coast-down, change nothing.
    Samples spoiled = raw;
    for (std::size_t i = 0; i < spoiled.size(); ++i) {
        Sample& s = spoiled[i];
        // Coast-down samples carry a phase and pull samples do not. Their satellite count stays as
        // it was, so the phase alone must keep the 40 m/s out.
        if (s.has(Sample::kPhase)) {
            s.vd = 40;
        } else if (i % 9 == 0) {
            // The low satellite count is what makes the sample fail the quality test; without it
            // the -40 m/s would count as a measurement.
            s.sv = 4;
            s.vd = -40;
        }
    }
    auto e = vt::measuredGrade(spoiled, sim.profile());
    ASSERT_TRUE(e) << errorOf(e);
    // Dropping about one pull sample in nine shifts a noisy estimate slightly, hence a tolerance
    // and not equality. The smaller sample count shows that the spoiled ones were left out.
    EXPECT_NEAR(e->percent, base->percent, 0.1);
    EXPECT_LT(e->samples, base->samples);
}

TEST(MeasuredGrade, UntrustworthyDataIsRefusedWithTheReason) {
    VehicleSim sim = drive(2, 3, true);
    const Samples raw = sim.capturedRaw();
    const Json prof = sim.profile();
    // Applies change to a copy, on pull samples above 20 m/s. The counter n runs over those
    // samples alone, so n == 40 is the 41st of them, wherever it stands in the trace.
    auto middle = [&](Samples s, auto change) {
        std::size_t n = 0;
        for (Sample& x : s)
            if (!x.has(Sample::kPhase) && x.v > 20) change(x, n++);
        return s;
    };
    // A window of 300 rpm leaves a pull that is too short to measure.
    Json shortRange = prof;
    shortRange["start_rpm"] = 3000;
    shortRange["end_rpm"] = 3300;
    // Rebuilt field by field so that neither height nor vertical velocity is present. The phase is
    // copied because it tells the coast-down from the pull.
    Samples bare;
    for (const Sample& s : raw) {
        Sample b;
        b.setT(s.t);
        b.setV(s.v);
        b.setValid(true);
        b.setSource("NMEA");
        if (s.has(Sample::kPhase)) b.setPhase(s.phase);
        bare.push_back(b);
    }
    struct Case {
        const char* name;
        Samples raw;
        Json profile;
        std::string starts;
    };
    // The height case lifts every sample from the 62nd on, a lasting step, while the velocity case
    // spoils a single sample. The case with nothing good also has the short range, yet must report
    // too few samples: that check comes before the one for length.
    const Case cases[] = {
        {"no vertical velocity and no height", bare, prof,
         "Brak prędkości pionowej i wysokości GNSS — nachylenia nie można zmierzyć"},
        {"receiver reset: the height jumps", middle(raw, [](Sample& x, std::size_t n) { if (n > 60) x.alt += 35; }), prof,
         "Skok wysokości GNSS o "},
        {"vertical velocity far beyond the speed", middle(raw, [](Sample& x, std::size_t n) { if (n == 40) x.vd = -15; }),
         prof, "Prędkość pionowa -15.0 m/s przy prędkości "},
        {"pull too short for a grade", raw, shortRange, "Za krótki przejazd, by wyznaczyć nachylenie ("},
        {"nothing good", middle(raw, [](Sample& x, std::size_t) { x.valid = false; }), shortRange,
         "Za mało poprawnych próbek przejazdu"},
        {"an invalid profile", raw, Json{{"name", ""}}, "Podaj nazwę auta"},
    };
    for (const Case& c : cases) {
        auto e = vt::measuredGrade(c.raw, c.profile);
        ASSERT_FALSE(e) << c.name << " gave " << e->percent;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. Several messages go on with measured numbers that are not compared.
        EXPECT_EQ(e.error().message.rfind(c.starts, 0), 0u) << c.name << ": " << e.error().message;
    }
    // Height without vertical velocity still works from the same trace; a
    // jump in it is refused there too.
    auto h = vt::measuredGrade(withoutVd(raw), prof);
    // With this noise the height may give an estimate or be refused as too uncertain; another
    // error fails.
    ASSERT_TRUE(h || h.error().message.find("Niepewność") != std::string::npos) << errorOf(h);
    // The step goes down here, so the jump check must work in both directions and on the height
    // path.
    auto jumped = vt::measuredGrade(withoutVd(middle(raw, [](Sample& x, std::size_t n) { if (n > 60) x.alt -= 12; })), prof);
    ASSERT_FALSE(jumped);
    EXPECT_EQ(jumped.error().message.rfind("Skok wysokości GNSS o ", 0), 0u);
}

TEST(MeasuredGrade, RunRecordAndMethodNames) {
    VehicleSim sim = drive(-2, 1, false);
    vt::Run r;
    // The stored result is empty, so the grade has to come from the profile and the samples.
    r.fields = Json{{"id", 1}, {"profile", sim.profile()}, {"result", Json::object()}};
    r.raw = sim.capturedRaw();
    auto e = vt::measuredGrade(r);
    ASSERT_TRUE(e) << errorOf(e);
    EXPECT_NEAR(e->percent, -2, 0.01);
    // The same words end up in a revised profile's grade_source after "GNSS: ", so renaming a
    // method changes stored text too.
    EXPECT_STREQ(vt::gradeMethodName(GradeMethod::VerticalVelocity), "prędkość pionowa");
    EXPECT_STREQ(vt::gradeMethodName(GradeMethod::Height), "wysokość");
}

}  // namespace
