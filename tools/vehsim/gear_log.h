#pragma once
// A logger's recording of a real drive on the road: pulls in several gears
// joined by shifts, coast-downs with the clutch open, slowing in gear,
// braking, cruising, and a log that may stop in the middle of a pull. The
// drive follows a script of steps, so every pull in it is known: where it
// began and ended, in which gear, and what ended it.
#include <string>
#include <vector>

#include "model/json.h"
#include "model/sample.h"
#include "vehsim/session_log.h"
#include "vehsim/vehicle_sim.h"

namespace vt::sim {

enum class StepKind {
    Cruise,       // hold the speed for `seconds`
    Pull,         // full throttle in `gear` until `toRpm` or `seconds` (0: no limit)
    Shift,        // clutch open for `seconds`
    Coast,        // clutch open, rolling, for `seconds`
    EngineBrake,  // off the throttle in gear for `seconds`: road load plus the engine's drag
    Brake,        // 3 m/s² down to `kmh`
    UTurn,        // turn round at the speed held, in `seconds`: the road back
};

struct Step {
    StepKind kind = StepKind::Cruise;
    double seconds = 0;
    int gear = 0;       // 1-based, Pull only
    double toRpm = 0;   // Pull only
    double kmh = 0;     // Brake only
};

struct GearCar {
    Car car;  // mass, drag, efficiency, torque, car.gearRpm (car.gearSpeed is not read)
    // Road speed at car.gearRpm in each gear, first gear first, km/h.
    std::vector<double> gearSpeeds = {35, 62, 90, 118};
    int calibratedGear = 3;  // the gear the profile's calibration is of
    double engineDragN = 1800;  // extra force of engine braking, N
    double startKmh = 27.5;
};

// One pull of the script as driven.
struct KnownPull {
    int gear = 0;
    double t0 = 0, t1 = 0;  // throttle opened and closed, s from the log's first sample
    double v0 = 0, v1 = 0;  // m/s
    enum class End { shift, lift, logEnd } end = End::lift;
};

struct GearLog {
    std::string bytes;          // the log as UBX NAV-PVT frames or NMEA RMC+GGA
    Samples samples;            // what the receiver measured (before encoding)
    std::vector<KnownPull> pulls;
    double start = 0;           // stream time of the first sample, s
};

// The drive of `script` seen at `rateHz` (5..25) with the receiver errors of
// `gnss`. The profile of the calibrated gear is gearProfile(car).
GearLog gearLog(LogFormat format, double rateHz, const std::vector<Step>& script, const GearCar& car, Gnss gnss = {});

// The profile a driver would import with: the calibration of the calibrated
// gear, the range 1800–4800 RPM, no automatic end, coast-down on.
Json gearProfile(const GearCar& car);

// The drive the import tests and the benchmark use: from a crawl through
// second, third and fourth gear; a third-gear pull with a coast-down; one
// slowed in gear; `extraPulls` further third-gear pulls with coast-downs;
// and a last pull the log cuts off after 8 s.
std::vector<Step> roadScript(int extraPulls = 0);

}  // namespace vt::sim
