#include "vehsim/vehicle_sim.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/profile.h"
#include "vehsim/sim_random.h"

namespace vt::sim {

namespace {

constexpr double kG = 9.80665;
constexpr double kRair = 287.05;
constexpr double kKelvin = 273.15;
constexpr double kEarthRadius = 6371008.8;
// A pull that cannot reach its declutch RPM (a heavy car on a steep hill) is
// given up here, so a bad set of parameters can never simulate forever.
constexpr double kMaxPullSeconds = 120;
// Without a coast-down the driver still lifts off: the capture's automatic
// end needs a second of falling speed to see the end of the pull.
constexpr double kLiftOffSeconds = 3;

double smoothstep(double a, double b, double x) {
    double u = std::clamp((x - a) / (b - a), 0.0, 1.0);
    return u * u * (3 - 2 * u);
}

// The presets are smooth in RPM (no kinks): the analysis fits quadratics to
// speed, and a kink in the truth would be an error of the simulator, not of
// the fit.
double presetTorqueOf(Torque kind, double r) {
    r = std::clamp(r, 0.0, 9000.0);
    switch (kind) {
        case Torque::Turbo:
            return 150 + 170 * smoothstep(1500, 2400, r) - 130 * smoothstep(4300, 6500, r);
        case Torque::Peaky: {
            double d = (r - 3600) / 450;
            return 165 + 95 * std::exp(-d * d);
        }
        case Torque::Smooth:
        default: {
            double d = (r - 3800) / 4200;
            return std::max(20.0, 240 * (1 - d * d));
        }
    }
}

// Quantised like the NAV-PVT fields the parser scales back (mm, 1e-7 deg,
// 1e-5 deg), in the parser's own arithmetic, so a UBX round trip is exact.
double mm(double x) { return static_cast<double>(std::llround(x * 1000)) / 1000; }
double e7(double deg) { return static_cast<double>(std::llround(deg * 1e7)) * 1e-7; }
double e5(double deg) { return static_cast<double>(std::llround(deg * 1e5)) * 1e-5; }

double finiteOr(double x, double fallback) { return std::isfinite(x) ? x : fallback; }

}  // namespace

double presetTorque(Torque kind, double rpm) { return presetTorqueOf(kind, rpm); }

std::optional<Torque> torqueFromName(std::string_view name) {
    if (name == "smooth") return Torque::Smooth;
    if (name == "turbo") return Torque::Turbo;
    if (name == "peaky") return Torque::Peaky;
    return std::nullopt;
}

const char* torqueName(Torque t) {
    switch (t) {
        case Torque::Turbo: return "turbo";
        case Torque::Peaky: return "peaky";
        default: return "smooth";
    }
}

const char* phaseName(Phase p) {
    switch (p) {
        case Phase::Pull: return "pull";
        case Phase::Coast: return "coast";
        default: return "idle";
    }
}

Gnss ubloxAt25Hz(std::uint64_t seed) {
    Gnss g;
    g.seed = seed;
    g.noiseSigma = 0.01;
    g.speedWander = {0.03, 0.4};
    g.vdWander = {0.06, 0.5};
    g.vdDrift = {0.015, 30};
    g.altWander = {0.15, 1.5};
    g.altDrift = {1.5, 60};
    g.sacc = 0.08;
    g.vacc = 2.5;
    return g;
}

VehicleSim::VehicleSim(Car car, Drive drive, Gnss gnss) : car_(car), drive_(drive), gnss_(gnss) {
    // Divisors of the model: a zero or negative value would turn the whole
    // trajectory into NaN, so it falls back to the default car's value.
    const Car def;
    auto positive = [](double x, double fallback) { return std::isfinite(x) && x > 0 ? x : fallback; };
    car_.mass = positive(car_.mass, def.mass);
    car_.gearSpeed = positive(car_.gearSpeed, def.gearSpeed);
    car_.gearRpm = positive(car_.gearRpm, def.gearRpm);
    car_.eff = positive(car_.eff, def.eff);
    drive_.rateHz = std::clamp(finiteOr(drive_.rateHz, 10), 5.0, 25.0);
    drive_.idleSeconds = std::clamp(finiteOr(drive_.idleSeconds, 6), 0.0, 600.0);
    drive_.coastSeconds = std::clamp(finiteOr(drive_.coastSeconds, 15), 0.0, 600.0);
    gnss_.noiseSigma = std::max(0.0, finiteOr(gnss_.noiseSigma, 0));
    integrate();
    sampleTimeline();
}

double VehicleSim::gradeAtDistance(double x) const {
    const auto& r = car_.road;
    if (r.empty()) return car_.grade;
    if (x <= r.front().metres) return r.front().percent;
    for (std::size_t i = 1; i < r.size(); ++i) {
        if (x <= r[i].metres) {
            double span = r[i].metres - r[i - 1].metres;
            if (!(span > 0)) return r[i].percent;
            return r[i - 1].percent + (r[i].percent - r[i - 1].percent) * (x - r[i - 1].metres) / span;
        }
    }
    return r.back().percent;
}

double VehicleSim::airDensity() const { return car_.pressure * 100 / ((kKelvin + car_.temp) * kRair); }

double VehicleSim::trueRoadForceN(double v) const {
    double w = v + car_.wind;
    double theta = std::atan(car_.grade / 100);
    return 0.5 * airDensity() * car_.cda * w * std::abs(w) +
           kG * car_.mass * (car_.crr * std::cos(theta) + std::sin(theta));
}

double VehicleSim::rpmAt(double v) const { return 3.6 * v * car_.gearRpm / car_.gearSpeed; }
double VehicleSim::speedAtRpm(double r) const { return r * car_.gearSpeed / (3.6 * car_.gearRpm); }

double VehicleSim::trueTorqueNm(double r) const { return car_.torqueScale * presetTorqueOf(car_.torque, r); }

double VehicleSim::truePowerKM(double r) const {
    return trueTorqueNm(r) * 2 * std::numbers::pi * r / 60 / kWattsPerKM;
}

double VehicleSim::trueWheelPowerKM(double r) const { return truePowerKM(r) * car_.eff / 100; }

// Force at the wheels under full throttle. Below pullFromRpm (only reached on
// a standing start) the clutch slips: the engine is held at pullFromRpm and
// passes on its torque there, so the force stays finite down to standstill.
double VehicleSim::wheelForce(double v, bool throttle) const {
    if (!throttle) return 0;
    double r = std::max(rpmAt(v), drive_.pullFromRpm);
    double radPerMetre = 2 * std::numbers::pi / 60 * 3.6 * car_.gearRpm / car_.gearSpeed;
    return trueTorqueNm(r) * car_.eff / 100 * radPerMetre;
}

double VehicleSim::accel(double v, bool throttle, double x) const {
    double force = trueRoadForceN(v);
    if (!car_.road.empty()) {
        // The same model with the gradient under the car instead of the typed one.
        auto slope = [&](double grade) {
            double th = std::atan(grade / 100);
            return kG * car_.mass * (car_.crr * std::cos(th) + std::sin(th));
        };
        force += slope(gradeAtDistance(x)) - slope(car_.grade);
    }
    return (wheelForce(v, throttle) - force) / ((1 + car_.rot / 100) * car_.mass);
}

void VehicleSim::integrate() {
    const double dt = 0.001;
    t0_ = static_cast<double>(drive_.startMs) / 1000;
    v_.clear();
    x_.clear();
    h_.clear();
    hx_.clear();
    phase_.clear();
    timeline_.at = {};
    double v = drive_.standingStart ? 0 : speedAtRpm(drive_.pullFromRpm);
    double x = 0, h = 0, hx = 0;
    const bool constantRoad = car_.road.empty();
    const double theta0 = std::atan(car_.grade / 100);
    auto push = [&](Phase p) {
        if (constantRoad) {
            h = x * std::sin(theta0);
            hx = x * std::cos(theta0);
        } else if (!x_.empty()) {
            // Height and horizontal run of the last millisecond, on the
            // gradient at its middle.
            double dx = x - x_.back();
            double th = std::atan(gradeAtDistance(x_.back() + dx / 2) / 100);
            h += dx * std::sin(th);
            hx += dx * std::cos(th);
        }
        v_.push_back(v);
        x_.push_back(x);
        h_.push_back(h);
        hx_.push_back(hx);
        phase_.push_back(p);
    };
    // Event times in the samples' own arithmetic (whole ms / 1000), so a
    // sample taken at an event compares equal to it.
    auto at = [&](std::size_t index) {
        return static_cast<double>(drive_.startMs + static_cast<std::int64_t>(index)) / 1000;
    };
    auto now = [&] { return at(v_.size() - 1); };

    // Idle: the driver holds the speed (or the brake), so nothing accelerates.
    long idleSteps = std::lround(drive_.idleSeconds / dt);
    for (long i = 0; i < idleSteps; ++i) {
        push(Phase::Idle);
        x += v * dt;
    }

    timeline_.at.pullStart = at(static_cast<std::size_t>(idleSteps));
    auto stepRK4 = [&](bool throttle) {
        auto f = [&](double vv) { return accel(std::max(vv, 0.0), throttle, x); };
        double k1v = f(v), k1x = v;
        double k2v = f(v + 0.5 * dt * k1v), k2x = v + 0.5 * dt * k1v;
        double k3v = f(v + 0.5 * dt * k2v), k3x = v + 0.5 * dt * k2v;
        double k4v = f(v + dt * k3v), k4x = v + dt * k3v;
        x += dt / 6 * (k1x + 2 * k2x + 2 * k3x + k4x);
        v += dt / 6 * (k1v + 2 * k2v + 2 * k3v + k4v);
        if (v < 0) v = 0;  // rolling resistance stops the car, it never reverses it
    };

    long pullSteps = std::lround(kMaxPullSeconds / dt);
    for (long i = 0; i < pullSteps; ++i) {
        push(Phase::Pull);
        double r = rpmAt(v);
        if (timeline_.at.startRpm < 0 && r >= drive_.startRpm) timeline_.at.startRpm = now();
        if (timeline_.at.endRpm < 0 && r >= drive_.endRpm) timeline_.at.endRpm = now();
        if (r >= drive_.pullToRpm) break;
        stepRK4(true);
    }
    // The last pushed point is where the throttle closes; it belongs to both
    // phases, and the coast-down starts from it.
    timeline_.at.declutch = now();
    phase_.back() = Phase::Coast;
    double coastFor = drive_.coast ? drive_.coastSeconds : kLiftOffSeconds;
    long coastSteps = std::lround(coastFor / dt);
    for (long i = 0; i < coastSteps; ++i) {
        stepRK4(false);
        push(Phase::Coast);
    }
    timeline_.at.end = now();
}

void VehicleSim::sampleTimeline() {
    Timeline& tl = timeline_;
    tl.samples.clear();
    tl.phases.clear();
    Random rng(gnss_.seed);
    // Its own stream: the wandering errors must not shift the numbers the
    // white noise and the faults draw.
    Random wrng(gnss_.seed ^ 0xA5A5F00DC0FFEE11ull);
    struct Process {
        Wander w;
        double x = 0;
        bool started = false;
        double step(double dt, double g) {
            if (!(w.sigma > 0)) return 0;
            if (!started) {
                started = true;
                x = w.sigma * g;
            } else {
                double phi = std::exp(-dt / std::max(w.tau, 1e-6));
                x = phi * x + w.sigma * std::sqrt(1 - phi * phi) * g;
            }
            return x;
        }
    };
    Process speedW{gnss_.speedWander}, vdW{gnss_.vdWander}, vdD{gnss_.vdDrift}, altW{gnss_.altWander},
        altD{gnss_.altDrift};
    const double heading = std::fmod(std::fmod(gnss_.heading, 360.0) + 360.0, 360.0);
    const double hr = heading * std::numbers::pi / 180;
    const double cosLat = std::cos(gnss_.lat * std::numbers::pi / 180);
    const long lastMs = static_cast<long>(v_.size()) - 1;
    double lastT = 0;
    for (long k = 0;; ++k) {
        long ms = std::lround(static_cast<double>(k) * 1000 / drive_.rateHz);
        if (ms > lastMs) break;
        // Every epoch draws the same numbers whatever the options, so two
        // drives that differ only in one fault rate share all their noise.
        double uDrop = rng.uniform(), uInvalid = rng.uniform(), uWeak = rng.uniform();
        double noise = rng.gauss() * gnss_.noiseSigma;
        double tNow = static_cast<double>(ms) / 1000, dt = k == 0 ? 0 : tNow - lastT;
        lastT = tNow;
        double eSpeed = speedW.step(dt, wrng.gauss());
        double eVd = vdW.step(dt, wrng.gauss()) + vdD.step(dt, wrng.gauss());
        double eAlt = altW.step(dt, wrng.gauss()) + altD.step(dt, wrng.gauss());
        if (uDrop < gnss_.dropRate) continue;

        double v = v_[ms];
        const double theta = std::atan(gradeAtDistance(x_[ms]) / 100);
        Sample s;
        s.setT(static_cast<double>(drive_.startMs + ms) / 1000);
        // The receiver's speed is horizontal, its vertical velocity positive down.
        s.setV(mm(std::max(0.0, v * std::cos(theta) + noise + eSpeed)));
        bool invalid = uInvalid < gnss_.invalidRate;
        s.setValid(!invalid);
        s.fix = invalid ? 2 : 3;
        s.set(Sample::kFix);
        s.sv = uWeak < gnss_.weakRate ? 4 : gnss_.sv;
        s.set(Sample::kSv);
        s.sacc = mm(gnss_.sacc);
        s.set(Sample::kSacc);
        double horiz = hx_[ms];
        s.lat = e7(gnss_.lat + horiz * std::cos(hr) / kEarthRadius * 180 / std::numbers::pi);
        s.set(Sample::kLat);
        s.lon = e7(gnss_.lon + horiz * std::sin(hr) / (kEarthRadius * cosLat) * 180 / std::numbers::pi);
        s.set(Sample::kLon);
        s.heading = e5(heading);
        s.set(Sample::kHeading);
        // A receiver standing still keeps its last heading but says it does not know it.
        s.headacc = e5(v < 1 ? 90.0 : gnss_.headacc);
        s.set(Sample::kHeadacc);
        s.alt = mm(gnss_.alt + h_[ms] + eAlt);
        s.set(Sample::kAlt);
        s.vacc = mm(gnss_.vacc);
        s.set(Sample::kVacc);
        s.vd = mm(-v * std::sin(theta) + eVd);
        s.set(Sample::kVd);
        s.setSource("UBX");
        tl.samples.push_back(std::move(s));
        tl.phases.push_back(phase_[ms]);
    }
}

Json VehicleSim::profile() const {
    Json p = Json::object();
    p["mass"] = car_.mass;
    p["gear_speed"] = car_.gearSpeed;
    p["gear_rpm"] = car_.gearRpm;
    p["start_rpm"] = drive_.startRpm;
    p["end_rpm"] = drive_.endRpm;
    p["cda"] = car_.cda;
    p["crr"] = car_.crr;
    p["rot"] = car_.rot;
    p["eff"] = car_.eff;
    p["temp"] = car_.temp;
    p["pressure"] = car_.pressure;
    p["wind"] = car_.wind;
    p["grade"] = car_.grade;
    p["smooth"] = drive_.smooth;
    p["gear"] = 3;
    p["stock_hp"] = 0;
    p["stock_nm"] = 0;
    p["name"] = "Symulator velTRACK";
    p["drive"] = "RWD";
    p["coast"] = drive_.coast;
    p["auto_end"] = false;
    p["custom_run_name"] = false;
    return p;
}

// Replays the capture's own rules (trigger on acceleration after being below
// the range, manual end at endRpm plus the run-on, 1.5 s transition, 15 s
// coast-down), so a simulated run record looks like one the program stored.
Samples VehicleSim::capturedRaw() const {
    enum class St { Armed, Recording, Coasting, Done } st = St::Armed;
    Samples recent, raw;
    const Sample* latest = nullptr;
    bool ready = false;
    double startTime = 0, endTime = -1;
    const double runOn = drive_.smooth * 0.5 + 0.1;
    for (const Sample& s : timeline_.samples) {
        if (st == St::Done) break;
        double t = s.t;
        if (latest && !(t > latest->t)) continue;
        latest = &s;
        double r = rpmAt(s.v);
        bool good = quality(s);
        switch (st) {
            case St::Armed: {
                recent.push_back(s);
                if (recent.size() > 150) recent.erase(recent.begin());
                if (!good) {
                    ready = false;
                    recent.clear();
                    break;
                }
                if (recent.size() > 1 && t - recent[recent.size() - 2].t > 0.200001) {
                    ready = false;
                    recent.assign(1, s);
                }
                if (r < drive_.startRpm - 100) ready = true;
                if (ready && r >= drive_.startRpm && recent.size() >= 7) {
                    const Sample& p = recent[recent.size() - 6];
                    if (t - p.t > 0 && (s.v - p.v) / (t - p.t) > 0.25) {
                        size_t n = std::min<size_t>(100, recent.size());
                        raw.assign(recent.end() - static_cast<std::ptrdiff_t>(n), recent.end());
                        startTime = t;
                        endTime = -1;
                        st = St::Recording;
                    }
                }
                break;
            }
            case St::Recording: {
                raw.push_back(s);
                if (good && r >= drive_.endRpm && endTime < 0) endTime = t;
                bool complete = (endTime >= 0 && t - endTime >= runOn) || t - startTime > 90;
                if (!complete) break;
                if (drive_.coast && endTime >= 0) {
                    st = St::Coasting;
                    endTime = t;
                } else {
                    st = St::Done;
                }
                break;
            }
            case St::Coasting: {
                Sample c = s;
                c.setPhase(t - endTime < 1.5 ? "transition" : "coast");
                raw.push_back(std::move(c));
                if (t - endTime >= 15) st = St::Done;
                break;
            }
            case St::Done: break;
        }
    }
    return raw;
}

Json VehicleSim::runRecord() const {
    Json raw = Json::array();
    for (const Sample& s : capturedRaw()) raw.push_back(sampleToJson(s));
    return Json{{"profile", profile()}, {"raw", std::move(raw)}};
}

double VehicleSim::speedAt(double t) const {
    double i = (t - t0_) * 1000;
    if (!(i > 0)) return v_.front();
    auto n = static_cast<double>(v_.size() - 1);
    if (i >= n) return v_.back();
    auto k = static_cast<size_t>(i);
    double u = i - static_cast<double>(k);
    return v_[k] + (v_[k + 1] - v_[k]) * u;
}

double VehicleSim::interp(const std::vector<double>& a, double t) const {
    double i = (t - t0_) * 1000;
    if (!(i > 0)) return a.front();
    auto n = static_cast<double>(a.size() - 1);
    if (i >= n) return a.back();
    auto k = static_cast<size_t>(i);
    double u = i - static_cast<double>(k);
    return a[k] + (a[k + 1] - a[k]) * u;
}

double VehicleSim::heightAt(double t) const { return interp(h_, t); }
double VehicleSim::horizontalAt(double t) const { return interp(hx_, t); }
double VehicleSim::roadGradeAt(double t) const { return gradeAtDistance(distanceAt(t)); }

double VehicleSim::trueMeanGrade(double from, double to) const {
    double run = horizontalAt(to) - horizontalAt(from);
    return run > 0 ? 100 * (heightAt(to) - heightAt(from)) / run : roadGradeAt(from);
}

double VehicleSim::distanceAt(double t) const {
    double i = (t - t0_) * 1000;
    if (!(i > 0)) return x_.front();
    auto n = static_cast<double>(x_.size() - 1);
    if (i >= n) return x_.back();
    auto k = static_cast<size_t>(i);
    double u = i - static_cast<double>(k);
    return x_[k] + (x_[k + 1] - x_[k]) * u;
}

std::optional<double> VehicleSim::timeSpeedReaches(double v, double after) const {
    for (size_t k = 1; k < v_.size(); ++k) {
        double tk = t0_ + static_cast<double>(k) / 1000;
        if (tk < after) continue;
        if (v_[k - 1] < v && v <= v_[k]) {
            double u = (v - v_[k - 1]) / (v_[k] - v_[k - 1]);
            return tk - (1 - u) / 1000;
        }
    }
    return std::nullopt;
}

std::optional<double> VehicleSim::timeDistanceReaches(double d, double from) const {
    double target = distanceAt(from) + d;
    for (size_t k = 1; k < x_.size(); ++k) {
        double tk = t0_ + static_cast<double>(k) / 1000;
        if (tk < from) continue;
        if (x_[k - 1] < target && target <= x_[k]) {
            double u = (target - x_[k - 1]) / (x_[k] - x_[k - 1]);
            return tk - (1 - u) / 1000;
        }
    }
    return std::nullopt;
}

}  // namespace vt::sim
