#pragma once
// Curve finalisation: the points of the calculation resampled onto a 50 RPM
// grid, torque smoothed along it, powers and peaks derived again.
#include <string>

#include "model/json.h"
#include "model/profile.h"
#include "rava/curve_point.h"

namespace vt {

struct FinalCurve : Peaks {
    Curve grid;
    std::string algorithm;
    double coverage = 0;  // %, 1 decimal
};

// The typed core of finalizeCurve, for the analysis that already holds the
// points; `points` is the curve as read from the result.
Result<FinalCurve> finalizePoints(const Curve& points, const ProfileValues& profile);

// Changes `result` in place: "curve" becomes the grid, the incoming curve
// moves to "curve_before_rpm_filter", and "algorithm", "coverage" and the
// peaks are rewritten. On error the record is left as it was.
Status finalizeCurve(Json& result, const Json& profile);

// Puts the grid curve, the algorithm, the coverage and the peaks of a
// finalisation into a result record.
void putFinalCurve(Json& result, const FinalCurve& fin);

}  // namespace vt
