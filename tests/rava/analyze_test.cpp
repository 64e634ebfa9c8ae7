/*
 * Feeds analyze() with synthetic speed samples and checks the record it returns: where each
 * point's load came from, the warnings, the sample counts and the refusals. A run is a pull,
 * optionally joined with transition and coast-down samples that are told apart by their phase,
 * while the profile decides whether the coast-down is used. Two tests also call coastLoad() on the
 * same samples, and one adds calculate() and blendedLoad(), to work out independently what
 * analyze() should have produced. The expected speeds rest on the gear in the test profile, where
 * 1 m/s corresponds to 120 RPM.
 */
#include "rava/analyze.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "rava/calculate.h"
#include "rava/road_load.h"
#include "synth.h"

namespace vt {
namespace {

using test::concat;
using test::pull;
using test::testProfile;
using test::withPhase;

const char* kNoCoast = "Wybieg niewystarczający — użyto modelu oporów.";
const char* kPartCoast = "Wybieg częściowy — poza zmierzonym zakresem model oporów.";
const char* kFullCoast = "Opory z wybiegu; sprawność napędu nadal szacowana.";
const char* kMass = "Masa niezweryfikowana na wadze — uwzględnij kierowcę, paliwo i wyposażenie.";
const char* kGrade = "Nachylenie przyjęto 0%; wybieg jednokierunkowy nie weryfikuje zmiany nachylenia.";
const char* kEstimate = "Moc silnika estymowana; sprawność i opory wymagają kalibracji";

// 2200–4200 RPM is 18.3–35 m/s with the default gear: inside what the
// coast-downs below measure (their last windows are about 13.6 s in).
Json coastProfile(Json extra = Json::object()) {
    // start_rpm is set after the extras are merged and therefore wins over one passed in. The
    // coast switch is the reverse: it defaults to on, but a value in the extras stays, which the
    // "coast off" case needs.
    Json p = testProfile(extra);
    p["start_rpm"] = 2200;
    if (!extra.contains("coast")) p["coast"] = true;
    return p;
}

// Starts at 15.5 m/s and gains 2 m/s² for 10.5 s, ending near 36.5 m/s. That is about 1860 to 4380
// RPM, so the pull overlaps both ends of the 2200–4200 range.
Samples thePull() { return pull(25, 15.5, 2, 10.5); }
// 25 Hz coast-down of 15 s at `decel` from v0, after the pull.
Samples theCoast(double v0, double decel) { return withPhase(pull(25, v0, -decel, 15, 20), "coast"); }

bool hasWarning(const Json& r, const std::string& w) {
    for (const Json& x : r["warnings"])
        if (x == w) return true;
    return false;
}

// Counts in the curve from before the RPM filter, whose points still carry the source of their
// load. Each comparison adds 0 or 1.
int countLoad(const Json& r, const char* src) {
    int n = 0;
    for (const Json& p : r["curve_before_rpm_filter"]) n += str(p, "load_source") == src;
    return n;
}

TEST(Analyze, CoastCoverageTable) {
    struct Case {
        const char* name;
        // From 37 m/s at 1.45 m/s² the speed falls to 37 − 21.75 = 15.25 m/s, which spans the
        // range of 18.3–35 m/s. From 27 m/s at 0.7 m/s² it ends at 16.5 m/s, so speeds above 27
        // m/s stay unmeasured.
        Samples coast;
        bool coastOn;
        double coverage;  // -1: strictly between 0 and 100
        // Null means that none of the three coast warnings may appear, as when coasting is
        // switched off.
        const char* warning;
    } cases[] = {
        {"no coast samples", {}, true, 0, kNoCoast},
        {"coast off", theCoast(37, 1.45), false, 0, nullptr},
        {"lower half only", theCoast(27, 0.7), true, -1, kPartCoast},
        {"whole range", theCoast(37, 1.45), true, 100, kFullCoast},
    };
    for (const Case& c : cases) {
        Json prof = coastProfile({{"coast", c.coastOn}});
        auto r = asRecord(analyze(concat(thePull(), c.coast), prof, true));
        ASSERT_TRUE(r) << c.name << ": " << r.error().message;
        double cov = num((*r)["coast_coverage"]);
        if (c.coverage >= 0) {
            EXPECT_EQ(cov, c.coverage) << c.name;
        } else {
            EXPECT_GT(cov, 0) << c.name;
            EXPECT_LT(cov, 100) << c.name;
        }
        int all = static_cast<int>((*r)["curve_before_rpm_filter"].size());
        // Turns the percentage back into a number of points: 40 % of 250 points must be 100 coast
        // points. Half a point of slack leaves room for rounding, not for a miscounted point.
        EXPECT_NEAR(countLoad(*r, "coast"), cov * all / 100, 0.5) << c.name;
        EXPECT_EQ(countLoad(*r, "coast") + countLoad(*r, "model"), all) << c.name;
        // Checks the absence of the other two texts as well as the presence of the expected one.
        // The null test must come first, because a string cannot be compared with a null pointer.
        for (const char* w : {kNoCoast, kPartCoast, kFullCoast})
            EXPECT_EQ(hasWarning(*r, w), c.warning && std::string(w) == c.warning) << c.name << ": " << w;
        // The samples are counted even when the profile switches the coast-down off and the
        // coverage is 0.
        EXPECT_EQ(num((*r)["coast_samples"]), static_cast<double>(c.coast.size())) << c.name;
    }
}

TEST(Analyze, PartialCoastUsesModelAboveTheMeasuredRange) {
    Samples coast = theCoast(27, 0.7);
    Json prof = coastProfile();
    // Built from the same samples and profile as the run, so its first and last speeds mark the
    // limits that analyze() has to respect.
    LoadTable table = coastLoad(coast, prof);
    ASSERT_FALSE(table.empty());
    auto r = asRecord(analyze(concat(thePull(), coast), prof, true));
    ASSERT_TRUE(r) << r.error().message;
    for (const Json& p : (*r)["curve_before_rpm_filter"]) {
        double v = num(p, "kmh") / 3.6;
        // Relies on the table running from the lowest speed to the highest. Both limits count as
        // measured.
        bool inside = v >= table.front().v && v <= table.back().v;
        EXPECT_EQ(str(p, "load_source"), inside ? "coast" : "model") << v;
    }
}

TEST(Analyze, CoastPointsAreRecomputedFromTheirStoredValues) {
    Samples coast = theCoast(37, 1.45);
    Json prof = coastProfile();
    auto r = asRecord(analyze(concat(thePull(), coast), prof, true));
    ASSERT_TRUE(r) << r.error().message;
    LoadTable table = coastLoad(coast, prof);
    // The pull alone, without the coast load, gives the points that analyze() starts from. They
    // must match in number and order, since the loop pairs them by index.
    auto pre = asRecord(calculate(thePull(), prof, true));
    ASSERT_TRUE(pre);
    const Json& pts = (*r)["curve_before_rpm_filter"];
    ASSERT_EQ(pts.size(), (*pre)["curve"].size());
    double peak = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const Json& p = pts[i];
        const Json& q = (*pre)["curve"][i];
        EXPECT_EQ(p["rpm"], q["rpm"]);
        EXPECT_EQ(p["a"], q["a"]);
        double v = num(q, "kmh") / 3.6;
        // Power is the road load plus the inertial force, times speed. At a = 2 the inertial force
        // is 1.03 × 1400 × 2 = 2884 N, which at 20 m/s adds 57,680 W, or 78.42 metric hp at the
        // wheels.
        double pw = (blendedLoad(prof, table, v) + 1.03 * 1400 * num(q, "a")) * v;
        // Exact equality holds because both sides start from the stored speed and acceleration.
        // Computing from values not yet rounded could change the last digit.
        EXPECT_EQ(num(p, "wheel_hp"), round(2, pw / 735.49875));
        EXPECT_EQ(num(p, "hp"), round(2, pw / 0.9 / 735.49875));
        // Torque is engine power over angular speed: 100,000 W at 3000 RPM, or 314.16 rad/s, gives
        // 318.3 Nm.
        EXPECT_EQ(num(p, "nm"), round(2, pw / 0.9 / (std::numbers::pi * 2 * num(q, "rpm") / 60)));
        peak = std::max(peak, num(p, "hp"));
    }
    // Finalised from those points: a grid, wheel power a fixed share.
    for (const Json& g : (*r)["curve"]) {
        EXPECT_EQ(std::fmod(num(g, "rpm"), 50), 0);
        // Rounding hp to two decimals can shift 0.9 × hp by 0.0045, and rounding wheel_hp adds up
        // to 0.005. The sum, 0.0095, sits just under the limit.
        EXPECT_NEAR(num(g, "wheel_hp"), 0.9 * num(g, "hp"), 0.0096);  // two roundings
    }
    EXPECT_NEAR(num((*r)["peak_hp"]), peak, 0.02 * peak);
    EXPECT_TRUE((*r).contains("algorithm"));
}

TEST(Analyze, PhasesAndCounts) {
    Samples trans = withPhase(pull(25, 36, 0, 1.5, 11), "transition");
    for (Sample& s : trans) s.setValid(false);  // would split the pull if it were part of it
    Samples coast = theCoast(37, 1.45);
    Samples raw = concat(concat(thePull(), trans), coast);
    auto r = asRecord(analyze(raw, coastProfile(), true));
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(num((*r)["samples"]), static_cast<double>(raw.size()));
    EXPECT_EQ(num((*r)["coast_samples"]), static_cast<double>(coast.size()));
    EXPECT_FALSE(hasWarning(*r, "Odrzucone próbki: 38"));
    // Looks at the start of each warning, so a rejection with any count fails, not just the one
    // with 38.
    for (const Json& w : (*r)["warnings"]) EXPECT_NE(w.get<std::string>().rfind("Odrzucone", 0), 0u) << w;
}

TEST(Analyze, RunWarnings) {
    const char* met = "Pogoda: MET Norway, nie pomiar lokalny.";
    const char* noAlt = "Brak wiarygodnej wysokości. Ciśnienie modelowe 1013 hPa.";
    const char* noHead = "Brak pewnego kierunku — wiatr pominięty.";
    struct Case {
        const char* name;
        Json extra;
        std::vector<std::string> want;  // after the calculation's own warning
    } cases[] = {
        {"plain", {}, {kMass, kGrade}},
        {"MET without altitude or heading",
         {{"weather_source", "MET Norway"}, {"pressure_source", "model"}},
         {met, noAlt, noHead, kMass, kGrade}},
        {"Bright Sky corrected",
         {{"weather_source", "Bright Sky / DWD"}, {"pressure_source", "GNSS"}, {"weather_heading_ok", true}},
         {"Pogoda: Bright Sky / DWD, nie pomiar lokalny.", kMass, kGrade}},
        {"offline model", {{"weather_source", "Model offline"}},
         {"Pogoda nieznana — model offline, droga przyjęta płaska.", kMass, kGrade}},
        {"manual", {{"weather_source", "Ręczne"}, {"pressure_source", "lokalne"}}, {kMass, kGrade}},
        {"auto end", {{"detected_end_rpm", 4480.4}},
         {"Auto koniec: 4480 RPM; użyteczny zakres do 4200 RPM (bez ekstrapolacji).", kMass, kGrade}},
        {"weighed", {{"mass_weighed", true}}, {kGrade}},
        {"weighed as text is not weighed", {{"mass_weighed", "true"}}, {kMass, kGrade}},
        {"demo mass", {{"mass_source", "DEMO - masa przykladowa"}}, {kGrade}},
        {"grade 0.5", {{"grade", 0.5}}, {kMass}},
        {"demo preset", {{"demo_preset", "caddy"}}, {kMass}},
        {"empty demo preset", {{"demo_preset", ""}}, {kMass, kGrade}},
        {"coast without samples", {{"coast", true}}, {kNoCoast, kMass, kGrade}},
    };
    for (const Case& c : cases) {
        Json prof = testProfile(c.extra);
        auto r = asRecord(analyze(pull(25, 14, 2, 11), prof, true));
        ASSERT_TRUE(r) << c.name << ": " << r.error().message;
        std::vector<std::string> want{kEstimate};
        want.insert(want.end(), c.want.begin(), c.want.end());
        // Compares the whole list, so a surplus warning or a changed order fails as well. The
        // calculation's own estimate warning comes first.
        EXPECT_EQ((*r)["warnings"], Json(want)) << c.name;
    }
}

TEST(Analyze, ErrorsPassThroughUnchanged) {
    Json prof = testProfile();
    auto few = asRecord(analyze(pull(25, 14, 2, 0.4), prof, true));
    ASSERT_FALSE(few);
    EXPECT_EQ(few.error().message, "Za mało próbek");
    // Coast samples never count towards the pull.
    auto onlyCoast = asRecord(analyze(theCoast(37, 1.45), prof, true));
    ASSERT_FALSE(onlyCoast);
    EXPECT_EQ(onlyCoast.error().message, "Za mało próbek");
    // 80 % of the range: a preview passes the calculation, the final curve does not.
    auto narrow = asRecord(analyze(pull(25, 14, 2, 8.5), prof, false));
    ASSERT_FALSE(narrow);
    // The pull ends at 14 + 2 × 8.5 = 31 m/s, or 3720 RPM, which covers (3720 − 1800) / 2400 = 80
    // %. The preview is refused while the curve is finalised; with the final flag the calculation
    // itself refuses, hence the other wording below.
    EXPECT_EQ(narrow.error().message, "Końcowy zakres RPM poniżej 90%");
    auto narrowFinal = asRecord(analyze(pull(25, 14, 2, 8.5), prof, true));
    ASSERT_FALSE(narrowFinal);
    EXPECT_EQ(narrowFinal.error().message, "Pomiar odrzucony: Niepełny zakres RPM (<90%)");
}

}  // namespace
}  // namespace vt
