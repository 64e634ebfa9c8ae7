/*
 * Decides whether two runs can be compared, stopping at the first difference; the demo and peak
 * power tests look at x alone, so the order of the arguments matters.
 */
#include "rava/comparable_runs.h"

#include <cmath>

namespace vt {

bool comparableRuns(const Run& x, const Run& r) {
    if (x.demo()) return false;
    if (num(x.fields, "vehicle_id") != num(r.fields, "vehicle_id")) return false;
    if (x.label() != r.label()) return false;
    if (get(x.summary(), "algorithm") != get(r.summary(), "algorithm")) return false;
    // Written as a negated test so that a NaN difference also fails.
    for (const char* k : {"mass", "gear", "gear_speed", "gear_rpm", "start_rpm", "end_rpm", "eff", "rot", "smooth", "cda",
                          "crr"})
        if (!(std::fabs(num(x.profile(), k) - num(r.profile(), k)) <= 0.001)) return false;
    if (!(num(x.summary(), "peak_hp") > 0)) return false;
    return isTrue(x.profile(), "coast") == isTrue(r.profile(), "coast");
}

}  // namespace vt
