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

}  // namespace vt
