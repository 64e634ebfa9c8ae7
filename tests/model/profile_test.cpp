/*
 * Pins how a loose Json record becomes a usable vehicle profile, and how the numeric helpers
 * around it behave. profile either refuses the record with a Polish message or returns a completed
 * copy, with gaps filled from the defaults in the params table; checkProfile yields the same
 * record together with typed values. Both return a result that holds a value or an error, so the
 * tests assert which one it is before reading it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "model/json.h"
#include "model/profile.h"

using vt::Json;

TEST(Profile, EmptyRecordGetsAllDefaults) {
    auto p = vt::profile(Json{{"name", "Golf"}});
    ASSERT_TRUE(p) << p.error().message;
    for (const auto& row : vt::params()) EXPECT_EQ(vt::num(*p, row.key), row.def) << row.key;
    // The loop above passes for whatever rows the table holds, so the fixed count is what makes an
    // added or removed parameter show up here.
    EXPECT_EQ(vt::params().size(), 17u);
}

// A missing, blank or non-text name gets one and the same message. Two rows lie just outside what
// the next test accepts: smooth 0.39 against 0.4, and a span of 2099 - 1800 = 299 RPM against 300.
TEST(Profile, Refusals) {
    struct Case {
        Json in;
        const char* msg;
    } cases[] = {
        {Json::object(), "Podaj nazwę auta"},
        {Json(nullptr), "Podaj nazwę auta"},
        {Json{{"name", "  \t"}}, "Podaj nazwę auta"},
        {Json{{"name", 5}}, "Podaj nazwę auta"},
        {Json{{"name", "A"}, {"smooth", 0.39}}, "Nieprawidłowa wartość: smooth"},
        {Json{{"name", "A"}, {"mass", "1400"}}, "Nieprawidłowa wartość: mass"},  // a string reads as 0
        {Json{{"name", "A"}, {"temp", NAN}}, "Nieprawidłowa wartość: temp"},
        {Json{{"name", "A"}, {"grade", INFINITY}}, "Nieprawidłowa wartość: grade"},
        {Json{{"name", "A"}, {"start_rpm", 1800}, {"end_rpm", 2099}}, "Za mały zakres RPM"},
    };
    for (const auto& c : cases) {
        auto p = vt::profile(c.in);
        ASSERT_FALSE(p) << c.in.dump();
        EXPECT_EQ(p.error().message, c.msg) << c.in.dump();
    }
}

TEST(Profile, BoundariesPassAndInputIsNotChanged) {
    for (double s : {0.4, 2.0}) {
        Json in{{"name", "A"}, {"smooth", s}, {"start_rpm", 1800}, {"end_rpm", 2100}, {"extra", "kept"}};
        // Comparing with a copy taken before the call shows that the defaults go into the returned
        // record and not into the caller's. Keys the table does not know, such as "extra", must
        // come through as they were.
        Json copy = in;
        auto p = vt::profile(in);
        ASSERT_TRUE(p) << p.error().message;
        EXPECT_EQ(in, copy);
        EXPECT_EQ((*p)["extra"], "kept");
        EXPECT_EQ((*p)["smooth"], s);
    }
    // A null value is replaced by the default.
    auto p = vt::profile(Json{{"name", "A"}, {"mass", nullptr}});
    ASSERT_TRUE(p);
    EXPECT_EQ(vt::num(*p, "mass"), 1400);
}

TEST(Profile, CheckedOnceWithItsValuesAndTheSameRefusals) {
    Json in{{"name", "A"}, {"mass", 1520.5}, {"rot", 4}, {"cda", 0.8}, {"eff", 88}, {"temp", -3}, {"pressure", 990},
            {"wind", -2.5}, {"grade", 1.5}, {"smooth", 0.6}, {"gear", 4}, {"gear_speed", 41}, {"auto_end", true},
            {"coast", false}, {"card", "kept"}};
    auto c = vt::checkProfile(in);
    ASSERT_TRUE(c) << c.error().message;
    // Ties the two entry points together: whatever profile fills in or keeps, checkProfile must
    // hold too. The checks that follow cover the typed side.
    EXPECT_EQ(c->record(), *vt::profile(in));
    const vt::ProfileValues& v = c->values();
    EXPECT_EQ(v.massKg, 1520.5);
    EXPECT_EQ(v.rotatingPercent, 4);
    EXPECT_EQ(v.cdaM2, 0.8);
    EXPECT_EQ(v.efficiencyPercent, 88);
    EXPECT_EQ(v.temperatureC, -3);
    EXPECT_EQ(v.pressureHpa, 990);
    EXPECT_EQ(v.headWindMs, -2.5);
    EXPECT_EQ(v.gradePercent, 1.5);
    EXPECT_EQ(v.smoothingS, 0.6);
    EXPECT_EQ(v.gear, 4);
    EXPECT_EQ(v.gearSpeedKmh, 41);
    EXPECT_EQ(v.gearRpm, 3000);  // the default filled in
    // crr is absent from the input as well, so this is a default too.
    EXPECT_EQ(v.crr, 0.012);
    EXPECT_TRUE(v.autoEnd);
    EXPECT_FALSE(v.coast);
    EXPECT_EQ(c->record()["card"], "kept");
    // The same words as the untyped check, from the same place.
    auto bad = vt::checkProfile(Json{{"name", "A"}, {"mass", 250}});
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message, "Nieprawidłowa wartość: mass");
}

TEST(Profile, EffectiveMassAddsTheRotatingShare) {
    EXPECT_EQ(vt::effectiveMass(1400, 3), 1442);
    EXPECT_EQ(vt::effectiveMass(1400, 0), 1400);
    EXPECT_EQ(vt::effectiveMass(Json{{"mass", 1000}, {"rot", 15}}), 1150);
    // As every computation wrote it before it had a name: the same bits.
    for (double m : {300.0, 1234.5, 6000.0})
        for (double r : {0.0, 2.7, 3.0, 15.0}) {
            // EXPECT_EQ compares doubles exactly. Swapping the two factors cannot change the
            // product, but a rewrite as m + m * r / 100 rounds at other points and could differ in
            // the last bit.
            EXPECT_EQ(vt::effectiveMass(m, r), (1 + r / 100) * m);
            EXPECT_EQ(vt::effectiveMass(m, r), m * (1 + r / 100));
        }
    auto c = vt::checkProfile(Json{{"name", "A"}, {"mass", 1500}, {"rot", 5}});
    ASSERT_TRUE(c);
    EXPECT_EQ(c->values().effectiveMassKg(), 1575);
    EXPECT_EQ(vt::findParam("end_rpm")->max, vt::kAutoEndRpm);
}

// A wrong type, a missing key or an array in place of an object all read as 0 without an error, so
// a caller cannot tell them from a real 0.
TEST(Numeric, NumReadsOnlyNumbers) {
    EXPECT_EQ(vt::num(Json(2.5)), 2.5);
    EXPECT_EQ(vt::num(Json(-7)), -7);
    EXPECT_EQ(vt::num(Json(7u)), 7);
    EXPECT_EQ(vt::num(Json("12")), 0);
    EXPECT_EQ(vt::num(Json(true)), 0);
    EXPECT_EQ(vt::num(Json::object()), 0);
    EXPECT_EQ(vt::num(Json{{"a", 3}}, "b"), 0);
    EXPECT_EQ(vt::num(Json::array({1}), "a"), 0);
}

TEST(Numeric, RoundHalvesAwayFromZero) {
    EXPECT_EQ(vt::round(0, 2.5), 3);
    EXPECT_EQ(vt::round(0, -2.5), -3);
    EXPECT_DOUBLE_EQ(vt::round(1, 2.26), 2.3);
    // The first argument is the number of decimals. The double nearest to 1.005 lies slightly
    // below it, so the added 1e-12 lifts the value clearly past the half.
    EXPECT_DOUBLE_EQ(vt::round(2, 1.005 + 1e-12), 1.01);
}

TEST(Numeric, ValParsesFormText) {
    EXPECT_EQ(*vt::val("12,5"), 12.5);
    EXPECT_EQ(*vt::val("  1400 \t"), 1400);
    EXPECT_EQ(*vt::val("-3.25"), -3.25);
    // The comma is a decimal mark, never a thousands separator, so "1,400.5" is refused. C's
    // strtod accepts nan, inf and 0x10, so a switch to a bare strtod would fail here.
    for (const char* bad : {"1,400.5", "nan", "inf", "-inf", "", "  ", "12a", "+-1", "0x10"}) {
        auto r = vt::val(bad);
        ASSERT_FALSE(r) << bad;
        EXPECT_EQ(r.error().message, "Uzupełnij poprawnie parametry liczbowe");
    }
}

TEST(Numeric, RpmFollowsGearCalibration) {
    Json p{{"gear_rpm", 3000}, {"gear_speed", 90}};
    // The calibration speed is in km/h but the argument is in m/s. Without the factor 3.6 the
    // result would be 25 / 90 * 3000, about 833.
    EXPECT_DOUBLE_EQ(vt::rpm(p, 25.0), 3000);  // 25 m/s = 90 km/h
}
