// The interval a run reports against the simulator's truth: over a few
// hundred pulls of cars whose true mass, grade, air, wind and road load are
// drawn at random, and whose typed values miss them by errors of the size
// the input table states, the 95 % interval must hold the true peak about
// 95 % of the time: not much less (it would be a claim), not much more (it
// would be too wide to tell a good run from a poor one).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "model/profile.h"
#include "rava/analyze.h"
#include "rava/grade_revision.h"
#include "rava/uncertainty.h"
#include "vehsim/sim_random.h"
#include "vehsim/vehicle_sim.h"

namespace vt {
namespace {

struct TruePeaks {
    double hp = 0, nm = 0;
};

// Over the RPM span the final curve covers: nothing beyond it is reported.
TruePeaks truePeaks(const sim::VehicleSim& sim, const Json& result) {
    const Json& curve = result["curve"];
    double lo = num(curve.front(), "rpm"), hi = num(curve.back(), "rpm");
    TruePeaks t;
    for (double r = lo; r <= hi; r += 1) {
        t.hp = std::max(t.hp, sim.truePowerKM(r));
        t.nm = std::max(t.nm, sim.trueTorqueNm(r));
    }
    return t;
}

double uniform(sim::Random& rng, double lo, double hi) { return lo + (hi - lo) * rng.uniform(); }
// An error whose 95 % bound is `bound`, as the table means it.
double miss(sim::Random& rng, double bound) { return rng.gauss() * bound / kCoverageFactor; }

struct Pull {
    sim::Car car;
    sim::Drive drive;
    sim::Gnss gnss;
    Json typed;  // what the driver armed with
};

// One car, one drive, one receiver, and the profile typed for it.
Pull drawPull(sim::Random& rng) {
    Pull p;
    sim::Car& c = p.car;
    const InputWorth& w = kInputWorth;
    c.mass = uniform(rng, 900, 2400);
    c.cda = uniform(rng, 0.5, 1.1);
    c.crr = uniform(rng, 0.008, 0.016);
    c.rot = 3;
    c.torque = static_cast<sim::Torque>(std::min(2, static_cast<int>(rng.uniform() * 3)));
    c.torqueScale = uniform(rng, 0.8, 2.2);
    c.gearSpeed = uniform(rng, 70, 110);

    const bool weighed = rng.uniform() < 0.3;
    const double typedGrade = uniform(rng, -2, 2);
    const double typedCda = c.cda, typedCrr = c.crr;
    c.cda *= 1 + miss(rng, w.loadModel / 100);
    c.crr *= 1 + miss(rng, w.loadModel / 100);
    const double typedEff = uniform(rng, 82, 93);
    c.eff = std::min(99.0, typedEff + miss(rng, w.effTyped));
    const double typedMass = c.mass * (1 + miss(rng, (weighed ? w.massWeighed : w.massTyped) / 100));
    c.grade = typedGrade + miss(rng, w.gradeTyped);

    const double pick = rng.uniform();
    const char* source = pick < 0.4 ? "Ręczne" : pick < 0.7 ? "MET Norway" : "Model offline";
    const InputWorth::Air air = pick < 0.4 ? w.typed : pick < 0.7 ? w.fetched : w.unknown;
    double typedTemp = 15, typedPressure = 1013, typedWind = 0;
    if (pick < 0.7) {
        typedTemp = uniform(rng, -5, 32);
        typedPressure = uniform(rng, 960, 1035);
        typedWind = uniform(rng, -4, 4);
    }
    c.temp = typedTemp + miss(rng, air.temp);
    c.pressure = typedPressure + miss(rng, air.pressure);
    c.wind = typedWind + miss(rng, air.wind);

    sim::Drive& d = p.drive;
    d.rateHz = std::floor(uniform(rng, 10, 26));
    d.coast = rng.uniform() < 0.5;
    d.startRpm = 1800;
    d.endRpm = uniform(rng, 4000, 5200);
    d.pullToRpm = d.endRpm + 300;

    p.gnss.seed = rng.next();
    p.gnss.noiseSigma = uniform(rng, 0.02, 0.2);
    p.gnss.sacc = p.gnss.noiseSigma;

    sim::VehicleSim probe(c, d, {});
    Json& t = p.typed = probe.profile();
    t["mass"] = typedMass;
    t["cda"] = typedCda;
    t["crr"] = typedCrr;
    t["eff"] = typedEff;
    t["grade"] = typedGrade;
    t["temp"] = typedTemp;
    t["pressure"] = typedPressure;
    t["wind"] = typedWind;
    t["weather_source"] = source;
    if (std::string(source) == "MET Norway") {
        t["pressure_source"] = "GNSS";
        t["weather_heading_ok"] = true;
    }
    if (weighed) {
        t["mass_weighed"] = true;
        t["mass_weighed_value"] = typedMass;
        t["mass_source"] = "Ważona (deklaracja użytkownika)";
    }
    return p;
}

double halfWidthShare(const Json& iv, double centre) { return (num(iv[1]) - num(iv[0])) / 2 / centre; }

TEST(Uncertainty, NinetyFivePercentIntervalsHoldTheTruth) {
    sim::Random rng(20270103);
    int analysed = 0, refused = 0, hpIn = 0, nmIn = 0;
    std::vector<double> hpWidth, nmWidth;
    int coasted = 0;
    while (analysed < 240) {
        ASSERT_LT(analysed + refused, 600) << "too many pulls refused by the analysis";
        Pull p = drawPull(rng);
        sim::VehicleSim sim(p.car, p.drive, p.gnss);
        auto prof = profile(p.typed);
        ASSERT_TRUE(prof) << prof.error().message;
        // Refusing a pull below 15 Hz is the final check's business; the
        // interval is the same computation either way.
        auto r = asRecord(analyze(sim.capturedRaw(), *prof, false));
        if (!r) {
            ++refused;
            continue;
        }
        ++analysed;
        coasted += p.drive.coast;
        const Json& unc = (*r)["uncertainty"];
        ASSERT_TRUE(unc.is_object());
        TruePeaks t = truePeaks(sim, *r);
        const Json &hp = unc["peak_hp"], &nm = unc["peak_nm"];
        ASSERT_TRUE(std::isfinite(num(hp[0])) && num(hp[1]) > num(hp[0]));
        if (t.hp >= num(hp[0]) && t.hp <= num(hp[1])) ++hpIn;
        if (t.nm >= num(nm[0]) && t.nm <= num(nm[1])) ++nmIn;
        hpWidth.push_back(halfWidthShare(hp, num((*r)["peak_hp"])));
        nmWidth.push_back(halfWidthShare(nm, num((*r)["peak_nm"])));
    }
    std::sort(hpWidth.begin(), hpWidth.end());
    std::sort(nmWidth.begin(), nmWidth.end());
    const double hpCover = 100.0 * hpIn / analysed, nmCover = 100.0 * nmIn / analysed;
    std::printf("[ figures  ] %d pulls (%d with a coast-down; %d refused by the analysis): peak power inside "
                "%.1f %%, torque %.1f %%; median half-width %.2f %% / %.2f %%\n",
                analysed, coasted, refused, hpCover, nmCover, 100 * hpWidth[hpWidth.size() / 2],
                100 * nmWidth[nmWidth.size() / 2]);
    EXPECT_GE(hpCover, 92);
    EXPECT_LE(hpCover, 98);
    EXPECT_GE(nmCover, 92);
    EXPECT_LE(nmCover, 98);
}

// Weighed, the air typed as it was, no wind, a coast-down, low speed noise
// and the grade the receiver measured: what a careful user gets. The
// receiver's speed error is white here; one that wanders over tenths of a
// second (as a u-blox's does) moves each 1.2 s coast-down window's slope
// together, and the coast-down's load, point by point, is then the limit.
struct Clean {
    std::unique_ptr<sim::VehicleSim> sim;
    Json result;
};

Clean cleanPull(const sim::Gnss& gnss) {
    sim::Car car;
    car.grade = 1.5;
    car.temp = 22;
    car.pressure = 1002;
    sim::Drive drive;
    drive.rateHz = 25;
    Clean out{std::make_unique<sim::VehicleSim>(car, drive, gnss), Json::object()};
    const sim::VehicleSim& sim = *out.sim;
    Json typed = sim.profile();
    typed["grade"] = 0;
    typed["weather_source"] = "Ręczne";
    typed["pressure_source"] = "lokalne";
    typed["mass_weighed"] = true;
    typed["mass_weighed_value"] = car.mass;
    auto prof = profile(typed);
    EXPECT_TRUE(prof);
    const Samples raw = sim.capturedRaw();
    EXPECT_TRUE(applyMeasuredGrade(*prof, raw));
    auto r = asRecord(analyze(raw, *prof, true));
    EXPECT_TRUE(r) << r.error().message;
    if (r) out.result = std::move(*r);
    return out;
}

TEST(Uncertainty, CleanPullIsNarrow) {
    sim::Gnss gnss = sim::ubloxAt25Hz(7);
    const Json w = cleanPull(gnss).result;
    ASSERT_TRUE(w.contains("uncertainty"));
    std::printf("[ figures  ] clean pull, u-blox-like wandering speed error: wheel power ±%.2f %%\n",
                100 * halfWidthShare(w["uncertainty"]["wheel_hp"], num(w["wheel_hp"])));

    gnss.speedWander = {};
    gnss.noiseSigma = 0.02;
    const Clean clean = cleanPull(gnss);
    const sim::VehicleSim& sim = *clean.sim;
    const sim::Car& car = sim.car();
    const Json* r = &clean.result;
    ASSERT_TRUE(r->contains("uncertainty"));
    const Json& unc = (*r)["uncertainty"];
    TruePeaks t = truePeaks(sim, *r);
    const double wheel = halfWidthShare(unc["wheel_hp"], num((*r)["wheel_hp"]));
    const double engine = halfWidthShare(unc["peak_hp"], num((*r)["peak_hp"]));
    std::printf("[ figures  ] clean pull: wheel power ±%.2f %%, engine power ±%.2f %% (efficiency ±%g points "
                "alone: ±%.2f %%), torque ±%.2f %%\n",
                100 * wheel, 100 * engine, kInputWorth.effTyped, 100 * kInputWorth.effTyped / car.eff,
                100 * halfWidthShare(unc["peak_nm"], num((*r)["peak_nm"])));
    EXPECT_LT(wheel, 0.03);
    // The engine's figure cannot be known better than the efficiency it is
    // divided by; what the measurement adds stays below 3 % beside it.
    const double effShare = kInputWorth.effTyped / car.eff;
    EXPECT_LT(std::sqrt(std::max(0.0, engine * engine - effShare * effShare)), 0.03);
    EXPECT_GE(t.hp, num(unc["peak_hp"][0]));
    EXPECT_LE(t.hp, num(unc["peak_hp"][1]));
    // The sources come largest first and add up to the half-width.
    double sum = 0, last = 1e300;
    for (const Json& s : unc["sources"]) {
        EXPECT_LE(num(s, "hp"), last);
        last = num(s, "hp");
        sum += num(s, "hp");
    }
    EXPECT_NEAR(sum, (num(unc["peak_hp"][1]) - num(unc["peak_hp"][0])) / 2, 0.05);
    // Every grid point carries its band around its own values.
    for (const Json& p : (*r)["curve"]) {
        EXPECT_LT(num(p, "hp_lo"), num(p, "hp"));
        EXPECT_GT(num(p, "hp_hi"), num(p, "hp"));
        EXPECT_LT(num(p, "nm_lo"), num(p, "nm"));
        EXPECT_GT(num(p, "nm_hi"), num(p, "nm"));
    }
}

TEST(Uncertainty, WhatEachInputIsWorthFollowsItsSource) {
    sim::Drive drive;
    drive.rateHz = 25;
    drive.coast = false;  // the model's inputs, not the coast-down, carry the load
    sim::VehicleSim sim({}, drive, sim::ubloxAt25Hz(3));
    const Samples raw = sim.capturedRaw();
    auto share = [&](const Json& changes, const char* source) {
        Json typed = sim.profile();
        for (auto& [k, v] : changes.items()) typed[k] = v;
        auto prof = profile(typed);
        EXPECT_TRUE(prof);
        auto r = asRecord(analyze(raw, *prof, true));
        EXPECT_TRUE(r);
        for (const Json& s : (*r)["uncertainty"]["sources"])
            if (str(s, "source") == source) return num(s, "hp");
        return 0.0;
    };
    // Weighing takes most of the mass's share away.
    EXPECT_LT(share({{"mass_weighed", true}}, "Masa"), 0.5 * share(Json::object(), "Masa"));
    // Air typed is known better than fetched, fetched better than nothing.
    double typed = share({{"weather_source", "Ręczne"}}, "Powietrze");
    double fetched = share({{"weather_source", "MET Norway"}, {"pressure_source", "GNSS"},
                            {"weather_heading_ok", true}}, "Powietrze");
    double unknown = share({{"weather_source", "Model offline"}}, "Powietrze");
    EXPECT_GT(typed, 0);
    EXPECT_LT(fetched, typed);
    EXPECT_LT(typed, unknown);
    // A fetched wind that could not be resolved along the course is worth
    // no more than the station's wind speed says.
    EXPECT_GT(share({{"weather_source", "MET Norway"}, {"weather_speed", 8}}, "Wiatr"),
              share({{"weather_source", "MET Norway"}, {"weather_heading_ok", true}}, "Wiatr"));
    // A measured grade brings its own uncertainty.
    EXPECT_LT(share({{"grade_source", "GNSS: prędkość pionowa"}, {"grade_uncertainty", 0.1}}, "Nachylenie"),
              0.3 * share(Json::object(), "Nachylenie"));
}

// Inputs that leave part of the propagation undefined: the interval keeps
// what it can and names what it left out; no NaN, no zero width.
TEST(Uncertainty, UndefinedInputsAreNamedNotHidden) {
    sim::Drive drive;
    drive.rateHz = 25;
    sim::VehicleSim sim({}, drive, sim::ubloxAt25Hz(5));
    auto prof = profile(sim.profile());
    ASSERT_TRUE(prof);
    auto a = analyze(sim.capturedRaw(), *prof, true);
    ASSERT_TRUE(a);
    auto omittedHas = [](const Uncertainty& u, const char* what) {
        for (const std::string& o : u.omitted)
            if (o.starts_with(what)) return true;
        return false;
    };
    auto sane = [](const Uncertainty& u) {
        EXPECT_TRUE(u.present);
        for (const double* iv : {u.peak_hp, u.peak_nm, u.wheel_hp}) {
            EXPECT_TRUE(std::isfinite(iv[0]) && std::isfinite(iv[1]));
            EXPECT_LT(iv[0], iv[1]);
        }
        EXPECT_NO_THROW((void)uncertaintyToJson(u).dump());
    };

    // No samples to judge the noise by and no declared accuracy (a zero sacc).
    const std::vector<const Sample*> none;
    LoadTable empty;
    Uncertainty u = runUncertainty({*prof, ProfileValues::of(*prof), a->before, a->final.grid, empty, a->hz, none});
    sane(u);
    EXPECT_TRUE(omittedHas(u, "Szum prędkości GPS"));
    Samples zeroAcc;
    for (int i = 0; i < 5; ++i) {
        Sample s = sim.samples()[static_cast<size_t>(200 + i)];
        s.sacc = 0;
        zeroAcc.push_back(s);
    }
    std::vector<const Sample*> few;
    for (const Sample& s : zeroAcc) few.push_back(&s);
    EXPECT_TRUE(omittedHas(runUncertainty({*prof, ProfileValues::of(*prof), a->before, a->final.grid, empty, a->hz, few}), "Szum"));

    // A coast-down table whose points share one speed: its fit is singular.
    Json coastProf = *prof;
    coastProf["coast"] = true;
    LoadTable flat(4, LoadPoint{30, 500});
    u = runUncertainty({coastProf, ProfileValues::of(coastProf), a->before, a->final.grid, flat, a->hz, none});
    sane(u);
    EXPECT_TRUE(omittedHas(u, "Opory z wybiegu"));

    // Masses at the form's limits: the ±5 % reaches past them, which the
    // linear propagation does not mind.
    for (double m : {300.0, 6000.0}) {
        Json p = *prof;
        p["mass"] = m;
        u = runUncertainty({p, ProfileValues::of(p), a->before, a->final.grid, empty, a->hz, none});
        sane(u);
        EXPECT_EQ(u.sources.empty() ? "" : u.sources.front().source.substr(0, 0), "");
        bool mass = false;
        for (const UncertaintySource& s : u.sources) mass = mass || (s.source == "Masa" && s.hp > 0);
        EXPECT_TRUE(mass) << m;
    }
}

// The highest point of a noisy curve reads high; the interval of the peak
// allows for it (it lies lower around the reading), the same every time.
// Without a random part there is nothing to allow for.
TEST(Uncertainty, PeakThatReadsHighOnNoiseIsAllowedFor) {
    sim::Car car;
    car.torque = sim::Torque::Turbo;  // a flat top: many chances to read high
    sim::Drive drive;
    drive.rateHz = 20;
    sim::Gnss gnss;
    gnss.noiseSigma = 0.08;
    gnss.seed = 11;
    sim::VehicleSim sim(car, drive, gnss);
    auto prof = profile(sim.profile());
    ASSERT_TRUE(prof);
    auto a = analyze(sim.capturedRaw(), *prof, true);
    ASSERT_TRUE(a) << a.error().message;
    const Uncertainty& u = a->uncertainty;
    const double nm = a->final.peak_nm;
    EXPECT_GT(nm - u.peak_nm[0], u.peak_nm[1] - nm + 0.1);
    auto again = analyze(sim.capturedRaw(), *prof, true);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->uncertainty.peak_nm[0], u.peak_nm[0]);
    EXPECT_EQ(again->uncertainty.peak_hp[1], u.peak_hp[1]);

    const std::vector<const Sample*> none;
    LoadTable empty;
    Uncertainty plain = runUncertainty({*prof, ProfileValues::of(*prof), a->before, a->final.grid, empty, a->hz, none});
    EXPECT_NEAR(nm - plain.peak_nm[0], plain.peak_nm[1] - nm, 0.011);
}

TEST(Uncertainty, GainAgainstTheCombinedInterval) {
    auto result = [](double hp, double hw) {
        return Json{{"peak_hp", hp}, {"uncertainty", {{"peak_hp", {hp - hw, hp + hw}}}}};
    };
    // ±3 and ±4 combine to ±5.
    EXPECT_NEAR(differenceHalfWidth(result(140, 3), result(150, 4), "peak_hp"), 5, 1e-12);
    EXPECT_TRUE(gainWithinUncertainty(result(140, 3), result(144.9, 4), "peak_hp"));
    EXPECT_TRUE(gainWithinUncertainty(result(144.9, 3), result(140, 4), "peak_hp"));  // a loss too
    EXPECT_FALSE(gainWithinUncertainty(result(140, 3), result(145.1, 4), "peak_hp"));
    // Without both intervals nothing is claimed either way.
    EXPECT_FALSE(gainWithinUncertainty(Json{{"peak_hp", 140}}, result(141, 4), "peak_hp"));
    EXPECT_LT(differenceHalfWidth(Json{{"peak_hp", 140}}, result(141, 4), "peak_hp"), 0);
}

TEST(Uncertainty, OlderRunsWithoutItRead) {
    double lo = 0, hi = 0;
    EXPECT_FALSE(storedInterval(Json{{"peak_hp", 100}}, "peak_hp", lo, hi));
    EXPECT_FALSE(storedInterval(Json{{"uncertainty", {{"peak_hp", {100, 100}}}}}, "peak_hp", lo, hi));
    EXPECT_TRUE(storedInterval(Json{{"uncertainty", {{"peak_hp", {98.5, 101.5}}}}}, "peak_hp", lo, hi));
    EXPECT_DOUBLE_EQ(lo, 98.5);
    EXPECT_DOUBLE_EQ(hi, 101.5);
}

}  // namespace
}  // namespace vt
