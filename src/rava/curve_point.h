#pragma once
// One point of a power curve, typed for the computation. Records hold curve
// points as JSON objects; the analysis works on this form and converts once.
#include <vector>

#include "model/json.h"

namespace vt {

struct CurvePoint {
    enum class Load { none, coast, model };
    double t = 0, rpm = 0, kmh = 0, a = 0, wheel_hp = 0, hp = 0, nm = 0;
    Load load = Load::none;  // written as "load_source" unless none
    bool operator==(const CurvePoint&) const = default;
};

using Curve = std::vector<CurvePoint>;

// The peaks a result carries: engine power and torque with the RPM of each,
// and the highest wheel power.
struct Peaks {
    double peak_hp = 0, hp_rpm = 0, peak_nm = 0, nm_rpm = 0, wheel_hp = 0;
};

void putPeaks(Json& result, const Peaks& p);

Json pointToJson(const CurvePoint& p);
Json curveToJson(const Curve& c);
// The record elements of a curve list; anything that is not a record counts
// as absent, and a value that is not a list is an empty curve.
Curve curveFromJson(const Json& list);

}  // namespace vt
