/*
 * Checks both directions between the vehicle form and its data: reading the fields into a run
 * profile, and writing a saved vehicle card back into the fields. No window is needed, because a
 * fake form keeps texts, check boxes, lists and selections in maps that the tests fill and inspect
 * directly. In the reading tests Rig joins that form to the view state and the saved vehicles, and
 * most of them change a field or two and read again, so the form must start out acceptable. The
 * last test covers the weather options taken from the screen, which are built from plain values
 * and no form.
 */
#include "view/form_profile.h"

#include <gtest/gtest.h>

#include "fake_form.h"
#include "model/profile.h"

namespace vt {
namespace {

using test::FakeForm;
using view::FormState;
using view::ProfileSources;

// The form, state and vehicles of one test. Each test or table case builds a new one, so a field
// edited in one case cannot reach the next.
struct Rig {
    FakeForm form;
    FormState state;
    std::vector<Json> vehicles;
    // The sources only point at this Rig's vehicles, so they must not outlive it. No weather is
    // set here, which is why profiles read through get() report "Model offline" unless manual
    // weather is on.
    ProfileSources src() const {
        ProfileSources s;
        s.vehicles = &vehicles;
        return s;
    }
    // Builds the sources anew on each call, so edits made between two reads count. The profile is
    // reduced to its JSON record, which lets tests look values up by key, while an error passes
    // through unchanged so its message can be compared.
    Result<Json> get() const {
        auto p = view::getProfile(form, state, src());
        if (!p) return std::unexpected(p.error());
        return p->record();
    }
};

// The hidden fields are given values that differ from the defaults, such as a CdA of 2.5 against
// 0.75 and an end of 3000 against 12000, so reading one by mistake would show. The drive is the
// exception: it still counts in simple mode, and RWD gives the efficiency of 88.
TEST(FormProfile, SimpleModeUsesDefaultsWhateverTheHiddenFieldsHold) {
    Rig r;
    r.form.texts[Ctl::Drive] = "RWD";
    r.form.texts[Ctl::Cda] = "2.5";    // hidden advanced CdA
    r.form.texts[Ctl::EndRpm] = "3000";     // hidden end RPM
    r.form.checks[Ctl::Coast] = false;     // hidden coast check
    r.form.checks[Ctl::AutoEnd] = false;
    auto p = r.get();
    ASSERT_TRUE(p) << p.error().message;
    EXPECT_EQ(num(*p, "eff"), 88);
    EXPECT_EQ(num(*p, "cda"), 0.75);
    EXPECT_TRUE(isTrue(*p, "coast"));
    EXPECT_TRUE(isTrue(*p, "auto_end"));
    EXPECT_EQ(num(*p, "start_rpm"), 1800);
    EXPECT_EQ(num(*p, "end_rpm"), 12000);
    EXPECT_EQ(num(*p, "gear_rpm"), 3000);
    EXPECT_EQ(str(*p, "name"), "Nieprzypisany pojazd");
    EXPECT_EQ(str(*p, "weather_source"), "Model offline");
    EXPECT_EQ(str(*p, "drive"), "RWD");
    // The count pins the parameter table, and the loop then demands that each of its keys is in
    // the record even when the form did not supply the value. A new parameter has to raise the
    // count here.
    EXPECT_EQ(params().size(), 17u);
    for (const Param& row : params()) EXPECT_TRUE(has(*p, row.key)) << row.key;
}

TEST(FormProfile, DriveSetsEfficiencyInSimpleMode) {
    struct Case {
        const char* drive;
        double eff;
    } cases[] = {{"FWD", 90}, {"RWD", 88}, {"AWD", 85}};
    for (const Case& c : cases) {
        Rig r;
        r.form.texts[Ctl::Drive] = c.drive;
        auto p = r.get();
        ASSERT_TRUE(p) << c.drive;
        EXPECT_EQ(num(*p, "eff"), c.eff) << c.drive;
    }
}

TEST(FormProfile, AdvancedModeReadsTheFieldsButNeverTheWeatherOnes) {
    Rig r;
    r.form.checks[Ctl::Advanced] = true;
    // The end field is read only with the automatic end off; otherwise the record would hold 12000
    // instead of 5200.
    r.form.checks[Ctl::AutoEnd] = false;
    r.form.checks[Ctl::Coast] = false;
    r.form.texts[Ctl::Drive] = "AWD";
    r.form.texts[Ctl::StartRpm] = "2000";
    r.form.texts[Ctl::EndRpm] = "5200";
    r.form.texts[Ctl::Cda] = "0,62";
    r.form.texts[Ctl::Efficiency] = "92";
    r.form.texts[Ctl::Temperature] = "30";    // temperature field: weather, not a parameter
    r.form.texts[Ctl::Pressure] = "900";
    r.form.texts[Ctl::Grade] = "1.5";
    r.form.texts[Ctl::Smoothing] = "1,4";
    auto p = r.get();
    ASSERT_TRUE(p) << p.error().message;
    EXPECT_EQ(num(*p, "cda"), 0.62);
    EXPECT_EQ(num(*p, "eff"), 92);  // the typed value, not the AWD default
    EXPECT_EQ(num(*p, "grade"), 1.5);
    EXPECT_EQ(num(*p, "smooth"), 1.4);
    EXPECT_EQ(num(*p, "start_rpm"), 2000);
    EXPECT_EQ(num(*p, "end_rpm"), 5200);
    EXPECT_FALSE(isTrue(*p, "coast"));
    EXPECT_FALSE(isTrue(*p, "auto_end"));
    EXPECT_EQ(num(*p, "temp"), 15);
    EXPECT_EQ(num(*p, "pressure"), 1013);
    EXPECT_EQ(num(*p, "wind"), 0);
}

// The text cannot be parsed, so acceptance shows that the field is skipped altogether, not read
// and then overridden. The test relies on the fake form starting with the automatic end checked.
TEST(FormProfile, AutomaticEndIgnoresTheEndField) {
    Rig r;
    r.form.checks[Ctl::Advanced] = true;
    r.form.texts[Ctl::EndRpm] = "not a number";
    auto p = r.get();
    ASSERT_TRUE(p) << p.error().message;
    EXPECT_EQ(num(*p, "end_rpm"), 12000);
}

// Each row spoils one field of an otherwise acceptable form, so the message can only come from
// that field. Text that is no finite number and a number out of range are told apart: smoothing
// "abc" gets the hint with the limits, while "2,5" parses as 2.5 and is refused as above 2.0.
TEST(FormProfile, RefusalsCarryTheirMessages) {
    struct Case {
        const char* what;
        Ctl field;
        const char* text;
        // Set for the rows whose field counts only in advanced mode; in simple mode the bad CdA
        // would be ignored and the profile accepted.
        bool advanced;
        const char* message;
    } cases[] = {
        {"letters in the mass", Ctl::Mass, "14OO", false, "Uzupełnij poprawnie parametry liczbowe"},
        {"empty mass", Ctl::Mass, "", false, "Uzupełnij poprawnie parametry liczbowe"},
        {"mass below the table", Ctl::Mass, "250", false, "Nieprawidłowa wartość: Masa całkowita [kg]"},
        {"nan calibration", Ctl::GearSpeed, "nan", false, "Uzupełnij poprawnie parametry liczbowe"},
        {"inf gear", Ctl::Gear, "inf", false, "Uzupełnij poprawnie parametry liczbowe"},
        {"thousands separator", Ctl::Mass, "1,400.5", false, "Uzupełnij poprawnie parametry liczbowe"},
        {"empty drive", Ctl::Drive, "", false, "Wybierz napęd"},
        {"smoothing above range", Ctl::Smoothing, "2,5", false, "Nieprawidłowa wartość: Wygładzanie [s]"},
        {"smoothing letters", Ctl::Smoothing, "abc", false, "Wygładzanie: wpisz od 0,4 do 2,0 s"},
        {"advanced CdA letters", Ctl::Cda, "x", true, "Uzupełnij poprawnie parametry liczbowe"},
        {"small RPM range", Ctl::StartRpm, "4000", true, "Za mały zakres RPM"},
    };
    for (const Case& c : cases) {
        Rig r;
        r.form.checks[Ctl::Advanced] = c.advanced;
        // Needed for the RPM row: with the automatic end the run would reach to 12000, and a start
        // of 4000 would not be too close to it.
        if (c.advanced) r.form.checks[Ctl::AutoEnd] = false;
        r.form.texts[c.field] = c.text;
        // The copy catches a changed text, and the write counter also catches a write that puts
        // the same text back. Edits the test makes directly in the map are not counted, hence the
        // expected zero.
        auto before = r.form.texts;
        auto p = r.get();
        ASSERT_FALSE(p) << c.what;
        EXPECT_EQ(p.error().message, c.message) << c.what;
        EXPECT_EQ(r.form.texts, before) << c.what << ": a refused form is left as typed";
        EXPECT_EQ(r.form.writes, 0) << c.what;
    }
}

// Spaces around a number are ignored, and a comma or a point may mark the decimals, but not both
// at once: "1,400.5" is refused in the table above.
TEST(FormProfile, AcceptedNumberForms) {
    Rig r;
    r.form.texts[Ctl::Mass] = "  1520,5 ";
    r.form.texts[Ctl::GearSpeed] = "62.25";
    auto p = r.get();
    ASSERT_TRUE(p) << p.error().message;
    EXPECT_EQ(num(*p, "mass"), 1520.5);
    EXPECT_EQ(num(*p, "gear_speed"), 62.25);
}

// The weighed mass keeps its provenance only while the typed mass equals the weighed value. At
// 1500 the flag and the source "Waga" stay; at 1520 the flag is cleared and the source says the
// mass was changed by hand.
TEST(FormProfile, SavedVehicleAndItsMassProvenance) {
    Rig r;
    r.vehicles.push_back(Json{{"id", 7}, {"name", "Golf 1.9 TDI"}, {"mass", 1500}, {"mass_weighed", true},
                              {"mass_weighed_value", 1500}, {"mass_source", "Waga"}, {"plate", "WX 1"},
                              {"detected_end_rpm", 4300}, {"humidity", 40}, {"weather_from", 20}});
    // The selected row leads to the vehicle through its id, 7, not its position or text. The
    // record's name is therefore the card's "Golf 1.9 TDI" and not the list's "Golf".
    r.form.lists[Ctl::Vehicle] = {{"—", 0}, {"Golf", 7}};
    r.form.selection[Ctl::Vehicle] = 1;

    r.form.texts[Ctl::Mass] = "1500";
    auto same = r.get();
    ASSERT_TRUE(same) << same.error().message;
    EXPECT_TRUE(isTrue(*same, "mass_weighed"));
    EXPECT_EQ(str(*same, "mass_source"), "Waga");
    EXPECT_EQ(str(*same, "name"), "Golf 1.9 TDI");
    EXPECT_EQ(str(*same, "plate"), "WX 1");
    // The card holds these keys, yet they must not be carried into the new profile, while others
    // such as the plate are.
    for (const char* gone : {"detected_end_rpm", "humidity", "weather_from"}) EXPECT_FALSE(has(*same, gone)) << gone;

    r.form.texts[Ctl::Mass] = "1520";
    auto changed = r.get();
    ASSERT_TRUE(changed);
    EXPECT_FALSE(isTrue(*changed, "mass_weighed"));
    EXPECT_EQ(str(*changed, "mass_source"), "Masa ręcznie zmieniona (niezweryfikowana)");
}

// The saved Audi is in the vehicles from the start but not selected, so its presence alone must
// not displace the catalogue entry. The entry's mass source follows the same rule as a weighed
// mass: kept at the catalogue's 1350, replaced at 1400.
TEST(FormProfile, PendingCatalogSelectionOnlyWithoutASavedVehicle) {
    Rig r;
    r.state.pendingCatalog = Json{{"name", "Skoda Octavia"}, {"catalog_selected_mass", 1350}, {"engine", "1.6 TDI"},
                                  {"mass_source", "Katalog"}};
    r.vehicles.push_back(Json{{"id", 3}, {"name", "Audi"}});

    r.form.texts[Ctl::Mass] = "1350";
    auto p = r.get();
    ASSERT_TRUE(p);
    EXPECT_EQ(str(*p, "name"), "Skoda Octavia");
    EXPECT_EQ(str(*p, "engine"), "1.6 TDI");
    EXPECT_EQ(str(*p, "mass_source"), "Katalog");

    r.form.texts[Ctl::Mass] = "1400";
    p = r.get();
    ASSERT_TRUE(p);
    EXPECT_EQ(str(*p, "mass_source"), "Masa ręcznie zmieniona (niezweryfikowana)");

    // get() is const, so the pending entry is still in the state here. The selection alone must
    // outrank it and keep its catalogue keys out of the record.
    r.form.lists[Ctl::Vehicle] = {{"—", 0}, {"Audi", 3}};
    r.form.selection[Ctl::Vehicle] = 1;
    p = r.get();
    ASSERT_TRUE(p);
    EXPECT_EQ(str(*p, "name"), "Audi");
    EXPECT_FALSE(has(*p, "catalog_selected_mass"));
}

// The Audi is selected and would otherwise give the name. The flag in the record tells a name
// typed for the run from one taken from a vehicle.
TEST(FormProfile, NextRunNameWinsOverEveryVehicle) {
    Rig r;
    r.vehicles.push_back(Json{{"id", 3}, {"name", "Audi"}});
    r.form.lists[Ctl::Vehicle] = {{"—", 0}, {"Audi", 3}};
    r.form.selection[Ctl::Vehicle] = 1;
    r.state.nextRunName = "Audi po remapie";
    auto p = r.get();
    ASSERT_TRUE(p);
    EXPECT_EQ(str(*p, "name"), "Audi po remapie");
    EXPECT_TRUE(isTrue(*p, "custom_run_name"));
}

// Manual weather works without advanced mode and accepts a negative wind. A field that does not
// parse refuses the whole profile instead of falling back to a default, and the message has to
// name the field.
TEST(FormProfile, ManualWeather) {
    Rig r;
    r.form.checks[Ctl::ManualWeather] = true;
    r.form.texts[Ctl::Temperature] = "21,5";
    r.form.texts[Ctl::Pressure] = "980";
    r.form.texts[Ctl::Wind] = "-2";
    auto p = r.get();
    ASSERT_TRUE(p) << p.error().message;
    EXPECT_EQ(num(*p, "temp"), 21.5);
    EXPECT_EQ(num(*p, "pressure"), 980);
    EXPECT_EQ(num(*p, "wind"), -2);
    EXPECT_EQ(str(*p, "weather_source"), "Ręczne");

    r.form.texts[Ctl::Pressure] = "hPa";
    p = r.get();
    ASSERT_FALSE(p);
    EXPECT_NE(p.error().message.find("Ciśnienie"), std::string::npos) << p.error().message;
}

// Only the time differs between the two reads: the same snapshot is used when 30 minutes old and
// passed over when two hours old, which gives the offline model and its 15 degrees, not an error.
// The time is passed in, so the result does not depend on the clock.
TEST(FormProfile, AutomaticWeatherFromAUsableSnapshot) {
    Rig r;
    WeatherState w;
    w.enabled = true;
    w.last.At = std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000));
    w.last.Lat = 52.2;
    w.last.Lon = 21.0;
    w.last.Temp = 7.5;
    w.last.PressureSL = 1021;
    w.last.WindSpeed = 4;
    w.last.WindFrom = 270;
    w.last.Source = "Bright Sky / DWD";
    ProfileSources s = r.src();
    s.weather = &w;
    s.now = w.last.At + std::chrono::minutes(30);
    s.weatherIn.online = true;
    s.weatherIn.latestAge = 0.2;
    // A recent position about a kilometre from the snapshot's, so distance gives no reason to pass
    // the snapshot over.
    Sample at;
    at.setValid(true);
    at.lat = 52.21;
    at.lon = 21.01;
    at.set(Sample::kLat);
    at.set(Sample::kLon);
    s.weatherIn.latest = at;
    auto p = view::getProfile(r.form, r.state, s);
    ASSERT_TRUE(p) << p.error().message;
    EXPECT_EQ(str(p->record(), "weather_source"), "Bright Sky / DWD");
    // The record and the typed values carry the same temperature and have to agree.
    EXPECT_EQ(num(p->record(), "temp"), 7.5);
    EXPECT_EQ(p->values().temperatureC, 7.5);
    EXPECT_EQ(num(p->record(), "weather_pressure_sl"), 1021);

    s.now = w.last.At + std::chrono::hours(2);
    p = view::getProfile(r.form, r.state, s);
    ASSERT_TRUE(p);
    EXPECT_EQ(str(p->record(), "weather_source"), "Model offline");
    EXPECT_EQ(num(p->record(), "temp"), 15);
}

// The text has as many digits as it takes to read the same double back: 0.75 stays short, while
// 0.1 + 0.2 needs seventeen. Small values turn to an exponent between 0.0001 and 0.00001, large
// ones somewhere between 1e6 and 1e21.
TEST(FormLoad, PlainNumbers) {
    struct Case {
        double x;
        const char* text;
    } cases[] = {{1400, "1400"}, {0.75, "0.75"}, {0.012, "0.012"}, {1e6, "1000000"}, {-2.5, "-2.5"},
                 {0, "0"},       {0.0001, "0.0001"}, {0.00001, "1e-05"}, {1e21, "1e+21"}, {0.1 + 0.2, "0.30000000000000004"}};
    for (const Case& c : cases) EXPECT_EQ(view::plainNumber(c.x), c.text) << c.x;
}

// The form states the calibration as the speed at 3000 rpm, so a card's pair is rescaled before it
// is shown: 60 at 2000 rpm becomes 60 * 3000 / 2000 = 90. The same form is used for all the cards,
// so fields a later card lacks still hold what was there before.
TEST(FormLoad, ParametersOfACard) {
    FakeForm f;
    Json card{{"mass", 1532.5}, {"gear_speed", 60},  {"gear_rpm", 2000}, {"gear", 4},      {"start_rpm", 2000},
              {"end_rpm", 5000}, {"cda", 0.68},      {"temp", 33},       {"pressure", 990}, {"smooth", 1.2},
              {"drive", "AWD"},  {"auto_end", false}};
    view::loadParameters(f, &card);
    EXPECT_EQ(f.texts[Ctl::Mass], "1532.5");
    EXPECT_EQ(f.texts[Ctl::GearSpeed], "90") << "the calibration with the digits it has";
    EXPECT_EQ(f.texts[Ctl::Gear], "4");
    EXPECT_EQ(f.texts[Ctl::StartRpm], "2000");
    EXPECT_EQ(f.texts[Ctl::EndRpm], "5000");
    EXPECT_EQ(f.texts[Ctl::Cda], "0.68");
    EXPECT_EQ(f.texts[Ctl::Smoothing], "1.2");
    EXPECT_EQ(f.texts[Ctl::Crr], "0.012") << "a key the card lacks keeps the field";
    EXPECT_EQ(f.texts[Ctl::Temperature], "15") << "weather fields are never filled from a card";
    EXPECT_EQ(f.texts[Ctl::Pressure], "1013");
    EXPECT_FALSE(f.checks[Ctl::AutoEnd]);
    EXPECT_EQ(f.selection[Ctl::Drive], 2);

    // 46 * 3000 / 1500 = 92, shown without decimals because it is whole.
    Json odd{{"gear_speed", 46}, {"gear_rpm", 1500}, {"drive", "AWD"}};
    view::loadParameters(f, &odd);
    EXPECT_EQ(f.texts[Ctl::GearSpeed], "92");
    // 61 * 3000 / 3500 = 52.2857..., which is rounded, not cut, to 52.286.
    Json thirds{{"gear_speed", 61}, {"gear_rpm", 3500}};
    view::loadParameters(f, &thirds);
    EXPECT_EQ(f.texts[Ctl::GearSpeed], "52.286") << "three decimals at most";

    Json plain{{"mass", 1200}, {"drive", "RWD"}};
    view::loadParameters(f, &plain);
    EXPECT_TRUE(f.checks[Ctl::AutoEnd]) << "absent auto_end checks the box";
    EXPECT_EQ(f.selection[Ctl::Drive], 1);
    // A drive other than the known ones selects row 0 instead of keeping the RWD row chosen by the
    // previous card.
    Json other{{"drive", "4x4"}, {"auto_end", true}};
    view::loadParameters(f, &other);
    EXPECT_EQ(f.selection[Ctl::Drive], 0);

    // With no card even a write of an unchanged value would be wrong, so the counter is compared
    // and not the texts.
    int writes = f.writes;
    view::loadParameters(f, nullptr);
    EXPECT_EQ(f.writes, writes);
}

// Pending catalogue data and a typed run name belong to the earlier choice; if they stayed, the
// next profile could bear the wrong name. The speed is already given at 3000 rpm, so 45 is shown
// as it is.
TEST(FormLoad, NewVehicleChoiceDropsPendingState) {
    FakeForm f;
    FormState st;
    st.pendingCatalog = Json{{"name", "X"}};
    st.nextRunName = "nazwa";
    std::vector<Json> vehicles{Json{{"id", 5}, {"mass", 999}, {"gear_speed", 45}, {"gear_rpm", 3000}}};
    f.lists[Ctl::Vehicle] = {{"—", 0}, {"Fiat", 5}};
    f.selection[Ctl::Vehicle] = 1;
    f.texts[Ctl::VehicleLabel] = "Pojazd z katalogu";
    view::loadVehicle(f, st, vehicles);
    EXPECT_FALSE(st.pendingCatalog);
    EXPECT_TRUE(st.nextRunName.empty());
    EXPECT_EQ(f.texts[Ctl::VehicleLabel], "Pojazd z bazy");
    EXPECT_EQ(f.texts[Ctl::Mass], "999");
    EXPECT_EQ(f.texts[Ctl::GearSpeed], "45");

    // Id 77 is in the list but not among the vehicles, so the mass just typed must survive.
    f.lists[Ctl::Vehicle] = {{"—", 0}, {"gone", 77}};
    f.texts[Ctl::Mass] = "1111";
    view::loadVehicle(f, st, vehicles);
    EXPECT_EQ(f.texts[Ctl::Mass], "1111") << "an unknown id loads nothing";
}

}  // namespace
}  // namespace vt

#include "view/form_weather.h"

using vt::view::Ctl;
using vt::view::Page;
using vt::view::Tag;

namespace vt {
namespace {

// The result starts from the current options and takes over only what the screen supplies, so the
// shop lines and logos have to survive a call without studio edits. The weather stays as typed,
// "21,5" with its comma, unlike in a profile, where it becomes 21.5.
TEST(FormWeather, OptionsFromTheScreen) {
    options cur;
    cur.Shop = {"Warsztat", "", "", ""};
    cur.Logos[0].Enabled = true;
    auto o = view::optionsFromScreen(cur, true, {"21,5", "990", "-3"}, std::nullopt);
    ASSERT_TRUE(o) << o.error().message;
    EXPECT_TRUE(o->Manual);
    EXPECT_EQ(o->Weather, (std::vector<std::string>{"21,5", "990", "-3"}));
    EXPECT_EQ(o->Shop[0], "Warsztat") << "no studio edits: the shop lines stay";
    EXPECT_TRUE(o->Logos[0].Enabled);
    auto shop = view::optionsFromScreen(cur, false, {"15", "1013", "0"}, std::array<std::string, 4>{"A", "B", "C", "D"});
    ASSERT_TRUE(shop);
    EXPECT_EQ(shop->Shop[3], "D");
    EXPECT_FALSE(shop->Manual);
    // A pressure that is not one refuses, whichever way the box is.
    for (bool manual : {true, false}) {
        auto bad = view::optionsFromScreen(cur, manual, {"15", "hPa", "0"}, std::nullopt);
        ASSERT_FALSE(bad);
        EXPECT_NE(bad.error().message.find("Ciśnienie"), std::string::npos) << bad.error().message;
    }
}

}  // namespace
}  // namespace vt
