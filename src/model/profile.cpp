/*
 * Turns a vehicle record into checked inputs for the calculation. checkProfile first runs profile,
 * which fills in defaults and tests values against the params table, and then has
 * ProfileValues::of copy the numbers into plain members. Neither of, effectiveMass nor rpm checks
 * ranges, so they count on a record that has already passed profile.
 */
#include "model/profile.h"

#include <cmath>

namespace vt {

// Each row holds key, default, minimum and maximum. Row order decides which bad value is reported
// first, because profile stops at the first failure.
const std::array<Param, 17>& params() {
    static const std::array<Param, 17> table{{
        {"mass", 1400, 300, 6000},
        {"gear_speed", 90, 5, 300},
        {"gear_rpm", 3000, 500, 10000},
        {"start_rpm", 1800, 500, 10000},
        {"end_rpm", 4200, 600, kAutoEndRpm},
        {"cda", 0.75, 0.2, 3.0},
        {"crr", 0.012, 0.002, 0.05},
        {"rot", 3, 0, 15},
        {"eff", 90, 60, 100},
        {"temp", 15, -40, 60},
        {"pressure", 1013, 750, 1100},
        {"wind", 0, -25, 25},
        {"grade", 0, -15, 15},
        {"smooth", 1, 0.4, 2},
        {"gear", 3, 1, 10},
        {"stock_hp", 0, 0, 3000},
        {"stock_nm", 0, 0, 5000},
    }};
    return table;
}

const Param* findParam(std::string_view key) {
    for (const Param& p : params())
        if (p.key == key) return &p;
    return nullptr;
}

static bool blank(const std::string& s) {
    for (unsigned char c : s)
        if (!(c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f')) return false;
    return true;
}

// Works on a copy, so keys outside the table pass through unchanged. A non-object becomes an empty
// record and fails on the name.
Result<Json> profile(const Json& input) {
    Json p = input.is_object() ? input : Json::object();
    const Json& name = get(p, "name");
    if (!name.is_string() || blank(name.get<std::string>())) return fail("Podaj nazwę auta");
    for (const Param& row : params()) {
        std::string key(row.key);
        auto it = p.find(key);
        if (it == p.end() || it->is_null()) p[key] = row.def;
        // num gives 0 for a non-number, so a mass stored as the text "1400" is refused as below
        // 300.
        double x = num(p[key]);
        if (!std::isfinite(x) || x < row.min || x > row.max) return fail("Nieprawidłowa wartość: " + key);
    }
    // Runs after the defaults are in: start_rpm 4000 with no end_rpm is compared with 4200 and
    // refused, as the gap is only 200.
    if (num(p, "end_rpm") - num(p, "start_rpm") < 300) return fail("Za mały zakres RPM");
    return p;
}

double effectiveMass(const Json& profile) { return effectiveMass(num(profile, "mass"), num(profile, "rot")); }

ProfileValues ProfileValues::of(const Json& p) {
    // Pairs a record key with the member that receives it; stock_hp and stock_nm are checked by
    // profile but not copied here.
    struct Field {
        const char* key;
        double ProfileValues::*value;
    };
    static constexpr Field fields[] = {
        {"mass", &ProfileValues::massKg},          {"gear_speed", &ProfileValues::gearSpeedKmh},
        {"gear_rpm", &ProfileValues::gearRpm},     {"start_rpm", &ProfileValues::startRpm},
        {"end_rpm", &ProfileValues::endRpm},       {"cda", &ProfileValues::cdaM2},
        {"crr", &ProfileValues::crr},              {"rot", &ProfileValues::rotatingPercent},
        {"eff", &ProfileValues::efficiencyPercent}, {"temp", &ProfileValues::temperatureC},
        {"pressure", &ProfileValues::pressureHpa}, {"wind", &ProfileValues::headWindMs},
        {"grade", &ProfileValues::gradePercent},   {"smooth", &ProfileValues::smoothingS},
        {"gear", &ProfileValues::gear},
    };
    ProfileValues v;
    for (const Field& f : fields) v.*f.value = num(p, f.key);
    // Only a boolean true sets these flags; 1 or "true" leaves them false.
    v.autoEnd = isTrue(p, "auto_end");
    v.coast = isTrue(p, "coast");
    return v;
}

Result<CheckedProfile> checkProfile(const Json& input) {
    auto p = profile(input);
    if (!p) return std::unexpected(p.error());
    // Must come before the move below, which empties *p.
    ProfileValues v = ProfileValues::of(*p);
    return CheckedProfile(std::move(*p), v);
}

// 3.6 converts m/s to km/h. With 3000 rpm at 90 km/h, v = 12.5 is 45 km/h and gives 1500.
// gear_speed must not be 0; profile ensures at least 5.
double rpm(const Json& profile, double v) {
    return 3.6 * v * num(profile, "gear_rpm") / num(profile, "gear_speed");
}

}  // namespace vt
