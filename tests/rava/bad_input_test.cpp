// Samples and profiles come from files and receivers: whatever they hold,
// the computation answers with a result free of NaN and infinity or with one
// of its own refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "rava/analyze.h"
#include "rava/calculate.h"
#include "rava/finalize_curve.h"
#include "rava/road_load.h"
#include "synth.h"

namespace vt {
namespace {

using test::pull;
using test::testProfile;

// Holds the refusals word for word, so an unexpected error text, such as one from a parsing
// library, fails the test. A new refusal in the computation must be added here.
bool knownRefusal(const std::string& m) {
    static const std::set<std::string> texts = {
        "Za mało próbek",
        "Brak czasu GPS",
        "Brak ciągłego sygnału GPS",
        "Zmiana źródła GPS",
        "GPS poniżej 5 Hz",
        "Brak poprawnego przyspieszenia w zakresie RPM",
        "Brak krzywej końcowej",
        "Przerwa w krzywej RPM — brak interpolacji",
        "Za mało punktów końcowych",
        "Końcowy zakres RPM poniżej 90%",
    };
    // Rejected measurements list their reasons after this prefix, so just the start is compared.
    return texts.count(m) || m.rfind("Pomiar odrzucony: ", 0) == 0;
}

// Where a non-finite number sits in j, or "" when there is none.
std::string nonFinite(const Json& j, const std::string& path = "") {
    // Integers cannot hold NaN or infinity, so floats alone are tested. A bad number at the root
    // returns "/", because an empty path would read as "none found".
    if (j.is_number_float() && !std::isfinite(j.get<double>())) return path.empty() ? "/" : path;
    // Searches depth first and stops at the first hit. A NaN torque in the eleventh curve point is
    // reported as "/curve/10/nm".
    if (j.is_object())
        for (auto it = j.begin(); it != j.end(); ++it)
            if (auto p = nonFinite(it.value(), path + "/" + it.key()); !p.empty()) return p;
    if (j.is_array())
        for (size_t i = 0; i < j.size(); ++i)
            if (auto p = nonFinite(j[i], path + "/" + std::to_string(i)); !p.empty()) return p;
    return "";
}

// Accepts either outcome, since the rule is the same for all inputs: a result must be finite and a
// failure must be a known refusal. Which of the two a case gives is left open.
void expectSound(const Result<Json>& r, const std::string& name) {
    if (r) {
        EXPECT_EQ(nonFinite(*r), "") << name;
    } else {
        EXPECT_TRUE(knownRefusal(r.error().message)) << name << ": " << r.error().message;
    }
}

// A pull as JSON records, as read from a stored run.
Json pullJson() {
    // The pull climbs from 14 to about 36 m/s in 11 s; the coast-down starts at 12 s and falls
    // from 37 to about 15.25 m/s. Unedited, the two phases do not overlap in time.
    Json out = Json::array();
    for (const Sample& s : pull(25, 14, 2, 11)) out.push_back(sampleToJson(s));
    for (const Sample& s : test::withPhase(pull(25, 37, -1.45, 15, 12), "coast")) out.push_back(sampleToJson(s));
    return out;
}

Samples fromJson(const Json& list) {
    Samples s;
    // Entries need not be objects: the "records of junk" case passes numbers, text and null
    // through the same conversion.
    for (const Json& j : list) s.push_back(sampleFromJson(j));
    return s;
}

template <class F>
Json edited(F f) {
    // Every call starts from a fresh list, so edits never add up between cases. The index runs on
    // through pull and coast, which lets an edit hit every n-th record or spare one phase.
    Json j = pullJson();
    for (size_t i = 0; i < j.size(); ++i) f(j[i], i);
    return j;
}

TEST(BadInput, SampleListsFromFiles) {
    struct Case {
        const char* name;
        // Some edits aim at the limits of double. Steps of 1e285 on top of 1e300 still give
        // distinct times, but a step of 1e-310 makes 1/step overflow to infinity, as does squaring
        // a speed of 1e200. Duplicate times give records 4 and 5 both 0.08 s, while the shuffled
        // times jump from 0 to 319 × 0.04 = 12.76 s between the first two records.
        Json raw;
    } cases[] = {
        {"times as text", edited([](Json& s, size_t) { s["t"] = std::to_string(num(s, "t")); })},
        {"speeds as text", edited([](Json& s, size_t i) { if (i % 3 == 0) s["v"] = "12,5"; })},
        {"valid as text", edited([](Json& s, size_t) { s["valid"] = "true"; })},
        {"keys missing", edited([](Json& s, size_t i) { s.erase(i % 2 ? "t" : "v"); })},
        {"no time at all", edited([](Json& s, size_t) { s.erase("t"); })},
        {"records of junk", Json::array({1, "x", nullptr, Json::array(), true})},
        {"empty", Json::array()},
        {"duplicate times", edited([](Json& s, size_t i) { s["t"] = std::floor(static_cast<double>(i) / 2) * 0.04; })},
        {"times backwards", edited([](Json& s, size_t i) { s["t"] = 100 - 0.04 * static_cast<double>(i); })},
        {"times shuffled", edited([](Json& s, size_t i) { s["t"] = static_cast<double>((i * 7919) % 400) * 0.04; })},
        {"huge times", edited([](Json& s, size_t i) { s["t"] = 1e300 + static_cast<double>(i) * 1e285; })},
        {"tiny steps", edited([](Json& s, size_t i) { s["t"] = static_cast<double>(i) * 1e-310; })},
        {"speeds huge", edited([](Json& s, size_t i) { s["v"] = 1e200 * static_cast<double>(i); })},
        {"negative speeds", edited([](Json& s, size_t) { s["v"] = -num(s, "v"); })},
        {"sources mixed types", edited([](Json& s, size_t i) { if (i % 50 == 0) s["source"] = 5; })},
        {"phase as number", edited([](Json& s, size_t) { s["phase"] = 1; })},
        {"coast only", edited([](Json& s, size_t) { s["phase"] = "coast"; })},
        {"NaN times", edited([](Json& s, size_t i) { if (i % 7 == 0) s["t"] = NAN; })},
        {"NaN speeds", edited([](Json& s, size_t i) { if (i % 5 == 0) s["v"] = NAN; })},
        {"infinite speeds", edited([](Json& s, size_t i) { if (i % 11 == 0) s["v"] = INFINITY; })},
        {"sacc NaN", edited([](Json& s, size_t) { s["sacc"] = NAN; })},
        {"coast times NaN", edited([](Json& s, size_t i) { if (str(s, "phase") == "coast" && i % 3) s["t"] = NAN; })},
        {"coast times backwards", edited([](Json& s, size_t i) {
             // The index counts from the start of the joined list, so record 300 gets 1000 − 12 =
             // 988 s. Times fall by 0.04 s per record while the pull keeps its own.
             if (str(s, "phase") == "coast") s["t"] = 1000 - static_cast<double>(i) * 0.04;
         })},
        {"coast speeds huge", edited([](Json& s, size_t) { if (str(s, "phase") == "coast") s["v"] = 1e300; })},
    };
    // Coasting is switched on so that damaged coast samples reach the load computation.
    Json prof = testProfile({{"coast", true}});
    for (const Case& c : cases) {
        Samples raw = fromJson(c.raw);
        // Preview and final runs differ in what they refuse, so both are tried.
        for (bool fin : {false, true}) {
            expectSound(asRecord(calculate(raw, prof, fin)), std::string(c.name) + " calculate");
            expectSound(asRecord(analyze(raw, prof, fin)), std::string(c.name) + " analyze");
        }
        Samples coast;
        for (const Sample& s : raw)
            if (s.phase == "coast") coast.push_back(s);
        // Called directly as well, because analyze() may refuse a run over its pull and hide a bad
        // table. An empty table is acceptable here.
        for (const LoadPoint& p : coastLoad(coast, prof))
            EXPECT_TRUE(std::isfinite(p.v) && std::isfinite(p.f)) << c.name;
    }
}

TEST(BadInput, ProfilesThatWereNeverValidated) {
    Json good = testProfile({{"coast", true}});
    // Changes one key in a copy of the good profile, so a failure points at that key and the cases
    // cannot affect each other.
    auto with = [&](const char* key, Json v) {
        Json p = good;
        p[key] = std::move(v);
        return p;
    };
    struct Case {
        const char* name;
        // Several values strike at a division: an efficiency of 0, a gear speed or RPM of 0, an
        // RPM range of no width, and −273.15 °C, which is 0 K and would make the density of an
        // ideal gas infinite.
        Json profile;
    } cases[] = {
        {"empty", Json::object()},
        {"null", nullptr},
        {"not a record", "mass=1400"},
        {"mass as text", with("mass", "1400")},
        {"mass NaN", with("mass", NAN)},
        {"mass infinite", with("mass", INFINITY)},
        {"gear speed 0", with("gear_speed", 0)},
        {"gear rpm 0", with("gear_rpm", 0)},
        {"gear speed NaN", with("gear_speed", NAN)},
        {"efficiency 0", with("eff", 0)},
        {"efficiency negative", with("eff", -90)},
        {"smoothing negative", with("smooth", -1)},
        {"smoothing NaN", with("smooth", NAN)},
        {"smoothing huge", with("smooth", 1e300)},
        {"empty RPM range", with("end_rpm", 1800)},
        {"RPM range reversed", with("end_rpm", 1000)},
        {"start RPM NaN", with("start_rpm", NAN)},
        {"pressure NaN", with("pressure", NAN)},
        {"temperature −273.15", with("temp", -273.15)},
        {"wind huge", with("wind", 1e200)},
        {"rot infinite", with("rot", INFINITY)},
        {"grade NaN", with("grade", NAN)},
        {"detected end infinite", with("detected_end_rpm", INFINITY)},
        {"weather source numeric", with("weather_source", 5)},
    };
    // The samples are sound here, which leaves the profile as the sole cause of a refusal.
    Samples raw = fromJson(pullJson());
    for (const Case& c : cases)
        for (bool fin : {false, true}) {
            expectSound(asRecord(calculate(raw, c.profile, fin)), std::string(c.name) + " calculate");
            expectSound(asRecord(analyze(raw, c.profile, fin)), std::string(c.name) + " analyze");
        }
}

TEST(BadInput, StoredCurvesForFinalisation) {
    // The return type of rpmOf decides what is stored, so the same builder yields numbers or text.
    // With 1800 + 40 × i the 60 points reach 4160 RPM, or 98 % of the 1800–4200 range, so the
    // curve is not refused for being too narrow.
    auto curve = [](auto rpmOf) {
        Json c = Json::array();
        for (int i = 0; i < 60; ++i)
            c.push_back({{"t", i * 0.04}, {"rpm", rpmOf(i)}, {"a", 2}, {"nm", 200}, {"kmh", 60}});
        return c;
    };
    struct Case {
        const char* name;
        // Near 1e17 neighbouring doubles lie 16 apart. The points therefore stay distinct, but
        // adding 1 to such an RPM leaves it unchanged, and a loop that advances in small steps
        // would never end.
        Json curve;
    } cases[] = {
        {"rpm as text", curve([](int i) { return std::to_string(1800 + 40 * i); })},
        {"rpm NaN", curve([](int) { return NAN; })},
        {"last rpm infinite", curve([](int i) { return i == 59 ? INFINITY : 1800.0 + 40 * i; })},
        {"first rpm −infinite", curve([](int i) { return i == 0 ? -INFINITY : 1800.0 + 40 * i; })},
        {"rpm beyond 2^53", curve([](int i) { return 1e17 + 16.0 * i; })},
        {"rpm falling", curve([](int i) { return 4200.0 - 40 * i; })},
        {"torque NaN", [&] {
             Json c = curve([](int i) { return 1800.0 + 40 * i; });
             // Damages a single point in the middle, so both ends of the curve and its RPM values
             // remain usable.
             c[10]["nm"] = NAN;
             return c;
         }()},
    };
    Json prof = testProfile();
    for (const Case& c : cases) {
        Json res = {{"curve", c.curve}};
        // finalizeCurve works on the record in place and returns just a status, so the curve is
        // read back from res after success.
        Status st = finalizeCurve(res, prof);
        if (st) {
            EXPECT_EQ(nonFinite(res["curve"]), "") << c.name;
        } else {
            EXPECT_TRUE(knownRefusal(st.error().message)) << c.name << ": " << st.error().message;
        }
    }
    // Gear calibration missing: no infinite speed in the grid.
    Json res = {{"curve", curve([](int i) { return 1800.0 + 40 * i; })}};
    // The profile has gear_speed but no gear_rpm, so converting RPM to road speed lacks its
    // divisor. Finalisation may refuse or carry on, but must not store an infinite speed.
    Status st = finalizeCurve(res, Json{{"gear_speed", 90}, {"start_rpm", 1800}, {"end_rpm", 4200}, {"smooth", 1}});
    if (st) {
        EXPECT_EQ(nonFinite(res), "");
    } else {
        EXPECT_TRUE(knownRefusal(st.error().message)) << st.error().message;
    }
}

}  // namespace
}  // namespace vt
