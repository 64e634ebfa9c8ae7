#pragma once
// Run calculation: from the samples of one full-throttle pull to power and
// torque points against engine RPM.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/json.h"
#include "model/profile.h"
#include "model/sample.h"
#include "rava/curve_point.h"

namespace vt {

// Quadratic fit of v(t) around centre time x.
struct LocalFit {
    bool ok = false;
    double v = 0;    // fitted speed at x, m/s
    double a = 0;    // fitted acceleration at x, m/s²
    double rms = 0;  // residual, m/s
};

LocalFit localFit(std::span<const Sample> window, double x);

// The result record of one pull in typed form: the preview draws its curve
// from it and the analysis carries it on; resultToJson makes the record.
struct Calculation : Peaks {
    Curve curve;
    double hz = 0, coverage = 0;
    std::vector<std::string> warnings;
    std::string source;
    std::int64_t samples = 0;
};

// The result of one pull. `final` is set when a capture finishes or a run is
// recomputed: the warnings that make a measurement worthless then refuse it
// instead of decorating it.
Result<Calculation> calculate(const Samples& raw, const ProfileValues& profile, bool final);
// The same for samples held elsewhere, in this order.
Result<Calculation> calculate(std::span<const Sample* const> raw, const ProfileValues& profile, bool final);
// A profile record (a tool's input, a stored run) read into its values first.
inline Result<Calculation> calculate(const Samples& raw, const Json& profile, bool final) {
    return calculate(raw, ProfileValues::of(profile), final);
}
inline Result<Calculation> calculate(std::span<const Sample* const> raw, const Json& profile, bool final) {
    return calculate(raw, ProfileValues::of(profile), final);
}
Json resultToJson(const Calculation& c);

}  // namespace vt
