#pragma once
// The force that resists the car: the model from the profile and the load
// measured on the coast-down.
#include <optional>
#include <vector>

#include "model/json.h"
#include "model/profile.h"
#include "model/sample.h"

namespace vt {

inline constexpr double kGravity = 9.80665;       // m/s²
inline constexpr double kGasConstantAir = 287.05;  // J/(kg·K), dry air
inline constexpr double kZeroCelsius = 273.15;     // K

// The profile's road-load model with its constants read once; the curve
// evaluates it at every point, and the profile lookups would dominate.
struct RoadModel {
    double rho = 0;   // air density, kg/m³
    double cda = 0;   // m²
    double wind = 0;  // head wind, m/s
    double rolling = 0;  // rolling and slope force, N (independent of speed)

    static RoadModel of(const ProfileValues& profile);
    static RoadModel of(const Json& profile) { return of(ProfileValues::of(profile)); }
    double force(double v) const;
};

// Model road-load force at road speed v (m/s), N.
double roadForce(const Json& profile, double v);

// One measured road-load value.
struct LoadPoint {
    double v = 0;  // m/s, mean speed of the coast-down window
    double f = 0;  // N, positive brakes the car
};

// Sorted by ascending v; empty, or at least 4 points spanning at least 2 m/s.
using LoadTable = std::vector<LoadPoint>;

LoadTable coastLoad(const Samples& coast, const ProfileValues& profile);
inline LoadTable coastLoad(const Samples& coast, const Json& profile) {
    return coastLoad(coast, ProfileValues::of(profile));
}

// The measured force at v, or nothing outside the table or across a hole.
std::optional<double> measuredLoad(const LoadTable& table, double v);

// Model force faded into the measured one: the measured load only gets full
// weight 2 m/s inside the measured range, so the table's noisy edge windows
// do not put a step into the curve.
double blendedLoad(const Json& profile, const LoadTable& table, double v);
double blendedLoad(const RoadModel& model, const LoadTable& table, double v);

}  // namespace vt
