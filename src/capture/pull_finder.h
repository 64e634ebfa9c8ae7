#pragma once
// The pulls of a whole recorded drive, found as a person reading the speed
// trace finds them: a pull is a stretch of rising speed in one gear, and it
// ends at a shift, where the driver lifts, at a hole in the data or where the
// log ends.
//
// A shift shows in the trace as a short drop or flat of the acceleration
// (the clutch is open for a fraction of a second). With the gear
// calibration given, a dip counts as a shift only when it also changes the
// ratio of road speed to engine speed: at one ratio the engine torque the
// calibration implies goes on where it was, while in the next gear the same
// engine pushes the car with a force smaller by the gear step. A dip with
// the ratio unchanged (a bump, a moment off the throttle) is part of the
// pull. Without a calibration every dip is taken for a shift.
#include <cstddef>
#include <string>
#include <vector>

#include "model/json.h"
#include "model/sample.h"

namespace vt {

enum class PullEnd { shift, lift, gap, logEnd };

// Speed rise of one pull, as indices into the log's samples.
struct PullStretch {
    std::size_t first = 0, last = 0;  // inclusive; both good samples
    double t0 = 0, t1 = 0;            // stream time, s
    double v0 = 0, v1 = 0;            // m/s
    PullEnd end = PullEnd::lift;
    // Empty when the pull is to be analysed; otherwise the one reason it is
    // not, in Polish.
    std::string reason;
};

struct PullSearch {
    // The profile's gear calibration (`gear_speed` at `gear_rpm`) was given
    // for this log, not left at its default: the ratio test of shifts and
    // the test for pulls in other gears are made only then.
    bool calibrated = false;
};

// Every rise of speed worth a look, in time order. `profile` is a validated
// profile: its calibration, start_rpm, end_rpm, mass and road model.
std::vector<PullStretch> findPulls(const Samples& log, const Json& profile, PullSearch how);

// The coast-down after a pull: the samples from `from` on in which the car
// plausibly rolled with the clutch open, [first, last] inclusive, or none.
struct CoastStretch {
    std::size_t first = 0, last = 0;
    bool found = false;
    std::string why;  // when not found: why none was taken
};

// Looks at the `seconds` after `after` (stream time), in the samples from
// index `from` on (any index at or before the pull's end); the coast-down ends
// before the speed rises again. Its deceleration must stay within the range
// the road-load model allows for the car: braking or engine braking in gear
// slows the car faster, a car still pulling slows it less.
CoastStretch coastAfter(const Samples& log, std::size_t from, double after, double seconds, const Json& profile);

// The speed (m/s) at which the start of the range can be reached: the
// profile's RPM at start_rpm − 100, the point a live capture arms below.
double armingSpeed(const Json& profile);

}  // namespace vt
