/*
 * Feeds synthetic torque curves to finalizeCurve and checks the curve on a 50 RPM grid that it
 * writes back into the same result object. The input records come from points, with flat or a
 * lambda giving the torque, and resultWith wraps them in a result; testProfile supplies the
 * gearing, the losses and the 1800–4200 RPM range. The call works in place, so tests that compare
 * input with output keep a copy made beforehand. Several torque shapes are chosen so that a
 * filtered value can be told from an unfiltered one.
 */
#include "rava/finalize_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "synth.h"

namespace vt {
namespace {

using test::testProfile;

// Points from rpm0 in steps of drpm, 0.04 s apart, torque nm(rpm).
Json points(double rpm0, double drpm, double rpm1, const std::function<double(double)>& nm) {
    Json c = Json::array();
    // Each RPM is computed from this index instead of being summed up, so grid values such as 2000
    // compare exactly. An end that is off the step is not reached: 1801 to 4199 by 40 stops at
    // 4161.
    int i = 0;
    for (double r = rpm0; r <= rpm1 + 1e-9; r = rpm0 + drpm * ++i)
        c.push_back({{"t", 0.04 * i}, {"rpm", r}, {"kmh", r / 33.33}, {"a", 2 + 0.001 * i},
                     {"nm", nm(r)}, {"hp", 1}, {"wheel_hp", 1}, {"load_source", "model"}});
    return c;
}

Json resultWith(Json curve) { return {{"curve", std::move(curve)}, {"hz", 25}, {"warnings", Json::array()}}; }

// The lambda copies v because it is called after flat has returned. A constant torque passes the
// filter unchanged, so expected values need no filter arithmetic.
auto flat(double v) {
    return [v](double) { return v; };
}

TEST(FinalizeCurve, GridOfFiftyAndDerivedPowers) {
    Json prof = testProfile();
    // The input spans 1801 to 4161, so the grid inside it is 1850 to 4150: 2300 / 50 + 1 = 47
    // points.
    Json res = resultWith(points(1801, 40, 4199, flat(200)));
    Json before = res["curve"];
    ASSERT_TRUE(finalizeCurve(res, prof));
    const Json& g = res["curve"];
    ASSERT_EQ(g.size(), 47u);
    EXPECT_EQ(num(g[0], "rpm"), 1850);
    EXPECT_EQ(num(g.back(), "rpm"), 4150);
    // The input has hp and wheel_hp of 1 and a speed of r / 33.33, so the expected values must be
    // derived anew from torque and profile: at 3000 RPM an interpolated speed would be 90.009, not
    // 90.
    for (size_t j = 0; j < g.size(); ++j) {
        const Json& p = g[j];
        double r = 1850 + 50.0 * static_cast<double>(j);
        EXPECT_EQ(num(p, "rpm"), r);
        EXPECT_DOUBLE_EQ(num(p, "kmh"), 90 * r / 3000);
        EXPECT_EQ(num(p, "nm"), 200);
        double pe = 200 * r * 2 * std::numbers::pi / 60 / 735.49875;
        EXPECT_EQ(num(p, "hp"), round(2, pe));
        EXPECT_EQ(num(p, "wheel_hp"), round(2, 0.9 * pe));
        EXPECT_FALSE(p.contains("load_source"));
    }
    EXPECT_EQ(res["curve_before_rpm_filter"], before);
    EXPECT_EQ(str(res, "algorithm"), "4.1 / quadratic 1.0 s + SG 7 / 50 RPM");
    EXPECT_EQ(num(res["coverage"]), 95.8);  // 2300 of 2400 RPM
    EXPECT_EQ(num(res["peak_nm"]), 200);
    EXPECT_EQ(num(res["nm_rpm"]), 1850);  // equal maxima: the first
    EXPECT_EQ(num(res["hp_rpm"]), 4150);
    EXPECT_EQ(num(res["peak_hp"]), num(g.back(), "hp"));
    EXPECT_EQ(num(res["wheel_hp"]), num(g.back(), "wheel_hp"));
    EXPECT_EQ(num(res["hz"]), 25);  // keys it does not own survive
}

TEST(FinalizeCurve, GridStartsOnAnExactMultiple) {
    Json res = resultWith(points(1800, 40, 4200, flat(200)));
    ASSERT_TRUE(finalizeCurve(res, testProfile()));
    EXPECT_EQ(num(res["curve"][0], "rpm"), 1800);
    EXPECT_EQ(num(res["curve"].back(), "rpm"), 4200);
    EXPECT_EQ(num(res["coverage"]), 100);
}

TEST(FinalizeCurve, PointOnTheGridIsTakenUnchanged) {
    // A linear torque passes the quadratic filter unchanged, so the point at
    // 2000 RPM must come through with its own t, a and nm.
    Json c = points(1820, 30, 4200, [](double r) { return 100 + r / 20; });
    // 1820 + 6 · 30 = 2000, so the search stops at k = 6, where the torque is 100 + 2000 / 20 =
    // 200.
    size_t k = 0;
    while (num(c[k], "rpm") < 2000) ++k;
    ASSERT_EQ(num(c[k], "rpm"), 2000);
    Json res = resultWith(c);
    ASSERT_TRUE(finalizeCurve(res, testProfile()));
    const Json* g = nullptr;
    for (const Json& p : res["curve"])
        if (num(p, "rpm") == 2000) g = &p;
    ASSERT_TRUE(g);
    EXPECT_DOUBLE_EQ(num(*g, "t"), num(c[k], "t"));
    EXPECT_DOUBLE_EQ(num(*g, "a"), num(c[k], "a"));
    EXPECT_NEAR(num(*g, "nm"), 200, 0.005);
}

TEST(FinalizeCurve, Refusals) {
    Json prof = testProfile();
    Json wide = points(1800, 40, 4200, flat(200));
    // One neighbour pair 160 RPM apart around 3000.
    Json jump = Json::array();
    for (const Json& p : wide)
        if (num(p, "rpm") <= 2920 || num(p, "rpm") >= 3080) jump.push_back(p);
    Json slow = wide;  // one pair 0.45 s apart
    // Shifting all points from index 30 on widens one step only, from 0.04 to 0.45 s. RPM spacing
    // stays at 40, so time alone causes the refusal.
    for (size_t i = 30; i < slow.size(); ++i) slow[i]["t"] = num(slow[i], "t") + 0.41;
    Json backwards = wide;
    backwards[1]["rpm"] = num(backwards[0], "rpm");  // no rise into the first grid value
    // The last case has no holes but covers 2150 of 2400 RPM, which is 89.6%.
    struct Case {
        const char* name;
        Json curve;
        Json extra;
        const char* want;
    } cases[] = {
        {"no curve", nullptr, {}, "Brak krzywej końcowej"},
        {"one point", Json::array({wide[0]}), {}, "Brak krzywej końcowej"},
        {"only non-records", Json::array({1, "x", nullptr}), {}, "Brak krzywej końcowej"},
        {"160 RPM hole", jump, {}, "Przerwa w krzywej RPM — brak interpolacji"},
        {"0.45 s hole", slow, {}, "Przerwa w krzywej RPM — brak interpolacji"},
        {"RPM standing still", backwards, {}, "Przerwa w krzywej RPM — brak interpolacji"},
        {"six grid points", points(1800, 40, 2050, flat(200)), {{"start_rpm", 1800}, {"end_rpm", 2100}},
         "Za mało punktów końcowych"},
        {"grid 2000–4150", points(1960, 40, 4160, flat(200)), {}, "Końcowy zakres RPM poniżej 90%"},
    };
    for (const Case& c : cases) {
        Json res = resultWith(c.curve);
        // A refusal must leave nothing half written, neither in the curve nor in added keys such
        // as coverage.
        Json before = res;
        auto st = finalizeCurve(res, testProfile(c.extra));
        ASSERT_FALSE(st) << c.name;
        EXPECT_EQ(st.error().message, c.want) << c.name;
        EXPECT_EQ(res, before) << c.name;
    }
}

TEST(FinalizeCurve, CoverageJustAboveNinety) {
    Json res = resultWith(points(1850, 40, 4050, flat(200)));
    ASSERT_TRUE(finalizeCurve(res, testProfile()));
    EXPECT_EQ(num(res["coverage"]), 91.7);
}

TEST(FinalizeCurve, FilterLengthFollowsSmoothing) {
    // The length follows the unrounded smoothing, while the label shows it rounded: 0.79 prints as
    // 0.8 but still takes 5 points, and 1.19 prints as 1.2 but takes 7.
    struct Case {
        double smooth;
        int n;
        const char* algorithm;
    } cases[] = {
        {0.79, 5, "4.1 / quadratic 0.8 s + SG 5 / 50 RPM"},
        {0.8, 7, "4.1 / quadratic 0.8 s + SG 7 / 50 RPM"},
        {1.0, 7, "4.1 / quadratic 1.0 s + SG 7 / 50 RPM"},
        {1.19, 7, "4.1 / quadratic 1.2 s + SG 7 / 50 RPM"},
        {1.2, 9, "4.1 / quadratic 1.2 s + SG 9 / 50 RPM"},
        {2.0, 9, "4.1 / quadratic 2.0 s + SG 9 / 50 RPM"},
    };
    for (const Case& c : cases) {
        // Points exactly on the grid with alternating torque: the first and
        // last m points keep their input torque, the others are filtered.
        Json curve = points(2000, 50, 4200, [](double r) { return static_cast<int>(r / 50) % 2 ? 210 : 190; });
        Json res = resultWith(curve);
        ASSERT_TRUE(finalizeCurve(res, testProfile({{"smooth", c.smooth}}))) << c.smooth;
        EXPECT_EQ(str(res, "algorithm"), c.algorithm);
        const Json& g = res["curve"];
        // Half the filter length: 2, 3 or 4 points for 5, 7 or 9. Closer to an end than this, a
        // centred filter would reach outside the grid.
        size_t m = static_cast<size_t>((c.n - 1) / 2);
        for (size_t j = 0; j < g.size(); ++j) {
            bool edge = j < m || j + m >= g.size();
            if (edge) {
                EXPECT_EQ(num(g[j], "nm"), num(curve[j], "nm")) << c.smooth << " at " << j;
            } else {
                // The input is exactly 10 away from 200 at each point, so the strict limit shows
                // that this one was filtered.
                EXPECT_LT(std::fabs(num(g[j], "nm") - 200), 10) << c.smooth << " at " << j;
            }
        }
    }
}

TEST(FinalizeCurve, FilterIsClampedToItsWindow) {
    // A dip to 50 Nm: three grid points away the 7-point filter's negative
    // end weight would lift the plateau above 200; it stays at 200.
    Json curve = points(2000, 50, 4200, [](double r) { return r == 3000 ? 50 : 200; });
    // The quadratic 7-point filter has end weights of −2/21, so without the clamp 2850 RPM would
    // read 200 + 150 · 2/21 ≈ 214.3.
    Json res = resultWith(curve);
    ASSERT_TRUE(finalizeCurve(res, testProfile()));
    for (const Json& p : res["curve"]) {
        EXPECT_LE(num(p, "nm"), 200) << num(p, "rpm");
        if (num(p, "rpm") == 2850 || num(p, "rpm") == 3150) {
            EXPECT_EQ(num(p, "nm"), 200);
        }
    }
    EXPECT_GT(num(res["curve"][20], "nm"), 50);  // the dip itself is smoothed up
}

TEST(FinalizeCurve, NonPositiveSmoothedTorqueKeepsTheInput) {
    // Torque that hovers around zero: a filtered value ≤ 0 falls back to the
    // point's own torque.
    Json curve = points(2000, 50, 4200, [](double r) { return static_cast<int>(r / 50) % 3 ? -5 : 1; });
    // Two of three points are −5 and the third is 1, a mean of −3, which pulls smoothed values
    // below zero.
    Json res = resultWith(curve);
    ASSERT_TRUE(finalizeCurve(res, testProfile()));
    for (size_t j = 0; j < res["curve"].size(); ++j) {
        double nm = num(res["curve"][j], "nm");
        if (nm <= 0) {
            EXPECT_EQ(nm, num(curve[j], "nm")) << j;
        }
    }
}

TEST(FinalizeCurve, IgnoresNonRecordElements) {
    Json curve = points(1800, 40, 4200, flat(200));
    curve.insert(curve.begin() + 5, "not a point");
    curve.push_back(42);
    Json res = resultWith(curve);
    ASSERT_TRUE(finalizeCurve(res, testProfile()));
    EXPECT_EQ(res["curve"].size(), 49u);
    EXPECT_EQ(res["curve_before_rpm_filter"].size(), curve.size() - 2);
}

}  // namespace
}  // namespace vt
