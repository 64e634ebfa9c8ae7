#pragma once
// The complete evaluation of one run: pull and coast-down split, calculation,
// measured road load, run-level warnings and the final curve.
#include <cstdint>
#include <string>
#include <vector>

#include "model/json.h"
#include "model/sample.h"
#include "rava/calculate.h"
#include "rava/curve_point.h"
#include "rava/finalize_curve.h"
#include "rava/uncertainty.h"

namespace vt {

// The result of a run in typed form; resultToJson makes the record a run
// stores. The thousands of points before the grid stay plain structs until
// then, so a computation whose result is only looked at costs no records.
struct Analysis {
    FinalCurve final;   // "curve" (the grid), "algorithm", "coverage", peaks
    Curve before;       // "curve_before_rpm_filter"
    double hz = 0;
    std::vector<std::string> warnings;
    std::string source;
    std::int64_t samples = 0;
    double coast_coverage = 0;
    std::int64_t coast_samples = 0;
    Uncertainty uncertainty;  // "uncertainty", and the bands on the grid's points
};

// `withUncertainty` off leaves the interval out (the preview of a pull, and
// the benchmark that weighs what the interval costs).
Result<Analysis> analyze(const Samples& raw, const CheckedProfile& profile, bool final, bool withUncertainty = true);
// A stored run's or a tool's profile record, read into its values here.
Result<Analysis> analyze(const Samples& raw, const Json& profile, bool final, bool withUncertainty = true);
Json resultToJson(const Analysis& a);

// The record of a calculation or an analysis, or its error.
template <class Typed>
Result<Json> asRecord(const Result<Typed>& r) {
    if (!r) return std::unexpected(r.error());
    return resultToJson(*r);
}

}  // namespace vt
