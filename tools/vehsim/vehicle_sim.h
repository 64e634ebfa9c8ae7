#pragma once
// A simulated car on a straight road, seen through a u-blox receiver.
//
// The physics is the very road-load model the analysis inverts: air density
// from temperature and pressure, drag on the air speed (road speed plus head
// wind), rolling resistance and slope on the bare mass, the rotating-mass
// allowance on the acceleration only, and the drivetrain efficiency between
// the engine and the wheels. RPM is proportional to road speed in the one
// gear. Because the model is integrated finely (RK4, 1 ms), the true engine
// torque and power at every RPM are known exactly, and a computed curve can
// be judged against them.
//
// One drive: cruising (or standing) below the RPM range, full throttle in
// one gear until past the end of the range, declutch, coast-down. The
// receiver samples it at 5 to 25 Hz on whole milliseconds, with every value
// quantised to its NAV-PVT resolution, so the samples equal what the stream
// parser makes of the same epochs encoded as UBX.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "model/json.h"
#include "model/sample.h"

namespace vt::sim {

enum class Torque { Smooth, Turbo, Peaky };

// "smooth", "turbo", "peaky"; nullopt for anything else.
std::optional<Torque> torqueFromName(std::string_view name);
const char* torqueName(Torque t);
// The preset's engine torque at an RPM, Nm (before Car::torqueScale).
double presetTorque(Torque kind, double rpm);

// One point of a road's gradient profile: the grade at a distance along it.
struct GradePoint {
    double metres;   // along the road from the first epoch
    double percent;  // positive uphill
};

struct Car {
    double mass = 1400;       // kg, as driven
    double cda = 0.75;        // m²
    double crr = 0.012;
    double rot = 3;           // % of mass added for acceleration
    double eff = 90;          // %, wheel power / engine power
    double gearSpeed = 90;    // km/h at gearRpm in the pulled gear
    double gearRpm = 3000;
    double grade = 0;         // %, positive uphill: the road, and the profile's `grade`
    // A road whose gradient changes along it: linear between the points,
    // constant beyond the first and the last. Empty: `grade` all along.
    // The profile still says `grade`, as a driver types one number.
    std::vector<GradePoint> road;
    double temp = 15;         // °C
    double pressure = 1013;   // hPa, local
    double wind = 0;          // m/s head-wind component, positive against the car
    Torque torque = Torque::Smooth;
    double torqueScale = 1.0;  // multiplies the preset curve
};

struct Drive {
    double rateHz = 10;        // receiver rate, clamped to 5..25
    double startRpm = 1800;    // evaluated range written into the profile
    double endRpm = 4200;
    double smooth = 1.0;       // profile smoothing window, s
    double pullFromRpm = 1400; // idle phase speed, then floor it (well below startRpm)
    double pullToRpm = 4500;   // declutch on reaching this (past endRpm)
    double idleSeconds = 6;    // before the pull, cruising at pullFromRpm
    bool standingStart = false;  // stand still instead of cruising; the clutch slips up to pullFromRpm
    bool coast = true;
    double coastSeconds = 15;
    std::int64_t startMs = 345600000;  // stream time of the first epoch (an iTOW), ms
};

// A receiver error that wanders instead of jumping from epoch to epoch: a
// first-order Gauss-Markov process with this spread and correlation time.
struct Wander {
    double sigma = 0;  // 0: none
    double tau = 1;    // s
};

struct Gnss {
    double noiseSigma = 0;     // white speed noise, m/s
    std::uint64_t seed = 1;
    double dropRate = 0;       // share of epochs never sent
    double invalidRate = 0;    // share of epochs without a 3D fix (valid false, fix 2)
    double weakRate = 0;       // share of epochs with too few satellites (sv 4)
    double lat = 52.2297;      // start of the road, degrees
    double lon = 21.0122;
    double alt = 100;          // m above sea level at the start
    double heading = 0;        // direction of the road, degrees from north
    double sacc = 0.05;        // m/s
    int sv = 14;
    double headacc = 0.5;      // degrees while moving
    double vacc = 1.5;         // m
    // Wandering errors, drawn from a generator of their own so that adding
    // them leaves the white noise and the faults of a drive as they were.
    Wander speedWander;        // on the ground speed, m/s
    Wander vdWander, vdDrift;  // on the vertical velocity, m/s: fast and slow
    Wander altWander, altDrift;  // on the height, m: jitter and the slow wander
};

// What a u-blox receiver at 25 Hz on open sky gives, roughly: speed good to
// a few cm/s with errors lasting a few tenths of a second, a vertical
// velocity about twice as noisy, and a height that jitters by centimetres
// and wanders by metres over a minute.
Gnss ubloxAt25Hz(std::uint64_t seed);

enum class Phase : std::uint8_t { Idle, Pull, Coast };
const char* phaseName(Phase p);

// Stream times (s) of the drive's events; -1 when the drive has no such event.
struct Boundaries {
    double pullStart = -1;  // full throttle applied
    double startRpm = -1;   // Drive::startRpm first reached
    double endRpm = -1;     // Drive::endRpm first reached
    double declutch = -1;   // coast-down begins
    double end = -1;        // last instant simulated
};

// The whole drive as the receiver reports it, in stream order.
struct Timeline {
    Samples samples;
    std::vector<Phase> phases;  // parallel to samples
    Boundaries at;
};

class VehicleSim {
public:
    explicit VehicleSim(Car car = {}, Drive drive = {}, Gnss gnss = {});

    const Car& car() const { return car_; }
    const Drive& drive() const { return drive_; }
    const Gnss& gnss() const { return gnss_; }

    // The truth the analysis is judged against.
    double trueTorqueNm(double rpm) const;
    double truePowerKM(double rpm) const;
    double trueWheelPowerKM(double rpm) const;
    // Road-load force at road speed v (m/s), N: the model of the analysis.
    double trueRoadForceN(double v) const;
    // The road under the car at stream time t: its grade (%), its height
    // above the first epoch and the horizontal distance from there, m.
    double roadGradeAt(double t) const;
    double heightAt(double t) const;
    double horizontalAt(double t) const;
    // The true mean gradient between two times: rise over horizontal run, %.
    double trueMeanGrade(double from, double to) const;
    double airDensity() const;
    double rpmAt(double v) const;
    double speedAtRpm(double rpm) const;  // m/s

    // The profile a driver would arm with for this car and drive: the 17
    // table keys plus name, drive, coast, auto_end (false), custom_run_name.
    Json profile() const;

    const Timeline& timeline() const { return timeline_; }
    const Samples& samples() const { return timeline_.samples; }

    // The raw list a capture with `auto_end` off would store: up to 100
    // samples of pre-trigger history, the pull, and, when the drive coasts,
    // "transition" for 1.5 s after the pull is complete and "coast" up to 15 s.
    Samples capturedRaw() const;
    // {"profile": profile(), "raw": capturedRaw()}.
    Json runRecord() const;

    // The noise-free trajectory, interpolated on the 1 ms grid; t is stream time.
    double speedAt(double t) const;     // m/s
    double distanceAt(double t) const;  // m along the road since the first epoch
    // First time at or after `after` when the speed reaches v (m/s) going up.
    std::optional<double> timeSpeedReaches(double v, double after = -1e300) const;
    // First time the distance since `from` reaches d metres.
    std::optional<double> timeDistanceReaches(double d, double from) const;

private:
    void integrate();
    void sampleTimeline();
    double wheelForce(double v, bool throttle) const;
    double accel(double v, bool throttle, double x) const;
    double gradeAtDistance(double x) const;  // %
    double interp(const std::vector<double>& a, double t) const;

    Car car_;
    Drive drive_;
    Gnss gnss_;
    // Fine trajectory: index i is stream time t0 + i ms.
    double t0_ = 0;
    std::vector<double> v_, x_, h_, hx_;  // road speed, road distance, height, horizontal distance
    std::vector<Phase> phase_;
    Timeline timeline_;
};

}  // namespace vt::sim
