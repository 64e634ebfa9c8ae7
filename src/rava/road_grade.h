#pragma once
// The road's gradient as the receiver saw it during the pull.
//
// One typed number (usually 0) stands for the road in the road-load model,
// and on a road that is not flat it outweighs every other error: 1 % of grade
// on a 1,400 kg car at 150 km/h is about 8 KM. The receiver measures it: its
// vertical velocity against the ground speed gives rise over run directly,
// and where a log has no vertical velocity the height against the distance
// driven gives it too, with far more noise. A grade is given only when the
// data supports it; otherwise the error says why, in the user's language.
#include <cstddef>
#include <string>

#include "model/json.h"
#include "model/run.h"
#include "model/sample.h"

namespace vt {

enum class GradeMethod { VerticalVelocity, Height };

struct GradeEstimate {
    double percent = 0;      // mean gradient over the stretch, positive uphill
    double uncertainty = 0;  // standard uncertainty of `percent`, in percent of grade
    GradeMethod method = GradeMethod::VerticalVelocity;
    std::size_t samples = 0;  // good samples the estimate rests on
    double seconds = 0;       // span of the stretch
    double metres = 0;        // horizontal distance driven over it
    double from = 0, to = 0;  // times of its first and last sample
};

// "prędkość pionowa" or "wysokość".
const char* gradeMethodName(GradeMethod m);

// The distance-weighted mean gradient (rise over horizontal run) of the part
// of the pull the power curve is computed from: good samples of the pull,
// at least 5 m/s, within the profile's RPM range, the longest continuous
// stretch of them. The error carries the reason there is no grade.
Result<GradeEstimate> measuredGrade(const Samples& raw, const Json& profile);
Result<GradeEstimate> measuredGrade(const Run& run);

// Sets the profile's `grade` to the grade measured from raw (rounded to
// 0.01 %), keeping what it said before in `previous_grade` and where the new
// one came from in `grade_source` and `grade_uncertainty`. On error (no
// trustworthy grade) the profile is left as it was.
Result<GradeEstimate> applyMeasuredGrade(Json& profile, const Samples& raw);

}  // namespace vt
