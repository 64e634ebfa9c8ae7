#include "rava/analyze.h"
#include "rava/calculate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

#include "model/profile.h"
#include "rava/median.h"
#include "rava/road_load.h"
#include "synth.h"

namespace vt {
namespace {

using test::goodSample;
using test::pull;
using test::testProfile;

TEST(Median, Table) {
    struct Case {
        std::vector<double> xs;
        double want;
    } cases[] = {
        {{}, 0},
        {{7}, 7},
        {{3, 1, 2}, 2},
        {{4, 1, 3, 2}, 2.5},
        {{0.2, 0.1, 0.1, 0.4, 0.1, 0.3}, 0.15},
        {{5, NAN, 1}, 5},  // NaN ranks last
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(median(c.xs), c.want) << ::testing::PrintToString(c.xs);
}

TEST(Median, LeavesArgumentUnsorted) {
    std::vector<double> xs{3, 1, 2};
    median(xs);
    EXPECT_EQ(xs, (std::vector<double>{3, 1, 2}));
}

TEST(LocalFit, RecoversQuadraticAtCentre) {
    // v = 3 + 2(t-1) + 0.5(t-1)² sampled off-centre: c0 and c1 at x = 1.
    Samples w;
    for (double t : {0.6, 0.8, 1.0, 1.2, 1.4, 1.5})
        w.push_back(goodSample(t, 3 + 2 * (t - 1) + 0.5 * (t - 1) * (t - 1)));
    LocalFit f = localFit(w, 1.0);
    ASSERT_TRUE(f.ok);
    EXPECT_NEAR(f.v, 3, 1e-9);
    EXPECT_NEAR(f.a, 2, 1e-9);
    EXPECT_NEAR(f.rms, 0, 1e-9);
}

TEST(LocalFit, ResidualIsRootMeanSquare) {
    // A zig-zag of ±0.1 around a constant: a quadratic can take out only a
    // little of it, so the residual lies just below the amplitude.
    Samples w;
    for (int i = 0; i < 7; ++i) w.push_back(goodSample(i * 0.1, 10 + (i % 2 ? 0.1 : -0.1)));
    LocalFit f = localFit(w, 0.3);
    ASSERT_TRUE(f.ok);
    EXPECT_GT(f.rms, 0.05);
    EXPECT_LE(f.rms, 0.1 + 1e-12);
}

// The fit solved the plain way in long double, with the residual summed
// point by point: what the one-pass fit must agree with.
LocalFit referenceFit(const Samples& w, double x) {
    long double m[3][4] = {};
    for (const Sample& s : w) {
        long double d = static_cast<long double>(s.t) - x, p[3] = {1, d, d * d};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) m[i][j] += p[i] * p[j];
            m[i][3] += p[i] * s.v;
        }
    }
    for (int i = 0; i < 3; ++i)
        for (int r = 0; r < 3; ++r) {
            if (r == i) continue;
            long double f = m[r][i] / m[i][i];
            for (int c = i; c < 4; ++c) m[r][c] -= f * m[i][c];
        }
    long double c[3] = {m[0][3] / m[0][0], m[1][3] / m[1][1], m[2][3] / m[2][2]}, ss = 0;
    for (const Sample& s : w) {
        long double d = static_cast<long double>(s.t) - x, r = s.v - c[0] - c[1] * d - c[2] * d * d;
        ss += r * r;
    }
    return {true, static_cast<double>(c[0]), static_cast<double>(c[1]),
            static_cast<double>(std::sqrt(ss / static_cast<long double>(w.size())))};
}

TEST(LocalFit, AgreesWithThePlainSolution) {
    // Receiver clocks (iTOW seconds in the hundred thousands), odd and even
    // counts, off-centre and uneven windows, noise from none to far beyond
    // the acceptance limit: speed, acceleration and residual all match.
    struct Case {
        const char* name;
        double t0, hz;
        int n;
        double x, noise;
    } cases[] = {
        {"25 Hz centred, clean", 345600, 25, 25, 345600.48, 0},
        {"25 Hz centred, noisy", 345600, 25, 26, 345600.5, 0.05},
        {"5 Hz, five samples", 12, 5, 5, 12.4, 0.02},
        {"off centre", 1000, 10, 9, 1000.1, 0.2},
        {"heavy noise", 0, 20, 41, 1.0, 1.5},
    };
    unsigned seed = 7;
    auto jitter = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<double>((seed >> 8) & 0xFFFF) / 65535.0 - 0.5;
    };
    for (const Case& c : cases) {
        Samples w;
        for (int i = 0; i < c.n; ++i) {
            double t = c.t0 + i / c.hz, d = t - c.x;
            w.push_back(goodSample(t, 20 + 1.7 * d - 0.3 * d * d + c.noise * 2 * jitter()));
        }
        LocalFit got = localFit(w, c.x), want = referenceFit(w, c.x);
        ASSERT_TRUE(got.ok) << c.name;
        EXPECT_NEAR(got.v, want.v, 1e-9) << c.name;
        EXPECT_NEAR(got.a, want.a, 1e-8) << c.name;
        EXPECT_NEAR(got.rms, want.rms, 1e-9 + 1e-9 * want.rms) << c.name;
        if (c.noise == 0) EXPECT_NEAR(got.rms, 0, 1e-7) << c.name;
        else EXPECT_GT(got.rms, 0.01 * c.noise) << c.name;  // the noise is there to be found
    }
}

TEST(LocalFit, EqualTimesAreSingular) {
    Samples w;
    for (int i = 0; i < 6; ++i) w.push_back(goodSample(2.0, 10 + i));
    EXPECT_FALSE(localFit(w, 2.0).ok);
}

// 25 Hz, 14 → 36 m/s at 2 m/s²: 1680 → 4320 RPM with the default gear.
Samples basePull(double hz = 25) { return pull(hz, 14, 2, 11); }

TEST(Calculate, CleanPullGivesFullCurve) {
    Json prof = testProfile();
    auto r = asRecord(calculate(basePull(), prof, true));
    ASSERT_TRUE(r) << r.error().message;
    const Json& curve = (*r)["curve"];
    ASSERT_GT(curve.size(), 200u);
    EXPECT_EQ(num((*r)["coverage"]), 100);
    EXPECT_EQ(num((*r)["hz"]), 25);
    EXPECT_EQ(str(*r, "source"), "UBX");
    EXPECT_EQ(num((*r)["samples"]), 276);
    EXPECT_EQ((*r)["warnings"], Json::array({"Moc silnika estymowana; sprawność i opory wymagają kalibracji"}));
    // Each point obeys Newton with the model road load, from its own values.
    for (const Json& p : curve) {
        double v = num(p, "kmh") / 3.6;
        EXPECT_NEAR(num(p, "a"), 2, 1e-3);
        double pw = (1.03 * 1400 * 2 + roadForce(prof, v)) * v;
        EXPECT_NEAR(num(p, "wheel_hp"), pw / kWattsPerKM, 0.02);
        EXPECT_NEAR(num(p, "hp"), pw / 0.9 / kWattsPerKM, 0.02);
        EXPECT_NEAR(num(p, "nm"), pw / 0.9 / (2 * std::numbers::pi * num(p, "rpm") / 60), 0.05);
        EXPECT_GE(num(p, "rpm"), 1800);
        EXPECT_LE(num(p, "rpm"), 4200);
    }
    // Power rises with speed here, so the peaks are at the last point.
    EXPECT_EQ(num((*r)["peak_hp"]), num(curve.back(), "hp"));
    EXPECT_EQ(num((*r)["hp_rpm"]), num(curve.back(), "rpm"));
    EXPECT_EQ(num((*r)["wheel_hp"]), num(curve.back(), "wheel_hp"));
}

TEST(Calculate, FirstPointIsHalfAWindowIn) {
    // 16 Hz keeps every time exact: 8 samples are half a 1 s window.
    auto r = asRecord(calculate(pull(16, 14, 2, 11), testProfile({{"start_rpm", 500}, {"end_rpm", 12000}}), false));
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(num((*r)["curve"][0], "t"), 0.5);
    EXPECT_EQ(num((*r)["curve"].back(), "t"), 10.5);
}

TEST(Calculate, PointCountThreshold) {
    // At 16 Hz with a 1 s window the first and last 8 samples give no point,
    // so n samples give n − 16 points.
    Json prof = testProfile({{"start_rpm", 500}, {"end_rpm", 12000}});
    auto seven = asRecord(calculate(pull(16, 20, 2, 22 / 16.0), prof, false));
    ASSERT_FALSE(seven);
    EXPECT_EQ(seven.error().message, "Brak poprawnego przyspieszenia w zakresie RPM");
    auto eight = asRecord(calculate(pull(16, 20, 2, 23 / 16.0), prof, false));
    ASSERT_TRUE(eight) << eight.error().message;
    EXPECT_EQ((*eight)["curve"].size(), 8u);
}

TEST(Calculate, Refusals) {
    Json prof = testProfile();
    Samples invalid = basePull();
    for (Sample& s : invalid) s.setValid(false);
    Samples sameTime = basePull();
    for (Sample& s : sameTime) s.setT(5);
    Samples eleven = basePull();
    eleven.resize(11);
    Samples slow = pull(4, 14, 2, 11);
    Samples mixed = basePull();
    for (size_t i = 100; i < mixed.size(); ++i) mixed[i].setSource("DEMO");
    Samples decel = pull(25, 36, -2, 11);
    Samples tooHard = pull(25, 5, 16, 2.5);  // beyond 15 m/s²

    struct Case {
        const char* name;
        Samples samples;
        const char* want;
    } cases[] = {
        {"eleven good samples", eleven, "Za mało próbek"},
        {"no good pair", invalid, "Brak czasu GPS"},
        {"no time step", sameTime, "Brak czasu GPS"},
        {"short segments", [] {
             Samples s;
             // Pairs 0.05 s apart with 1 s holes: the gap limit is 0.125 s.
             for (int i = 0; i < 30; ++i) s.push_back(goodSample(i / 2 + (i % 2) * 0.05, 20));
             return s;
         }(), "Brak ciągłego sygnału GPS"},
        {"source changes", mixed, "Zmiana źródła GPS"},
        {"4 Hz", slow, "GPS poniżej 5 Hz"},
        {"decelerating", decel, "Brak poprawnego przyspieszenia w zakresie RPM"},
        {"over 15 m/s²", tooHard, "Brak poprawnego przyspieszenia w zakresie RPM"},
    };
    for (const Case& c : cases) {
        auto r = asRecord(calculate(c.samples, prof, false));
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error().message, c.want) << c.name;
    }
}

TEST(Calculate, AccelerationLimitIsInclusiveBelowFifteen) {
    // 14.99 m/s² from 5 m/s stays inside the RPM range for about 2 s.
    Json prof = testProfile({{"start_rpm", 500}, {"end_rpm", 5000}});
    auto r = asRecord(calculate(pull(25, 5, 14.99, 2.5), prof, false));
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_NEAR(num((*r)["curve"][0], "a"), 14.99, 1e-3);
}

TEST(Calculate, PointExactlyAtStartRpmIsKept) {
    Samples s = pull(16, 14, 2, 11);
    Json prof = testProfile();
    // The fitted speed of the sample 2 s in, turned into the range's start.
    size_t k = 32;
    Samples window(s.begin() + 24, s.begin() + 41);
    LocalFit f = localFit(window, s[k].t);
    ASSERT_TRUE(f.ok);
    prof["start_rpm"] = rpm(prof, f.v);
    auto r = asRecord(calculate(s, prof, false));
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(num((*r)["curve"][0], "t"), 2.0);
    EXPECT_EQ(num((*r)["curve"][0], "rpm"), round(1, rpm(prof, f.v)));
}

TEST(Calculate, GapLimitAtTenHz) {
    Json prof = testProfile();
    auto without = [](Samples s, double from, double to) {
        std::erase_if(s, [&](const Sample& x) { return x.t > from - 1e-9 && x.t < to + 1e-9; });
        return s;
    };
    // One missing epoch (0.2 s) stays one stretch: full coverage, and a
    // point at every sample but the missing one.
    auto one = asRecord(calculate(without(basePull(10), 5.0, 5.0), prof, false));
    ASSERT_TRUE(one) << one.error().message;
    EXPECT_EQ(num((*one)["coverage"]), 100);
    std::set<int> tenths;
    for (const Json& p : (*one)["curve"]) tenths.insert(static_cast<int>(std::lround(num(p, "t") * 10)));
    for (int k = 5; k <= 105; ++k) EXPECT_EQ(tenths.count(k), k == 50 ? 0u : 1u) << k;
    // Two missing (0.3 s) split it; the later, longer half alone is evaluated.
    auto two = asRecord(calculate(without(basePull(10), 5.0, 5.1), prof, false));
    ASSERT_TRUE(two) << two.error().message;
    EXPECT_LT(num((*two)["coverage"]), 60);
    EXPECT_GT(num((*two)["curve"][0], "rpm"), 120 * (14 + 2 * 5.2));
}

TEST(Calculate, GapLimitBounds) {
    // 25 Hz: 2.5 × 0.04 s is below the 0.12 s floor, so a 0.11 s step keeps
    // the stretch whole and three missing epochs (0.16 s) split it.
    Json prof = testProfile();
    Samples two = basePull(), three = basePull();
    two.erase(two.begin() + 140);
    for (size_t i = 140; i < two.size(); ++i) two[i].setT(two[i].t + 0.03);
    three.erase(three.begin() + 140, three.begin() + 143);
    auto whole = asRecord(calculate(two, prof, false));
    ASSERT_TRUE(whole) << whole.error().message;
    EXPECT_EQ(num((*whole)["coverage"]), 100);
    auto split = asRecord(calculate(three, prof, false));
    ASSERT_TRUE(split) << split.error().message;
    EXPECT_LT(num((*split)["coverage"]), 60);

    // Mostly 1 Hz: the limit is capped at 0.56 s, so the 1 Hz samples stay
    // apart and the short 25 Hz burst is the stretch (too short for a point);
    // without the cap they would form a 1 Hz stretch.
    Samples mixed = pull(1, 14, 2, 39);
    Samples burst = pull(25, 40, 2, 0.8, 100);
    mixed.insert(mixed.end(), burst.begin(), burst.end());
    auto r = asRecord(calculate(mixed, prof, false));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "Brak poprawnego przyspieszenia w zakresie RPM");
}

TEST(Calculate, InvalidSampleSplitsAndIsCounted) {
    Samples s = basePull();
    s[120].setValid(false);  // t = 4.8 s: the later part is longer
    auto r = asRecord(calculate(s, testProfile(), false));
    ASSERT_TRUE(r) << r.error().message;
    const Json& w = (*r)["warnings"];
    EXPECT_NE(std::find(w.begin(), w.end(), Json("Odrzucone próbki: 1")), w.end()) << w;
    EXPECT_NE(std::find(w.begin(), w.end(), Json("Niepełny zakres RPM (<90%)")), w.end()) << w;
    EXPECT_GT(num((*r)["curve"][0], "rpm"), 120 * (14 + 2 * 4.8));
}

TEST(Calculate, OutOfOrderAndDuplicateTimesAreRejected) {
    Samples s = basePull();
    s.insert(s.begin() + 50, s[49]);      // duplicate
    s.insert(s.begin() + 80, s[60]);      // time going back
    auto r = asRecord(calculate(s, testProfile(), false));
    ASSERT_TRUE(r) << r.error().message;
    const Json& w = (*r)["warnings"];
    EXPECT_NE(std::find(w.begin(), w.end(), Json("Odrzucone próbki: 2")), w.end()) << w;
    EXPECT_EQ(num((*r)["coverage"]), 100);  // the stretch stays whole
}

TEST(Calculate, FiveHzPreviewWarnsAndFinalRefuses) {
    Json prof = testProfile();
    Samples s = pull(5, 14, 2, 11);
    auto preview = asRecord(calculate(s, prof, false));
    ASSERT_TRUE(preview) << preview.error().message;
    const Json& w = (*preview)["warnings"];
    EXPECT_NE(std::find(w.begin(), w.end(), Json("GPS poniżej 15 Hz")), w.end()) << w;
    auto fin = asRecord(calculate(s, prof, true));
    ASSERT_FALSE(fin);
    EXPECT_EQ(fin.error().message, "Pomiar odrzucony: GPS poniżej 15 Hz");
}

TEST(Calculate, NmeaIsPreviewOnly) {
    Json prof = testProfile();
    Samples s = pull(10, 14, 2, 11, 0, "NMEA");
    auto preview = asRecord(calculate(s, prof, false));
    ASSERT_TRUE(preview) << preview.error().message;
    EXPECT_EQ(str(*preview, "source"), "NMEA");
    auto fin = asRecord(calculate(s, prof, true));
    ASSERT_FALSE(fin);
    EXPECT_EQ(fin.error().message,
              "Pomiar odrzucony: GPS poniżej 15 Hz; NMEA bez estymaty dokładności prędkości");
}

TEST(Calculate, SpeedGlitchLeavesAGapAndIsReported) {
    Samples s = basePull();
    s[130].v += 3;  // good by the quality test, but no fit near it is good
    auto r = asRecord(calculate(s, testProfile(), false));
    ASSERT_TRUE(r) << r.error().message;
    const Json& w = (*r)["warnings"];
    EXPECT_NE(std::find(w.begin(), w.end(), Json("Przerwy / niemonotoniczne przyspieszenie")), w.end()) << w;
    auto fin = asRecord(calculate(s, testProfile(), true));
    ASSERT_FALSE(fin);
    EXPECT_EQ(fin.error().message, "Pomiar odrzucony: Przerwy / niemonotoniczne przyspieszenie");
}

TEST(Calculate, DoesNotChangeItsArguments) {
    Samples s = basePull();
    s[3].setValid(false);
    Json prof = testProfile();
    Samples before = s;
    Json profBefore = prof;
    ASSERT_TRUE(asRecord(calculate(s, prof, false)));
    ASSERT_EQ(s.size(), before.size());
    for (size_t i = 0; i < s.size(); ++i) EXPECT_EQ(sampleToJson(s[i]), sampleToJson(before[i]));
    EXPECT_EQ(prof, profBefore);
}

}  // namespace
}  // namespace vt
