/*
 * Checks the two ways weather gets into a run's profile. manualWeather parses three typed texts
 * and stores them as final values, or refuses them and leaves the profile untouched.
 * applyRunWeather works after a capture: from the fetched values and the samples of the pull it
 * derives the local pressure by the median altitude and the head wind by the mean course. The
 * helpers build a profile and a run of identical good samples, and the tests then spoil one
 * property at a time to find the limits.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>

#include "model/profile.h"
#include "platform/local_time.h"
#include "vehsim/vehicle_sim.h"
#include "weather/run_weather.h"

using vt::Json;
using vt::Sample;
using vt::Samples;

namespace {

// 2024-05-01T12:00:00Z
const vt::WallTime kNow = vt::WallTime{} + std::chrono::seconds(1714564800);

// The gear data tie 90 km/h, or 25 m/s, to 3000 RPM, which is 120 RPM per m/s. The evaluated range
// of 1800 to 4200 RPM is therefore 15 to 35 m/s, and the tests choose speeds by that.
Json baseProfile() {
    return Json{{"name", "Test"}, {"gear_speed", 90}, {"gear_rpm", 3000}, {"start_rpm", 1800}, {"end_rpm", 4200},
                {"temp", 15},     {"pressure", 1013}, {"wind", 0}};
}

// Adds what a fetch leaves for the later correction: pressure at sea level, wind speed and the
// direction the wind blows from, in degrees. The plain pressure and wind fields keep their
// starting values.
Json fetched(double pressureSL, double speed, double from) {
    Json p = baseProfile();
    p["weather_source"] = "MET Norway";
    p["weather_pressure_sl"] = pressureSL;
    p["weather_speed"] = speed;
    p["weather_from"] = from;
    p["weather_time"] = "2024-05-01T12:00:00Z";
    return p;
}

// A pull sample at 90 km/h (3000 RPM in the profile above), good on every count.
Sample pull(double t, double alt, double heading) {
    Sample s;
    s.setT(t);
    s.setV(25);
    s.setValid(true);
    s.sv = 12;
    // Optional fields need their flag as well as a value; a sample whose flag is cleared counts as
    // not having the field.
    s.set(Sample::kSv);
    s.sacc = 0.05;
    s.set(Sample::kSacc);
    s.alt = alt;
    s.set(Sample::kAlt);
    s.vacc = 2;
    s.set(Sample::kVacc);
    s.heading = heading;
    s.set(Sample::kHeading);
    s.headacc = 1;
    s.set(Sample::kHeadacc);
    s.setSource("UBX");
    return s;
}

// Identical samples 0.1 s apart, so the median altitude and the mean heading are simply the
// arguments.
Samples straight(int n, double alt, double heading) {
    Samples l;
    for (int i = 0; i < n; ++i) l.push_back(pull(i * 0.1, alt, heading));
    return l;
}

}  // namespace

// Covers a wrong number of texts, values just outside the limits, empty text, and "nan" and "inf",
// which some number parsers accept.
TEST(ManualWeather, Refusals) {
    struct Case {
        std::vector<std::string> texts;
        const char* message;
    } cases[] = {
        {{"15", "1013"}, "Uzupełnij temperaturę, ciśnienie i wiatr"},
        {{"15", "1013", "0", "1"}, "Uzupełnij temperaturę, ciśnienie i wiatr"},
        {{"61", "1013", "0"}, "Temperatura °C: podaj liczbę od -40 do 60"},
        {{"-40,5", "1013", "0"}, "Temperatura °C: podaj liczbę od -40 do 60"},
        {{"", "1013", "0"}, "Temperatura °C: podaj liczbę od -40 do 60"},
        {{"15", "abc", "0"}, "Ciśnienie lokalne hPa: podaj liczbę od 750 do 1100"},
        {{"15", "749.9", "0"}, "Ciśnienie lokalne hPa: podaj liczbę od 750 do 1100"},
        {{"15", "1013", "nan"}, "Wiatr m/s: podaj liczbę od -25 do 25"},
        {{"15", "1013", "inf"}, "Wiatr m/s: podaj liczbę od -25 do 25"},
        {{"15", "1013", "25.01"}, "Wiatr m/s: podaj liczbę od -25 do 25"},
        // The first bad field is the one named.
        {{"99", "5", "99"}, "Temperatura °C: podaj liczbę od -40 do 60"},
    };
    for (const Case& c : cases) {
        Json p = baseProfile();
        Json before = p;
        auto st = vt::manualWeather(p, c.texts, kNow);
        ASSERT_FALSE(st) << c.message;
        EXPECT_EQ(st.error().message, c.message);
        // The profile must be unchanged even when the first texts were good and a later one
        // failed, so values may be stored only after the last check.
        EXPECT_EQ(p, before) << c.message;
    }
}

TEST(ManualWeather, StoresValuesSourceAndTime) {
    // Starts from a fetched profile to show that typing values also replaces the source, which
    // otherwise would still allow the correction after the capture.
    Json p = fetched(1020, 5, 90);
    // Spaces around the number and a decimal comma are accepted: " 12,5 " becomes 12.5.
    auto st = vt::manualWeather(p, {" 12,5 ", "1005", "-3"}, kNow);
    ASSERT_TRUE(st) << st.error().message;
    EXPECT_EQ(vt::num(p, "temp"), 12.5);
    EXPECT_EQ(vt::num(p, "pressure"), 1005);
    EXPECT_EQ(vt::num(p, "wind"), -3);
    EXPECT_EQ(p["weather_source"], "Ręczne");
    EXPECT_EQ(p["pressure_source"], "lokalne");
    EXPECT_EQ(p["weather_time"], vt::rfc3339(vt::localTime(kNow)));
    // Range ends are accepted.
    EXPECT_TRUE(vt::manualWeather(p, {"-40", "750", "25"}, kNow));
    EXPECT_TRUE(vt::manualWeather(p, {"60", "1100", "-25"}, kNow));
    // Manual values are final: the end-of-capture correction leaves them.
    Json after = p;
    // Forty good samples at 800 m would clearly lower the pressure if the manual source were not
    // respected.
    vt::applyRunWeather(after, straight(40, 800, 0));
    EXPECT_EQ(after, p);
}

TEST(RunWeather, OnlyAutomaticSourcesAreCorrected) {
    // Sources are compared exactly: "met norway" in small letters is not taken for the service,
    // and neither is an empty source.
    for (const char* src : {"Model offline", "Ręczne", "", "met norway"}) {
        Json p = fetched(1013, 5, 0);
        p["weather_source"] = src;
        Json before = p;
        vt::applyRunWeather(p, straight(40, 300, 0));
        EXPECT_EQ(p, before) << src;
    }
    Json bs = fetched(1013, 5, 0);
    bs["weather_source"] = "Bright Sky / DWD";
    vt::applyRunWeather(bs, straight(40, 300, 0));
    EXPECT_EQ(bs["pressure_source"], "GNSS");
}

TEST(RunWeather, PressureNeedsTenReliableAltitudes) {
    // 1013 hPa at sea level, median altitude 300 m, 15 °C: about 977.6 hPa.
    for (int good : {9, 10}) {
        Samples l = straight(30, 300, 0);
        // Spoils the altitude accuracy from index good onwards, leaving exactly 9 or 10 usable
        // altitudes among 30 samples.
        for (int i = good; i < 30; ++i) l[i].vacc = 15.5;
        Json p = fetched(1013, 0, 0);
        vt::applyRunWeather(p, l);
        if (good == 9) {
            // With too few altitudes the pressure stays at the sea-level value and is marked as
            // coming from the model, so a reader of the profile can tell that it was not
            // corrected.
            EXPECT_EQ(vt::num(p, "pressure"), 1013);
            EXPECT_EQ(p["pressure_source"], "model");
            EXPECT_EQ(p["weather_alt_ok"], false);
        } else {
            EXPECT_NEAR(vt::num(p, "pressure"), 977.6, 0.05);
            EXPECT_EQ(p["pressure_source"], "GNSS");
            EXPECT_EQ(p["weather_alt_ok"], true);
        }
    }
    // vacc exactly 15 m still counts.
    Samples l = straight(10, 300, 0);
    for (Sample& s : l) s.vacc = 15;
    Json p = fetched(1013, 0, 0);
    vt::applyRunWeather(p, l);
    EXPECT_EQ(p["pressure_source"], "GNSS");
}

TEST(RunWeather, OnlyGoodPullSamplesInTheRangeCount) {
    // Ten pull samples at sea level; every other kind of sample claims 2000 m
    // and would move the median if it were counted.
    Samples l = straight(10, 0, 0);
    // Adds twelve bad samples of one kind, more than the ten good ones. If a single kind were
    // counted, both middle values of the 22 altitudes would be 2000 m and the pressure would drop
    // far below 1013.
    auto add = [&](void (*spoil)(Sample&)) {
        for (int i = 0; i < 12; ++i) {
            // The time grows with the list, so the samples stay in order whichever kinds were
            // added before.
            Sample s = pull(10 + static_cast<double>(l.size()) * 0.1, 2000, 0);
            spoil(s);
            l.push_back(s);
        }
    };
    add([](Sample& s) { s.setPhase("coast"); });
    add([](Sample& s) { s.setPhase("transition"); });
    add([](Sample& s) { s.setValid(false); });
    add([](Sample& s) { s.sv = 5; });
    add([](Sample& s) { s.setV(4.9); });           // below 5 m/s
    // At 120 RPM per m/s this is 1799 RPM, one below the range, and the next one is 4201, one
    // above it.
    add([](Sample& s) { s.setV(1799.0 / 120); });  // below start_rpm
    add([](Sample& s) { s.setV(4201.0 / 120); });  // above end_rpm
    add([](Sample& s) { s.clear(Sample::kVacc); });
    Json p = fetched(1013, 0, 0);
    vt::applyRunWeather(p, l);
    EXPECT_EQ(p["pressure_source"], "GNSS");
    // At altitude 0 the correction factor is exactly 1, so 1013 comes back unchanged.
    EXPECT_NEAR(vt::num(p, "pressure"), 1013, 1e-9);
    // An empty phase is the pull.
    Samples e = straight(10, 300, 0);
    for (Sample& s : e) s.setPhase("");
    p = fetched(1013, 0, 0);
    vt::applyRunWeather(p, e);
    EXPECT_EQ(p["pressure_source"], "GNSS");
}

// The expected wind is the speed times the cosine of the angle between the wind's origin and the
// course: positive against the car, negative from behind. For course 270 and wind from 90 that is
// 4 × cos 180° = -4.
TEST(RunWeather, HeadWindAlongTheCourse) {
    const double deg = std::numbers::pi / 180;
    struct Case {
        double heading, otherHeading;  // every second sample takes the other heading
        double from, wind;
    } cases[] = {
        {0, 0, 90, 0},                      // crosswind from the east while driving north
        {90, 90, 90, 4},                    // driving east into it
        {270, 270, 90, -4},                 // tail wind
        {359, 1, 1, 4 * std::cos(1 * deg)},  // headings average across north to 0
    };
    for (const Case& c : cases) {
        Json p = fetched(1013, 4, c.from);
        // A leftover value that must be replaced; without it the crosswind case could pass with a
        // 0 that was never computed.
        p["wind"] = 7;
        Samples l = straight(20, 0, c.heading);
        // Half the samples point to 359° and half to 1°. A plain average would give 180° and turn
        // the head wind into a tail wind; averaging as directions gives 0°.
        for (size_t i = 0; i < l.size(); i += 2) l[i].heading = c.otherHeading;
        vt::applyRunWeather(p, l);
        EXPECT_NEAR(vt::num(p, "wind"), c.wind, 1e-9) << c.heading;
        EXPECT_EQ(p["weather_heading_ok"], true);
    }
}

// Two reasons for having no usable course: headings that spread too far, and just nine headings
// with a good enough accuracy. Both must set the wind to 0 instead of keeping the old value of 3.
TEST(RunWeather, WindingRoadOrTooFewHeadingsDropTheWind) {
    // Headings alternating 0° and 60°: mean resultant length cos 30° ≈ 0.866.
    Samples winding = straight(20, 0, 0);
    for (size_t i = 0; i < winding.size(); i += 2) winding[i].heading = 60;
    Samples nine = straight(20, 0, 90);
    for (size_t i = 9; i < nine.size(); ++i) nine[i].headacc = 10.5;
    for (const Samples& l : {winding, nine}) {
        Json p = fetched(1013, 6, 90);
        p["wind"] = 3;
        vt::applyRunWeather(p, l);
        EXPECT_EQ(vt::num(p, "wind"), 0);
        EXPECT_EQ(p["weather_heading_ok"], false);
    }
}

TEST(RunWeather, MissingSnapshotValuesFallBackToTheModel) {
    Json p = fetched(1013, 4, 90);
    // The twenty altitudes are good, but without a sea-level pressure there is nothing to correct,
    // so the altitude is reported as unused.
    p.erase("weather_pressure_sl");
    p.erase("weather_speed");
    vt::applyRunWeather(p, straight(20, 300, 90));
    EXPECT_EQ(vt::num(p, "pressure"), 1013);
    EXPECT_EQ(p["pressure_source"], "model");
    EXPECT_EQ(p["weather_alt_ok"], false);
    EXPECT_EQ(vt::num(p, "wind"), 0);
    // No samples at all.
    Json q = fetched(1013, 4, 90);
    // The old local value 990 must not survive: without samples the pressure goes back to the
    // fetched sea-level value.
    q["pressure"] = 990;
    vt::applyRunWeather(q, {});
    EXPECT_EQ(vt::num(q, "pressure"), 1013);
    EXPECT_EQ(q["weather_heading_ok"], false);
}

// Repeats the correction on a simulated climb, where the altitude changes during the pull, and
// recomputes the expected pressure independently from the raw samples.
TEST(RunWeather, SimulatedPullOnAHill) {
    vt::sim::Gnss g;
    g.alt = 450;
    g.heading = 45;
    vt::sim::Car car;
    car.grade = 1;
    vt::sim::VehicleSim sim(car, {}, g);
    Samples raw = sim.capturedRaw();
    Json p = sim.profile();
    p["weather_source"] = "Bright Sky / DWD";
    p["weather_pressure_sl"] = 1020;
    p["weather_speed"] = 5;
    // The car heads for 45° and the wind comes from the opposite side, so it counts fully as a
    // tail wind: 5 × cos 180° = -5.
    p["weather_from"] = 225;  // from behind
    vt::applyRunWeather(p, raw);
    EXPECT_NEAR(vt::num(p, "wind"), -5, 1e-6);
    // The median altitude over the evaluated range of the pull.
    std::vector<double> alts;
    for (const Sample& s : raw)
        if (s.phase.empty() && vt::rpm(p, s.v) >= 1800 && vt::rpm(p, s.v) <= 4200) alts.push_back(s.alt);
    ASSERT_GE(alts.size(), 10u);
    // The mean of the two middle altitudes; with an odd count both indexes name the same element,
    // for example index 2 of 5. No sorting is needed, because the altitude rises through the
    // climb.
    double h = alts[(alts.size() - 1) / 2] / 2 + alts[alts.size() / 2] / 2;  // already ascending uphill
    // The barometric formula at 15 °C, or 288.15 K, with standard gravity and the gas constant of
    // dry air. A median of 450 m would give about 967 hPa.
    EXPECT_NEAR(vt::num(p, "pressure"), 1020 * std::exp(-9.80665 * h / (288.15 * 287.05)), 1e-9);
    EXPECT_GT(h, 450);
}
