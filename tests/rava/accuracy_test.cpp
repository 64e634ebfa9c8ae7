// The computation against the vehicle simulator, whose road-load physics is
// the model the computation inverts: the true engine torque and power are
// known at every RPM.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/profile.h"
#include "rava/analyze.h"
#include "rava/road_load.h"
#include "vehsim/vehicle_sim.h"

namespace vt {
namespace {

struct Figures {
    double peakHpErr = 0, peakNmErr = 0, worstPointErr = 0;
};

// Relative errors of a final result against the simulated truth. The true
// peaks are taken over the RPM span the final curve covers: the computation
// reports nothing beyond it.
Figures judge(const sim::VehicleSim& sim, const Json& result) {
    const Json& curve = result["curve"];
    double lo = num(curve.front(), "rpm"), hi = num(curve.back(), "rpm");
    double truePeakHp = 0, truePeakNm = 0;
    for (double r = lo; r <= hi; r += 1) {
        truePeakHp = std::max(truePeakHp, sim.truePowerKM(r));
        truePeakNm = std::max(truePeakNm, sim.trueTorqueNm(r));
    }
    Figures f;
    f.peakHpErr = std::fabs(num(result["peak_hp"]) / truePeakHp - 1);
    f.peakNmErr = std::fabs(num(result["peak_nm"]) / truePeakNm - 1);
    for (const Json& p : curve)
        f.worstPointErr = std::max(f.worstPointErr, std::fabs(num(p, "hp") / sim.truePowerKM(num(p, "rpm")) - 1));
    return f;
}

Result<Json> analyzeSim(const sim::VehicleSim& sim) {
    auto prof = profile(sim.profile());
    if (!prof) return std::unexpected(prof.error());
    return asRecord(analyze(sim.capturedRaw(), *prof, true));
}

void report(const char* what, const Figures& f) {
    std::printf("[ figures  ] %s: peak_hp %.3f %%, peak_nm %.3f %%, worst point hp %.3f %%\n", what,
                100 * f.peakHpErr, 100 * f.peakNmErr, 100 * f.worstPointErr);
}

TEST(Accuracy, CleanPullAt25Hz) {
    sim::Drive drive;
    drive.rateHz = 25;
    sim::VehicleSim sim({}, drive, {});
    auto r = analyzeSim(sim);
    ASSERT_TRUE(r) << r.error().message;
    Figures f = judge(sim, *r);
    report("25 Hz clean", f);
    EXPECT_LT(f.peakHpErr, 0.01);
    EXPECT_LT(f.peakNmErr, 0.01);
    EXPECT_LT(f.worstPointErr, 0.02);
}

TEST(Accuracy, TorqueShapes) {
    for (sim::Torque shape : {sim::Torque::Turbo, sim::Torque::Peaky}) {
        sim::Car car;
        car.torque = shape;
        sim::Drive drive;
        drive.rateHz = 25;
        sim::VehicleSim sim(car, drive, {});
        auto r = analyzeSim(sim);
        ASSERT_TRUE(r) << sim::torqueName(shape) << ": " << r.error().message;
        Figures f = judge(sim, *r);
        report(sim::torqueName(shape), f);
        EXPECT_LT(f.peakHpErr, 0.02) << sim::torqueName(shape);
        EXPECT_LT(f.peakNmErr, 0.02) << sim::torqueName(shape);
    }
}

TEST(Accuracy, SpeedNoise) {
    // Several seeds: one lucky draw proves nothing about a noisy receiver.
    for (std::uint64_t seed : {1, 2, 3, 4, 5}) {
        sim::Drive drive;
        drive.rateHz = 25;
        sim::Gnss gnss;
        gnss.noiseSigma = 0.05;
        gnss.seed = seed;
        sim::VehicleSim sim({}, drive, gnss);
        auto r = analyzeSim(sim);
        ASSERT_TRUE(r) << "seed " << seed << ": " << r.error().message;
        Figures f = judge(sim, *r);
        char what[32];
        std::snprintf(what, sizeof what, "noise 0.05 seed %d", static_cast<int>(seed));
        report(what, f);
        EXPECT_LT(f.peakHpErr, 0.03) << seed;
        EXPECT_LT(f.peakNmErr, 0.03) << seed;
    }
}

TEST(Accuracy, CoastDownMeasuresTheRoadLoad) {
    // A van (high drag, so 15 s of coasting span 10 m/s) pulled through
    // 3000–4000 RPM, declutched just past the range, before the capture's
    // transition ends: the pull lies inside the coasted speeds.
    sim::Car car;
    car.cda = 2.2;
    sim::Drive drive;
    drive.rateHz = 25;
    drive.startRpm = 3000;
    drive.endRpm = 4000;
    drive.pullFromRpm = 2700;
    drive.pullToRpm = 4150;
    sim::VehicleSim sim(car, drive, {});
    auto prof = profile(sim.profile());
    ASSERT_TRUE(prof) << prof.error().message;
    Samples raw = sim.capturedRaw(), coast;
    for (const Sample& s : raw)
        if (s.phase == "coast") coast.push_back(s);
    LoadTable table = coastLoad(coast, *prof);
    ASSERT_FALSE(table.empty());
    double worst = 0;
    for (const LoadPoint& p : table) worst = std::max(worst, std::fabs(p.f / sim.trueRoadForceN(p.v) - 1));
    std::printf("[ figures  ] coast-down: %zu points %.1f–%.1f m/s, worst force error %.3f %%\n", table.size(),
                table.front().v, table.back().v, 100 * worst);
    EXPECT_LT(worst, 0.05);

    auto r = asRecord(analyze(raw, *prof, true));
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(num((*r)["coast_coverage"]), 100);
    Figures f = judge(sim, *r);
    report("with coast-down load", f);
    EXPECT_LT(f.peakHpErr, 0.01);
}

}  // namespace
}  // namespace vt
