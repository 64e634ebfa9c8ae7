/*
 * Simulates a scripted drive in two passes and encodes it as a receiver would report it. The first
 * pass integrates speed, distance, position and heading one millisecond at a time, each script
 * step starting from the state the last one left, and notes the bounds of each pull from the
 * noise-free speed. The second pass picks grid points at the receiver rate, adds seeded noise,
 * rounds, and appends each epoch to both the samples and the byte stream. The grid vectors stay
 * equal in length, so one millisecond index serves them all.
 */
#include "vehsim/gear_log.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "vehsim/sim_random.h"
#include "vehsim/stream_encode.h"

namespace vt::sim {

namespace {

constexpr double kG = 9.80665;
constexpr double kEarthRadius = 6371008.8;
constexpr double kBrake = 3.0;  // m/s²
constexpr std::int64_t kNmeaStartMs = 1780308000000;  // 2026-06-01 10:00:00 UTC
constexpr std::int64_t kUbxStartMs = 345600000;
// A pull that never reaches its RPM (a gear too high for the car) is given up.
constexpr double kMaxPull = 120;

double mm(double x) { return static_cast<double>(std::llround(x * 1000)) / 1000; }
double e7(double deg) { return static_cast<double>(std::llround(deg * 1e7)) * 1e-7; }

// Borrows the GearCar by reference, so it must not outlive it. Forces are in newtons, speeds in
// m/s.
struct Physics {
    const GearCar& gc;
    double rho;
    double inertia;

    double road(double v) const {
        const Car& c = gc.car;
        double w = v + c.wind;
        double th = std::atan(c.grade / 100);
        // w * abs(w) keeps the sign of the air speed, so a tailwind faster than the car pushes it
        // instead of dragging.
        return 0.5 * rho * c.cda * w * std::abs(w) + kG * c.mass * (c.crr * std::cos(th) + std::sin(th));
    }
    // Engine radians turned per metre of road. With gearRpm 3000 at 90 km/h this is about 12.57,
    // so 25 m/s gives 314 rad/s, which is 3000 RPM again. Gears outside the list use the nearest
    // one; the list must not be empty.
    double radPerMetre(int gear) const {
        double speed = gc.gearSpeeds[static_cast<std::size_t>(std::clamp(gear, 1, static_cast<int>(gc.gearSpeeds.size())) - 1)];
        return 2 * std::numbers::pi / 60 * 3.6 * gc.car.gearRpm / speed;
    }
    double rpm(int gear, double v) const { return v * radPerMetre(gear) * 60 / (2 * std::numbers::pi); }
    double pull(int gear, double v) const {
        // Torque is looked up at no less than 1000 RPM, so a crawl in a high gear still pulls.
        double r = std::max(rpm(gear, v), 1000.0);
        return gc.car.torqueScale * presetTorque(gc.car.torque, r) * gc.car.eff / 100 * radPerMetre(gear);
    }
};

}  // namespace

GearLog gearLog(LogFormat format, double rateHz, const std::vector<Step>& script, const GearCar& gc, Gnss gnss) {
    GearLog out;
    rateHz = std::clamp(rateHz, 5.0, 25.0);
    const Car& car = gc.car;
    // Pressure in hPa becomes Pa for the gas law: 1013.25 hPa at 15 °C gives about 1.225 kg/m³.
    // The rot percentage enlarges only the inertia, not the weight used by road().
    Physics ph{gc, car.pressure * 100 / ((273.15 + car.temp) * 287.05), (1 + car.rot / 100) * car.mass};
    const std::int64_t startMs = format == LogFormat::Nmea ? kNmeaStartMs : kUbxStartMs;
    out.start = static_cast<double>(startMs) / 1000;

    // The drive on a 1 ms grid.
    std::vector<double> vs, xs, north, east, heads;
    double v = gc.startKmh / 3.6, x = 0, n = 0, e = 0, heading = gnss.heading;
    const double dt = 0.001;
    auto push = [&] {
        vs.push_back(v);
        xs.push_back(x);
        north.push_back(n);
        east.push_back(e);
        // The second fmod brings negative headings into range too: -90 becomes 270.
        heads.push_back(std::fmod(std::fmod(heading, 360.0) + 360.0, 360.0));
    };
    // Needs at least one point on the grid, hence the push before the first step.
    auto now = [&] { return static_cast<double>(vs.size() - 1) / 1000; };
    push();
    for (std::size_t k = 0; k < script.size(); ++k) {
        const Step& st = script[k];
        // Speed is updated first and the new speed moves the car. The floor at 0 lets road load
        // stop the car but not reverse it. x runs along the slope, while north and east take only
        // its horizontal part.
        auto step = [&](double a) {
            v = std::max(0.0, v + a * dt);
            x += v * dt;
            double h = heading * std::numbers::pi / 180, horiz = v * dt * std::cos(std::atan(car.grade / 100));
            n += horiz * std::cos(h);
            e += horiz * std::sin(h);
            push();
        };
        switch (st.kind) {
            case StepKind::Cruise:
                for (long i = 0; i < std::lround(st.seconds / dt); ++i) step(0);
                break;
            case StepKind::Shift:
            case StepKind::Coast:
                for (long i = 0; i < std::lround(st.seconds / dt); ++i) step(-ph.road(v) / ph.inertia);
                break;
            case StepKind::EngineBrake:
                for (long i = 0; i < std::lround(st.seconds / dt); ++i)
                    step(-(ph.road(v) + gc.engineDragN) / ph.inertia);
                break;
            case StepKind::Brake:
                while (v > st.kmh / 3.6) step(-kBrake);
                break;
            case StepKind::UTurn: {
                // At least one step keeps the division finite and the turn a full 180 degrees; 2 s
                // gives 2000 steps of 0.09 degrees.
                long steps = std::max(1L, std::lround(st.seconds / dt));
                for (long i = 0; i < steps; ++i) {
                    heading += 180.0 / static_cast<double>(steps);
                    step(0);
                }
                break;
            }
            case StepKind::Pull: {
                KnownPull kp;
                kp.gear = st.gear;
                kp.t0 = now();
                kp.v0 = v;
                double limit = st.seconds > 0 ? st.seconds : kMaxPull;
                for (long i = 0; i < std::lround(limit / dt); ++i) {
                    // Checked before stepping, so a pull that starts at its RPM has t1 equal to
                    // t0.
                    if (st.toRpm > 0 && ph.rpm(st.gear, v) >= st.toRpm) break;
                    step((ph.pull(st.gear, v) - ph.road(v)) / ph.inertia);
                }
                kp.t1 = now();
                kp.v1 = v;
                // Position in the script decides first: a last pull counts as logEnd even if it
                // reached its RPM.
                if (k + 1 >= script.size()) kp.end = KnownPull::End::logEnd;
                else if (script[k + 1].kind == StepKind::Shift) kp.end = KnownPull::End::shift;
                else kp.end = KnownPull::End::lift;
                out.pulls.push_back(kp);
                break;
            }
        }
    }

    // The receiver's view of it.
    Random rng(gnss.seed);
    const double cosLat = std::cos(gnss.lat * std::numbers::pi / 180);
    const double theta = std::atan(car.grade / 100);
    const long lastMs = static_cast<long>(vs.size()) - 1;
    for (long k = 0;; ++k) {
        // Rounded from the epoch number, so errors don't add up: 15 Hz gives 0, 67, 133, 200 ms.
        long ms = std::lround(static_cast<double>(k) * 1000 / rateHz);
        if (ms > lastMs) break;
        // The three draws happen each epoch in this order, whatever the format or sigmas, so
        // changing one sigma leaves the other noise unchanged.
        double noise = rng.gauss() * gnss.noiseSigma;
        double hNoise = rng.gauss() * gnss.altWander.sigma;
        double vdNoise = rng.gauss() * gnss.vdWander.sigma;
        double vv = vs[static_cast<std::size_t>(ms)], xx = xs[static_cast<std::size_t>(ms)];
        Sample s;
        s.setT(static_cast<double>(startMs + ms) / 1000);
        s.setV(mm(std::max(0.0, vv * std::cos(theta) + noise)));
        s.setValid(true);
        s.fix = 3;
        s.set(Sample::kFix);
        s.sv = gnss.sv;
        s.set(Sample::kSv);
        s.sacc = mm(gnss.sacc);
        s.set(Sample::kSacc);
        const auto at = static_cast<std::size_t>(ms);
        s.lat = e7(gnss.lat + north[at] / kEarthRadius * 180 / std::numbers::pi);
        s.set(Sample::kLat);
        s.lon = e7(gnss.lon + east[at] / (kEarthRadius * cosLat) * 180 / std::numbers::pi);
        s.set(Sample::kLon);
        s.heading = std::round(heads[at] * 1e5) / 1e5;
        s.set(Sample::kHeading);
        s.headacc = vv < 1 ? 90.0 : gnss.headacc;
        s.set(Sample::kHeadacc);
        s.alt = mm(gnss.alt + xx * std::sin(theta) + hNoise);
        s.set(Sample::kAlt);
        s.vacc = mm(gnss.vacc);
        s.set(Sample::kVacc);
        s.vd = mm(-vv * std::sin(theta) + vdNoise);
        s.set(Sample::kVd);
        s.setSource("UBX");
        if (format == LogFormat::Ubx) {
            out.bytes += navPvtFrame(s);
        } else {
            out.bytes += rmcSentence(s);
            out.bytes += ggaSentence(s);
        }
        // Moved only after encoding, which still reads the sample.
        out.samples.push_back(std::move(s));
    }
    return out;
}

Json gearProfile(const GearCar& gc) {
    const Car& c = gc.car;
    return Json{{"name", "Symulator velTRACK"},
                {"mass", c.mass},
                {"gear", gc.calibratedGear},
                {"gear_speed", gc.gearSpeeds[static_cast<std::size_t>(gc.calibratedGear - 1)]},
                {"gear_rpm", c.gearRpm},
                {"start_rpm", 1800},
                {"end_rpm", 4800},
                {"cda", c.cda},
                {"crr", c.crr},
                {"rot", c.rot},
                {"eff", c.eff},
                {"temp", c.temp},
                {"pressure", c.pressure},
                {"wind", c.wind},
                {"grade", c.grade},
                {"smooth", 1.0},
                {"drive", "RWD"},
                {"coast", true},
                {"auto_end", false},
                {"custom_run_name", false}};
}

std::vector<Step> roadScript(int extraPulls) {
    using K = StepKind;
    // Fields follow Step's order: seconds, gear, toRpm, kmh.
    std::vector<Step> s = {
        {K::Cruise, 6},
        {K::Pull, 0, 2, 5200},  // second gear, shifted at 5200
        {K::Shift, 0.5},
        {K::Pull, 0, 3, 5200},  // third, from where second left it
        {K::Shift, 0.5},
        {K::Pull, 6, 4, 0},     // fourth, six seconds
        {K::Coast, 12},
        {K::Brake, 0, 0, 0, 40},
        {K::Cruise, 6},
        {K::Pull, 0, 3, 5200},  // third from 1500 RPM, then a coast-down
        {K::Coast, 17},
        {K::Brake, 0, 0, 0, 40},
        {K::Cruise, 6},
        {K::Pull, 0, 3, 5200},  // third, then slowed in gear
        {K::EngineBrake, 8},
        {K::Brake, 0, 0, 0, 40},
        {K::Cruise, 6},
    };
    // Each round ends as the list above does, at a steady 40 km/h, so the next pull starts from
    // the same speed.
    for (int i = 0; i < extraPulls; ++i) {
        s.push_back({K::Pull, 0, 3, 5200});
        s.push_back({K::Coast, 17});
        s.push_back({K::Brake, 0, 0, 0, 40});
        s.push_back({K::Cruise, 6});
    }
    // toRpm 0 turns off the RPM check, leaving time alone to end it; it must stay last to be
    // marked logEnd.
    s.push_back({K::Pull, 8, 3, 0});  // the log stops eight seconds into it
    return s;
}

}  // namespace vt::sim
