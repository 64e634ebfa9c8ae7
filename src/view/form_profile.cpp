/*
 * Builds the parameter record for a capture in layers, later ones overwriting earlier ones: a
 * placeholder name, the pending catalog data or the selected card, the form's fields, then weather
 * and the next-run name, with checkProfile last. The first failure returns at once, and the form
 * and its state are only read on this path. In the other direction, loadVehicle drops the state
 * left by other pages and fills the form from a card, writing numbers as text that reads back to
 * the same value.
 */
#include "view/form_profile.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "model/profile.h"
#include "store/database.h"
#include "view/user_words.h"
#include "weather/run_weather.h"

namespace vt::view {

namespace {

const Json* vehicleById(const std::vector<Json>* vehicles, std::int64_t id) {
    if (!vehicles || id == 0) return nullptr;
    return find(*vehicles, id);
}

// The key is written only after the text has parsed; on error the record keeps its earlier value.
Status readField(const FormAccess& form, Ctl id, Json& rec, const char* key) {
    auto x = val(form.text(id));
    if (!x) return std::unexpected(x.error());
    rec[key] = *x;
    return {};
}

}  // namespace

Result<CheckedProfile> getProfile(const FormAccess& form, const FormState& state, const ProfileSources& src) {
    Json p = Json::object();
    p["name"] = kUnassignedVehicle;

    std::int64_t selected = form.selectedData(Ctl::Vehicle);
    if (selected == 0 && state.pendingCatalog && state.pendingCatalog->is_object())
        for (const auto& [k, v] : state.pendingCatalog->items()) p[k] = v;
    if (const Json* card = vehicleById(src.vehicles, selected))
        for (const auto& [k, v] : card->items()) p[k] = v;

    std::string drive = form.text(Ctl::Drive);
    p["drive"] = drive;
    p["coast"] = form.checked(Ctl::Coast);
    p["auto_end"] = form.checked(Ctl::AutoEnd);
    // A card or catalog entry may have brought these keys along, so they are dropped from the
    // copy.
    for (const char* k : {"detected_end_rpm", "end_detection", "demo_end_rpm"}) p.erase(k);
    // The form always edits the calibration as km/h at 3000 RPM.
    p["gear_rpm"] = 3000;

    p["weather_source"] = kWeatherModel;
    bool advanced = form.checked(Ctl::Advanced);
    // Simple mode overrides what the card supplied: each advanced key returns to its default, and
    // AWD or RWD then replaces the default eff. This must follow the check box reads above,
    // because coast and auto_end are forced on here.
    if (!advanced) {
        for (const char* k : kAdvancedKeys) p[k] = findParam(k)->def;
        if (drive == "AWD")
            p["eff"] = 85;
        else if (drive == "RWD")
            p["eff"] = 88;
        p["coast"] = true;
        p["auto_end"] = true;
        p["start_rpm"] = 1800;
        p["end_rpm"] = 4200;
    }

    if (auto st = readField(form, Ctl::Mass, p, "mass"); !st) return std::unexpected(st.error());
    if (auto st = readField(form, Ctl::GearSpeed, p, "gear_speed"); !st) return std::unexpected(st.error());
    if (auto st = readField(form, Ctl::Gear, p, "gear"); !st) return std::unexpected(st.error());
    if (advanced) {
        if (auto st = readField(form, Ctl::StartRpm, p, "start_rpm"); !st) return std::unexpected(st.error());
        // With automatic end on, the end field is not parsed, so unreadable text in it cannot stop
        // the capture.
        if (!isTrue(p, "auto_end"))
            if (auto st = readField(form, Ctl::EndRpm, p, "end_rpm"); !st) return std::unexpected(st.error());
    }

    double mass = num(p, "mass");
    // A weighed mass stays marked as weighed only while the field still equals it: 1500 weighed
    // and 1480 typed clears the flag. This runs before the catalog test, which looks only at
    // masses not marked as weighed.
    if (isTrue(p, "mass_weighed") && mass != num(p, "mass_weighed_value")) {
        p["mass_weighed"] = false;
        p["mass_source"] = kMassChangedByHand;
    }
    if (has(p, "catalog_selected_mass") && !isTrue(p, "mass_weighed") && mass != num(p, "catalog_selected_mass"))
        p["mass_source"] = kMassChangedByHand;

    if (drive.empty()) return fail("Wybierz napęd");

    if (advanced) {
        // Stops before position 8, the smoothing, which is read separately below.
        for (int i = 0; i < 8; ++i) {
            if (isWeatherPosition(i)) continue;
            if (auto st = readField(form, Ctl::Cda + i, p, kAdvancedKeys[i]); !st)
                return std::unexpected(st.error());
        }
    }
    // Read in simple mode too: the smoothing field is always the form's.
    auto smooth = val(form.text(Ctl::Smoothing));
    if (!smooth) return fail("Wygładzanie: wpisz od 0,4 do 2,0 s");
    p["smooth"] = *smooth;

    // Weather carried in from a card belongs to an earlier moment, so it is cleared and neutral
    // values are set before either source fills in its own. With no source, the neutral values
    // stay.
    for (const char* k : {"weather_pressure_sl", "weather_from", "weather_speed", "weather_alt_ok", "weather_heading_ok",
                          "humidity", "pressure_source", "weather_time"})
        p.erase(k);
    p["temp"] = 15;
    p["pressure"] = 1013;
    p["wind"] = 0;

    if (form.checked(Ctl::ManualWeather)) {
        std::vector<std::string> texts{form.text(Ctl::Cda + 4), form.text(Ctl::Cda + 5),
                                       form.text(Ctl::Cda + 6)};
        if (auto st = manualWeather(p, texts, src.now); !st) return std::unexpected(st.error());
    } else if (src.weather) {
        weatherForProfile(p, *src.weather, src.weatherIn, src.now);
    }

    // Placed after all reads so that the automatic limit replaces an end_rpm from the card or the
    // simple preset.
    if (isTrue(p, "auto_end")) p["end_rpm"] = kAutoEndRpm;
    // Applied after the card was copied, so this name wins over the card's.
    if (!state.nextRunName.empty()) {
        p["name"] = state.nextRunName;
        p["custom_run_name"] = true;
    }
    auto checked = checkProfile(p);
    if (!checked) return std::unexpected(userFieldError(checked.error()));
    return checked;
}

// Without a precision argument, to_chars gives the shortest digits that round-trip; the format is
// chosen here so 1500 stays "1500". Non-finite values are handled before the range test.
std::string plainNumber(double x) {
    char buf[64];
    if (!std::isfinite(x)) return x != x ? "NaN" : (x > 0 ? "+Inf" : "-Inf");
    double a = std::fabs(x);
    auto fmt = (a != 0 && (a < 1e-4 || a >= 1e21)) ? std::chars_format::scientific : std::chars_format::fixed;
    auto r = std::to_chars(buf, buf + sizeof buf, x, fmt);
    return std::string(buf, r.ptr);
}

void loadParameters(FormAccess& form, const Json* vehicle) {
    if (!vehicle || !vehicle->is_object()) return;
    const Json& r = *vehicle;
    // A card without one of the always-present keys leaves that field as
    // the user had it: records of this program always carry all five.
    struct Main {
        Ctl id;
        const char* key;
    };
    // The gear speed written here is raw; it is replaced below when the card has a positive
    // gear_rpm.
    for (Main m : {Main{Ctl::Mass, "mass"}, Main{Ctl::GearSpeed, "gear_speed"}, Main{Ctl::Gear, "gear"},
                   Main{Ctl::StartRpm, "start_rpm"}, Main{Ctl::EndRpm, "end_rpm"}})
        if (has(r, m.key)) form.setText(m.id, plainNumber(num(r, m.key)));
    for (int i = 0; i < 9; ++i) {
        if (isWeatherPosition(i) || !has(r, kAdvancedKeys[i])) continue;
        form.setText(Ctl::Cda + i, plainNumber(num(r, kAdvancedKeys[i])));
    }
    const Json& autoEnd = get(r, "auto_end");
    // A null auto_end counts as on.
    form.setChecked(Ctl::AutoEnd, autoEnd.is_null() || isTrue(r, "auto_end"));
    double gearRpm = num(r, "gear_rpm");
    // Speed is proportional to RPM in a fixed gear, so 60 km/h at 2000 RPM is shown as 60 * 3000 /
    // 2000 = 90, matching the 3000 that getProfile stores.
    if (gearRpm > 0) {
        // Shown at 3000 RPM to three decimals at most, with the digits it
        // has: a card's 90 reads "90", as the user typed it, not "90.000".
        form.setText(Ctl::GearSpeed, plainNumber(round(3, num(r, "gear_speed") * 3000 / gearRpm)));
    }
    std::string drive = str(r, "drive");
    form.select(Ctl::Drive, drive == "RWD" ? 1 : drive == "AWD" ? 2 : 0);
}

// The state is cleared even when no card is found; in that case the parameter fields keep their
// contents.
void loadVehicle(FormAccess& form, FormState& state, const std::vector<Json>& vehicles) {
    state.nextRunName.clear();
    state.pendingCatalog.reset();
    form.setText(Ctl::VehicleLabel, "Pojazd z bazy");
    std::int64_t id = form.selectedIndex(Ctl::Vehicle) < 0 ? 0 : form.selectedData(Ctl::Vehicle);
    loadParameters(form, vehicleById(&vehicles, id));
}

}  // namespace vt::view
