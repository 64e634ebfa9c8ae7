/*
 * Exercises three things: revising a stored run with another mass or smoothing, validating a curve
 * before it is drawn, and pairing a demonstration run with a measured one. The revision tests
 * start from a run whose synthetic samples, profile and analysis result belong together, so a
 * revision can be compared with its source and with a fresh analysis. The curve and pairing tests
 * build small JSON curves by hand and need no samples. Error texts are compared whole, so
 * rewording a message means changing the tables here too.
 */
#include "rava/revision.h"

#include <gtest/gtest.h>

#include <cmath>

#include "rava/analyze.h"
#include "model/report_curve.h"
#include "synth.h"

namespace vt {
namespace {

using test::pull;
using test::testProfile;

// The mass and both source keys are set after testProfile, so they win over the same keys in
// profileExtra. A failed analysis is not asserted here: the run then carries a null result.
Run storedRun(Json profileExtra = Json::object()) {
    Run r;
    r.fields["id"] = 7;
    r.fields["label"] = "BASE";
    Json prof = testProfile(profileExtra);
    prof["mass"] = 1400;
    prof["weather_source"] = "MET Norway";
    prof["pressure_source"] = "model";
    r.fields["profile"] = prof;
    r.raw = pull(25, 12, 2, 13);  // room for the widest window at both ends
    auto res = asRecord(analyze(r.raw, prof, true));
    r.fields["result"] = res ? *res : Json();
    return r;
}

TEST(RevisedRun, Refusals) {
    vt::Run run = storedRun();
    vt::Run badProfile = run;
    // Only spaces, so the name must count as missing. The stored profile is checked even though
    // the caller passes nothing but a new mass.
    badProfile.fields["profile"]["name"] = "  ";
    // The mass rows pass smoothing 0, meaning "keep the stored value", so only the mass can be at
    // fault. NaN needs its own row because it compares false with both limits and would slip
    // through a plain "below or above" check.
    struct Case {
        const char* name;
        const vt::Run* run;
        double mass, smooth;
        const char* want;
    } cases[] = {
        {"no run", nullptr, 1500, 0, "Brak pomiaru"},
        {"mass 299", &run, 299, 0, "Masa poza zakresem 300–6000 kg"},
        {"mass 6000.5", &run, 6000.5, 0, "Masa poza zakresem 300–6000 kg"},
        {"mass NaN", &run, NAN, 0, "Masa poza zakresem 300–6000 kg"},
        {"mass infinite", &run, INFINITY, 0, "Masa poza zakresem 300–6000 kg"},
        {"stored profile invalid", &badProfile, 1500, 0, "Podaj nazwę auta"},
        {"smoothing 2.5", &run, 1500, 2.5, "Wygładzanie poza zakresem 0,4–2,0 s"},
        {"smoothing 0.39", &run, 1500, 0.39, "Wygładzanie poza zakresem 0,4–2,0 s"},
        {"smoothing NaN", &run, 1500, NAN, "Wygładzanie poza zakresem 0,4–2,0 s"},
    };
    for (const Case& c : cases) {
        auto r = revisedRun(c.run, false, c.mass, c.smooth);
        // Stops the whole test, not just this row, because the next line reads an error that
        // exists only on refusal.
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error().message, c.want) << c.name;
    }
}

TEST(RevisedRun, BuildsACorrectedCopy) {
    // The stored smoothing of 1.2 lets the first row, which passes 0, show that the value is
    // carried over.
    vt::Run run = storedRun({{"smooth", 1.2}});
    Json storedBefore = runToJson(run);
    struct Case {
        bool weighed;
        double mass, smooth, wantSmooth;
        const char* source;
    } cases[] = {
        {false, 6000, 0, 1.2, "Masa skorygowana (niezweryfikowana)"},
        {true, 1450, 0.8, 0.8, "Ważona (deklaracja użytkownika)"},
        {false, 300, 2.0, 2.0, "Masa skorygowana (niezweryfikowana)"},
    };
    // Every row revises the same run, so the id stays 7 and the previous mass 1400. Masses 300 and
    // 6000 and smoothing 2.0 show that these limits are themselves allowed.
    for (const Case& c : cases) {
        auto r = revisedRun(&run, c.weighed, c.mass, c.smooth);
        ASSERT_TRUE(r) << c.mass << ": " << r.error().message;
        const Json& p = r->profile;
        EXPECT_EQ(num(p, "mass"), c.mass);
        EXPECT_EQ(num(p, "smooth"), c.wantSmooth);
        EXPECT_EQ(str(p, "mass_source"), c.source);
        EXPECT_EQ(p["mass_weighed"], c.weighed);
        EXPECT_EQ(num(p, "mass_weighed_value"), c.mass);
        EXPECT_EQ(p["original_run_id"], 7);
        EXPECT_EQ(num(p, "previous_mass"), 1400);
        EXPECT_EQ(str(p, "name"), "Test");
        // The stored weather is reused, so its warnings come out as before.
        const Json& w = r->result["warnings"];
        EXPECT_NE(std::find(w.begin(), w.end(), Json("Pogoda: MET Norway, nie pomiar lokalny.")), w.end());
        // The unverified-mass warning must be present exactly when the mass was not weighed, so
        // both directions are tested at once.
        EXPECT_EQ(std::find(w.begin(), w.end(), Json("Masa niezweryfikowana na wadze — uwzględnij kierowcę, paliwo i wyposażenie.")) != w.end(),
                  !c.weighed);
        // The very analysis of the raw samples with that profile.
        auto direct = asRecord(analyze(run.raw, p, true));
        ASSERT_TRUE(direct);
        EXPECT_EQ(r->result, *direct);
    }
    // More mass needs more power for the same acceleration.
    auto heavy = revisedRun(&run, false, 1600, 0);
    ASSERT_TRUE(heavy);
    // Smoothing 0 keeps the stored 1.2 on both sides, leaving 1600 kg against 1400 kg to raise the
    // peak.
    EXPECT_GT(num(heavy->result["peak_hp"]), num(run.result()["peak_hp"]));
    EXPECT_EQ(runToJson(run), storedBefore);
}

// The first revision already wrote original_run_id 7 and previous_mass 1400 into the profile. The
// second must replace them with 8 and 1500, so each copy names its immediate source.
TEST(RevisedRun, CopyOfACopyPointsToTheCopy) {
    vt::Run run = storedRun();
    auto first = revisedRun(&run, false, 1500, 0);
    ASSERT_TRUE(first);
    vt::Run copy = run;
    copy.fields["id"] = 8;
    copy.fields["profile"] = first->profile;
    auto second = revisedRun(&copy, true, 1550, 0);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->profile["original_run_id"], 8);
    EXPECT_EQ(num(second->profile, "previous_mass"), 1500);
}

TEST(RevisedRun, AnalysisErrorIsReturned) {
    vt::Run run = storedRun();
    // Mass and profile remain valid, so the refusal can only come from analysing ten samples, and
    // its message must arrive unchanged.
    run.raw.mut().resize(10);
    auto r = revisedRun(&run, false, 1500, 0);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "Za mało próbek");
}

// Parameters are Json rather than double so that rows can put text where a number belongs.
Json pt(Json rpm, Json hp = 100, Json nm = 200) { return {{"rpm", rpm}, {"hp", hp}, {"nm", nm}}; }

// Bad data is reported ahead of bad order: 2000 then 1000 with power -1 breaks both rules and
// yields the data message. A missing rpm counts as 0 and fails the order check, which wants
// positive, strictly rising values.
TEST(ValidateReportCurve, Table) {
    struct Case {
        const char* name;
        Json curve;
        const char* want;  // nullptr: drawable
    } cases[] = {
        {"two rising points", {pt(2000), pt(2050)}, nullptr},
        {"not a list", "x", "Brak wykresu"},
        {"empty", Json::array(), "Brak wykresu"},
        {"one point", {pt(2000)}, "Brak wykresu"},
        {"one point and junk", {pt(2000), 5, "x"}, "Brak wykresu"},
        {"equal rpm", {pt(2000), pt(2000)}, "Nieprawidłowa kolejność RPM"},
        {"falling rpm", {pt(2000), pt(2100), pt(2050)}, "Nieprawidłowa kolejność RPM"},
        {"rpm zero", {pt(0), pt(2000)}, "Nieprawidłowa kolejność RPM"},
        {"rpm missing", {{{"hp", 1}, {"nm", 1}}, pt(2000)}, "Nieprawidłowa kolejność RPM"},
        {"hp above 100000", {pt(2000), pt(2050, 100000.5)}, "Nieprawidłowe dane wykresu"},
        {"hp exactly 100000", {pt(2000), pt(2050, 100000)}, nullptr},
        {"negative torque", {pt(2000), pt(2050, 100, -1)}, "Nieprawidłowe dane wykresu"},
        {"NaN power", {pt(2000), pt(2050, NAN)}, "Nieprawidłowe dane wykresu"},
        {"infinite rpm", {pt(2000), pt(INFINITY)}, "Nieprawidłowe dane wykresu"},
        {"bad data before bad order", {pt(2000), pt(1000, -1)}, "Nieprawidłowe dane wykresu"},
        {"text values read as 0", {pt(2000, "100"), pt(2050, "x", "y")}, nullptr},
    };
    for (const Case& c : cases) {
        Status s = validateReportCurve(c.curve);
        if (!c.want) {
            EXPECT_TRUE(s) << c.name << ": " << s.error().message;
        } else {
            ASSERT_FALSE(s) << c.name;
            EXPECT_EQ(s.error().message, c.want) << c.name;
        }
    }
}

// A measured run gets no "demo" key at all, so an absent flag has to mean measured.
Run runWith(bool demo, Json curve) {
    Run r;
    if (demo) r.fields["demo"] = true;
    r.fields["result"] = {{"curve", std::move(curve)}};
    return r;
}

TEST(MixedPair, ModelFirstWhicheverOrder) {
    Json good = {pt(2000), pt(2050)}, bad = {pt(2000)};
    vt::Run demo = runWith(true, good), real = runWith(false, good), real2 = runWith(false, good),
        demo2 = runWith(true, good), demoBad = runWith(true, bad), realBad = runWith(false, bad);
    vt::Run demoText = runWith(false, good);
    demoText.fields["demo"] = "true";  // only the boolean marks a demonstration
    for (auto [a, b] : {std::pair{&demo, &real}, std::pair{&real, &demo}}) {
        auto p = mixedPair(a, b);
        ASSERT_TRUE(p);
        // Addresses are compared, not contents: the pair points at the caller's own runs, which
        // must outlive it.
        EXPECT_EQ(p->first, &demo);
        EXPECT_EQ(p->second, &real);
    }
    // The text flag row pairs a run whose demo is the string "true" with a measured one; it counts
    // as two measured runs and is refused.
    struct Case {
        const char* name;
        const vt::Run *a, *b;
    } refused[] = {
        {"two measured", &real, &real2}, {"two models", &demo, &demo2}, {"missing", &demo, nullptr},
        {"both missing", nullptr, nullptr}, {"model curve bad", &demoBad, &real}, {"measured curve bad", &demo, &realBad},
        {"text flag", &demoText, &real},
    };
    for (const Case& c : refused) EXPECT_FALSE(mixedPair(c.a, c.b)) << c.name;
}

}  // namespace
}  // namespace vt
