#pragma once
// The measurement profile and the fixed parameter table behind it.
#include <array>
#include <string_view>

#include "model/json.h"

namespace vt {

// 1 KM (metric horsepower) in watts.
inline constexpr double kWattsPerKM = 735.49875;

struct Param {
    std::string_view key;
    double def, min, max;
};

// The 17 numeric parameters of a profile, with default and permitted range.
const std::array<Param, 17>& params();
// The row for key, or nullptr.
const Param* findParam(std::string_view key);

// Validates a parameter record: copies it, fills the defaults in and checks
// every range. A null input is an empty record.
Result<Json> profile(const Json& input);

// Engine RPM at road speed v (m/s) in the measured gear.
double rpm(const Json& profile, double v);

// The end RPM of a capture that ends by itself ("auto_end"): the top of the
// table's range, so only the end detection or the safety limit ends it.
inline constexpr double kAutoEndRpm = 12000;

// The mass the engine accelerates: the car's total mass plus the rotating
// parts (wheels, drivetrain) as a share of it.
constexpr double effectiveMass(double massKg, double rotatingPercent) { return (1 + rotatingPercent / 100) * massKg; }
double effectiveMass(const Json& profile);

// A profile's parameters as the computation reads them, with their units.
// Read from a record that `profile` has checked, so every value is in range.
struct ProfileValues {
    double massKg = 0;
    double gearSpeedKmh = 0;    // road speed at gearRpm in the measured gear
    double gearRpm = 0;
    double startRpm = 0, endRpm = 0;
    double cdaM2 = 0;
    double crr = 0;
    double rotatingPercent = 0;  // rotating mass, % of massKg
    double efficiencyPercent = 0;
    double temperatureC = 0;
    double pressureHpa = 0;      // local
    double headWindMs = 0;
    double gradePercent = 0;
    double smoothingS = 0;
    double gear = 0;
    bool autoEnd = false;
    bool coast = false;

    static ProfileValues of(const Json& checked);
    double effectiveMassKg() const { return effectiveMass(massKg, rotatingPercent); }
    // Engine RPM at road speed v (m/s) in the measured gear, as rpm() has it.
    double rpmAt(double v) const { return 3.6 * v * gearRpm / gearSpeedKmh; }
};

// A profile checked once, where the form or a tool's input becomes a
// measurement: the record as it is stored (every key kept) and its values.
// Only `checkProfile` makes one, so whoever takes a CheckedProfile need not
// check again.
class CheckedProfile {
public:
    const Json& record() const { return record_; }
    const ProfileValues& values() const { return values_; }
    // The record, for the one owner that stores it.
    Json take() && { return std::move(record_); }

private:
    friend Result<CheckedProfile> checkProfile(const Json& input);
    CheckedProfile(Json record, ProfileValues values) : record_(std::move(record)), values_(values) {}
    Json record_;
    ProfileValues values_;
};

// `profile` with the values read as well.
Result<CheckedProfile> checkProfile(const Json& input);

}  // namespace vt
