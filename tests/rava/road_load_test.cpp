/*
 * Covers the road load, the force that slows a rolling car, both as a formula and as measured in a
 * coast-down. coastTrace integrates a chosen deceleration into samples, coastLoad turns those into
 * points of speed and force sorted by speed, and measuredLoad reads a force from such a table.
 * blendedLoad joins the two sources, moving from the formula to the table inside the measured
 * range. Since the deceleration and mass are chosen here, the expected forces can be worked out by
 * hand.
 */
#include "rava/road_load.h"

#include <gtest/gtest.h>

#include <cmath>

#include "synth.h"

namespace vt {
namespace {

using test::testProfile;

TEST(RoadForce, AirDensityAtStandardConditions) {
    // 101300 Pa / (287.05 × 288.15 K) = 1.2247 kg/m³.
    EXPECT_NEAR(RoadModel::of(testProfile()).rho, 1.2247, 5e-5);
}

TEST(RoadForce, Table) {
    const double rho = 1013 * 100 / (288.15 * 287.05);
    // About 164.75 N, present at standstill too.
    const double rolling = 9.80665 * 1400 * 0.012;
    // Wind adds to the car's speed before squaring, and the sign of the sum is kept: 20 + 5 gives
    // 25² = 625, while 5 - 10 gives -5 and so a push of about 11.5 N. On a slope the rolling part
    // shrinks with the cosine and the weight adds its sine.
    struct Case {
        const char* name;
        Json extra;
        double v, want;
    } cases[] = {
        {"standing, flat", {}, 0, rolling},
        {"30 m/s", {}, 30, 0.5 * rho * 0.75 * 900 + rolling},
        {"head wind adds to air speed", {{"wind", 5}}, 20, 0.5 * rho * 0.75 * 625 + rolling},
        {"tail wind faster than the car pushes", {{"wind", -10}}, 5, -0.5 * rho * 0.75 * 25 + rolling},
        {"5 % uphill", {{"grade", 5}}, 0, 9.80665 * 1400 * (0.012 * std::cos(std::atan(0.05)) + std::sin(std::atan(0.05)))},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(roadForce(testProfile(c.extra), c.v), c.want, 1e-9) << c.name;
    // The often quoted figure for that slope.
    EXPECT_NEAR(roadForce(testProfile({{"grade", 5}}), 0), 850, 1);
}

// Coast-down at `hz` with deceleration decel(t), integrated finely.
Samples coastTrace(double hz, double v0, double seconds, const std::function<double(double)>& decel) {
    Samples out;
    double v = v0, t = 0;
    const double dt = 1e-4;
    // Counts both ends: 15 s at 10 Hz give 151 samples.
    size_t n = static_cast<size_t>(seconds * hz) + 1;
    for (size_t i = 0; i < n; ++i) {
        double target = static_cast<double>(i) / hz;
        // Adding dt many times gathers rounding error. Stopping within half a step of the target
        // keeps that error from adding or losing a step.
        while (t < target - dt / 2) {
            // Takes the deceleration at the middle of the step, which is exact for a constant or
            // linear one.
            v -= decel(t + dt / 2) * dt;
            t += dt;
        }
        out.push_back(test::goodSample(target, v));
    }
    return test::withPhase(out, "coast");
}

TEST(CoastLoad, SteadyDecelerationGivesOnePointPerSecond) {
    Json prof = testProfile();
    LoadTable t = coastLoad(coastTrace(10, 30, 15, [](double) { return 0.5; }), prof);
    ASSERT_GE(t.size(), 13u);
    ASSERT_LE(t.size(), 14u);
    for (size_t i = 0; i < t.size(); ++i) {
        // 0.5 m/s² × 1400 kg × 1.03 = 721 N, the same in every window because the deceleration is
        // constant.
        EXPECT_NEAR(t[i].f, 0.5 * 1400 * 1.03, 1e-6);
        if (i) {
            EXPECT_NEAR(t[i].v - t[i - 1].v, 0.5, 0.01);  // 1 s apart at 0.5 m/s²
        }
    }
    EXPECT_TRUE(std::is_sorted(t.begin(), t.end(), [](auto& a, auto& b) { return a.v < b.v; }));
}

TEST(CoastLoad, WalkingSpeedIsNeverReached) {
    // 9 → 3 m/s: windows with a mean below 5 m/s are dropped.
    LoadTable t = coastLoad(coastTrace(10, 9, 15, [](double) { return 0.4; }), testProfile());
    // Without this an empty table would pass the loop below unchecked.
    ASSERT_FALSE(t.empty());
    for (const LoadPoint& p : t) EXPECT_GE(p.v, 5);
}

TEST(CoastLoad, UnusableCoastsGiveAnEmptyTable) {
    Json prof = testProfile();
    Samples speedingUp = coastTrace(10, 20, 15, [](double) { return -0.1; });
    // Loses just 0.3 m/s in 15 s, a deceleration under the 0.025 m/s² that counts as coasting.
    Samples nearlySteady = coastTrace(10, 20, 15, [](double) { return 0.02; });
    Samples short3s = coastTrace(10, 30, 3, [](double) { return 0.5; });
    // Ends at 3.8 m/s, so 1.8 m/s of the coast lies above the 5 m/s limit.
    Samples slowSpan = coastTrace(10, 6.8, 15, [](double) { return 0.2; });  // under 2 m/s above 5 m/s
    Samples invalid = coastTrace(10, 30, 15, [](double) { return 0.5; });
    for (Sample& s : invalid) s.setValid(false);
    Samples hoppy = coastTrace(10, 30, 15, [](double) { return 0.5; });
    // Raising every second sample leaves the average slope nearly unchanged, but a straight line
    // then misses the samples by about 0.15 m/s.
    for (size_t i = 0; i < hoppy.size(); i += 2) hoppy[i].v += 0.3;  // residual far above 0.1 m/s
    Samples sparse = coastTrace(2, 30, 15, [](double) { return 0.5; });  // 0.5 s steps count as no steps
    struct Case {
        const char* name;
        Samples s;
    } cases[] = {
        {"empty", {}},        {"speeding up", speedingUp}, {"above −0.025 m/s²", nearlySteady},
        {"3 s only", short3s}, {"under 2 m/s span", slowSpan}, {"invalid fixes", invalid},
        {"noisy", hoppy},     {"2 Hz", sparse},
    };
    for (const Case& c : cases) EXPECT_TRUE(coastLoad(c.s, prof).empty()) << c.name;
}

TEST(CoastLoad, BrakeTouchInsideTheTableIsRemoved) {
    // Mass 3000 kg: 0.2 m/s² is about 618 N; a brake touch adds 0.45 m/s²
    // for 0.6 s inside the window that starts at 3 s and nowhere else.
    Json prof = testProfile({{"mass", 3000}});
    auto decel = [](double from) {
        // Captures from by value, because the returned function is used after the outer call has
        // ended.
        return [from](double t) { return 0.2 + (t > from && t < from + 0.6 ? 0.45 : 0.0); };
    };
    // A touch at -10 s is over before the trace starts, so this is the undisturbed table to
    // compare with.
    LoadTable clean = coastLoad(coastTrace(10, 20, 15, decel(-10)), prof);
    ASSERT_GE(clean.size(), 10u);
    LoadTable middle = coastLoad(coastTrace(10, 20, 15, decel(3.3)), prof);
    // Exactly one window goes. Kept, the same touch reads over 1100 N, as the last case shows, and
    // would break the 100 N band.
    EXPECT_EQ(middle.size(), clean.size() - 1);
    for (const LoadPoint& p : middle) EXPECT_NEAR(p.f, 618, 100) << p.v;
    // The same touch in the first window: no neighbour before it, kept.
    LoadTable first = coastLoad(coastTrace(10, 20, 15, decel(0.3)), prof);
    ASSERT_EQ(first.size(), clean.size());
    EXPECT_GT(first.back().f, 1100);  // the fastest window is the first one driven
}

TEST(MeasuredLoad, HolesAndEnds) {
    // The 3 m/s gap between 22 and 25 is a hole: 24 has no value although it lies inside the
    // table. Between closer points the force is interpolated, so 20.5 gives 305.
    LoadTable t = {{20, 300}, {21, 310}, {22, 320}, {25, 350}, {26, 360}};
    struct Case {
        double v;
        std::optional<double> want;
    } cases[] = {
        {19.9, std::nullopt}, {20, 300}, {20.5, 305},     {21, 310},
        {24, std::nullopt},   {26, 360}, {26.1, std::nullopt}, {NAN, std::nullopt},
    };
    for (const Case& c : cases) {
        auto got = measuredLoad(t, c.v);
        // Must hold before the values are compared, since an empty optional cannot be
        // dereferenced.
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.v;
        if (got) {
            EXPECT_NEAR(*got, *c.want, 1e-9) << c.v;
        }
    }
    // One point is not enough for a load, even at its own speed.
    EXPECT_FALSE(measuredLoad({{20, 300}}, 20));
    // Two windows at the same speed: their mean.
    EXPECT_DOUBLE_EQ(*measuredLoad({{20, 300}, {20, 400}, {22, 500}}, 20), 350);
}

TEST(BlendedLoad, FadesInOverTwoMetresPerSecond) {
    Json prof = testProfile();
    // A constant 1000 N makes the measured side the same at each speed, so the result shows the
    // weight directly.
    LoadTable t = {{20, 1000}, {22, 1000}, {24, 1000}, {26, 1000}};
    // The weight is the distance to the nearer end of the table divided by 2 m/s, at most 1: 25.5
    // is 0.5 from the end and gets 0.25. At the ends it is 0, so the load meets the formula
    // without a step.
    struct Case {
        double v, weight;
    } cases[] = {{20, 0}, {21, 0.5}, {22, 1}, {23, 1}, {25.5, 0.25}, {26, 0}};
    for (const Case& c : cases) {
        double model = roadForce(prof, c.v);
        EXPECT_NEAR(blendedLoad(prof, t, c.v), model + (1000 - model) * c.weight, 1e-9) << c.v;
    }
    EXPECT_DOUBLE_EQ(blendedLoad(prof, t, 30), roadForce(prof, 30));  // outside: the model
}

}  // namespace
}  // namespace vt
