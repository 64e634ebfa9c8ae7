#include "timing/performance_session.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/sample_range.h"

namespace vt {

namespace {

// The longest step a timing run accepts: a 5 Hz receiver is 0.2 s apart,
// plus room for clock values that are not exact.
constexpr double kMaxStep = 0.200001;
constexpr double kMaxRunSeconds = 180;
constexpr double kEighthMile = 201.168;
constexpr double kQuarterMile = 402.336;
constexpr double kOneKmh = 1 / 3.6;  // m/s
constexpr double kAtRest = 0.15;     // m/s

struct Interval {
    double from, to;  // km/h
};
constexpr Interval kIntervals[4] = {{1, 100}, {60, 100}, {80, 120}, {100, 200}};

bool hasPhase(const Sample& s) { return s.has(Sample::kPhase) && !s.phase.empty(); }

// A result is kept only when it is a real time: whatever arithmetic a
// hostile list can provoke, a NaN or an infinity never reaches the page or
// the CSV file.
bool storable(double x) { return std::isfinite(x) && x > 0; }

}  // namespace

const std::array<const char*, kPerfResultCount>& perfLabels() {
    static const std::array<const char*, kPerfResultCount> labels{
        "0–100 km/h*", "60–100 km/h", "80–120 km/h", "100–200 km/h", "1/8 mili*", "1/4 mili*"};
    return labels;
}

std::string standingStartNote(const performanceSession& s) {
    if (s.launch || s.raw.empty()) return {};
    // Whole km/h: the point is that the car was moving, not how fast to the
    // decimal. A start just above 1 km/h still says so rather than printing
    // the threshold itself.
    double kmh = std::max(2.0, std::round(3.6 * s.raw.front().v));
    char buf[96];
    std::snprintf(buf, sizeof buf, "Brak startu z miejsca (start przy %.0f km/h)", kmh);
    return buf;
}

bool validPerf(const Sample& s) {
    return quality(s) && s.has(Sample::kT) && s.has(Sample::kV) && std::isfinite(s.t) && std::isfinite(s.v);
}

void performanceSession::start(bool launchFlag, bool demoFlag) {
    running = true;
    demo = demoFlag;
    launch = launchFlag;
    raw.clear();
    note = kPerfWaiting;
    results.fill(0);
    approxDistance = 0;
}

void performanceSession::stop(const std::string& why) {
    running = false;
    note = why;
}

void performanceSession::sample(const Sample& s) {
    if (!running) return;
    if (!validPerf(s)) {
        // Before the first sample a receiver still acquiring its fix is
        // simply waited for; once timing has begun a bad epoch spoils it.
        if (!raw.empty()) stop(kPerfInvalid);
        return;
    }
    if (!raw.empty()) {
        const Sample& p = raw.back();
        double dt = s.t - p.t;
        if (!(dt > 0) || dt > kMaxStep || s.sourceText() != p.sourceText()) {
            stop(kPerfGap);
            return;
        }
        approxDistance += (s.v + p.v) * dt / 2;
        if (s.t - raw.front().t > kMaxRunSeconds) {
            stop(kPerfLimit);
            return;
        }
    }
    raw.push_back(s);

    if (raw.size() >= 2) {
        double vPrev = 3.6 * raw[raw.size() - 2].v;
        double vCur = 3.6 * raw.back().v;
        // The rescans below walk the whole list, so they run only on the step
        // that reaches an upper speed or passes a distance, not on every sample.
        for (int i = 0; i < 4; ++i) {
            if (results[i] != 0 || (i == 0 && !launch)) continue;
            double to = kIntervals[i].to;
            if (vPrev <= to && vCur >= to && vCur > vPrev) {
                IntervalTime r = speedInterval(raw, kIntervals[i].from, to);
                if (r.found && storable(r.seconds)) results[i] = r.seconds;
            }
        }
        if (launch && ((results[4] == 0 && approxDistance >= kEighthMile) ||
                       (results[5] == 0 && approxDistance >= kQuarterMile))) {
            std::array<double, 2> d = distanceTimes(raw);
            if (results[4] == 0 && storable(d[0])) results[4] = d[0];
            if (results[5] == 0 && storable(d[1])) results[5] = d[1];
        }
    }
    note = kPerfRecording;
}

IntervalTime speedInterval(const Samples& list, double from, double to) {
    if (!(from < to)) return {};
    bool started = false;
    double startTime = 0;
    for (size_t i = 1; i < list.size(); ++i) {
        const Sample& p = list[i - 1];
        const Sample& q = list[i];
        double dt = q.t - p.t;
        if (!validPerf(p) || !validPerf(q) || p.sourceText() != q.sourceText() || !(dt > 0) || dt > kMaxStep ||
            hasPhase(p) || hasPhase(q)) {
            started = false;
            continue;
        }
        double a = 3.6 * p.v, b = 3.6 * q.v;
        if (b < a - 0.5) started = false;
        if (!(a < b)) continue;
        if (a <= from && from <= b) {
            started = true;
            startTime = p.t + (from - a) * dt / (b - a);
        }
        if (started && a <= to && to <= b) return {true, p.t + (to - a) * dt / (b - a) - startTime};
    }
    return {};
}

std::array<double, 2> distanceTimes(const Samples& list) {
    static constexpr double kTargets[2] = {kEighthMile, kQuarterMile};
    std::array<double, 2> results{0, 0};
    bool started = false;
    double distance = 0, startTime = 0;
    for (size_t i = 1; i < list.size(); ++i) {
        const Sample& p = list[i - 1];
        const Sample& q = list[i];
        double tP = p.t, dt = q.t - p.t, vP = p.v, vQ = q.v;
        if (!validPerf(p) || !validPerf(q) || !(dt > 0) || dt > kMaxStep || p.sourceText() != q.sourceText()) break;
        if (!started) {
            if (!(vP <= kOneKmh && kOneKmh < vQ)) continue;
            // The clock starts where the speed passes 1 km/h inside this step.
            double u = (kOneKmh - vP) / (vQ - vP);
            tP += u * dt;
            startTime = tP;
            vP = kOneKmh;
            dt = (1 - u) * dt;
        }
        double ds = (vP + vQ) * dt / 2;
        if (ds < 0) break;
        for (int k = 0; k < 2; ++k) {
            double target = kTargets[k];
            if (results[k] != 0 || !(distance < target && target <= distance + ds)) continue;
            // Distance inside the step grows with constant acceleration; the
            // bracket always holds the moment the target is reached.
            double lo = 0, hi = dt;
            for (int step = 0; step < 32; ++step) {
                double mid = (lo + hi) / 2;
                double reached = distance + vP * mid + (vQ - vP) * mid * mid / (2 * dt);
                if (reached >= target)
                    hi = mid;
                else
                    lo = mid;
            }
            double r = tP + (lo + hi) / 2 - startTime;
            if (storable(r)) results[k] = r;
        }
        if (vQ < kAtRest) break;
        started = true;
        distance += ds;
    }
    return results;
}

performanceSession perfFromRaw(const Samples& stored, bool demo) {
    performanceSession s;
    s.start(false, demo);
    std::size_t dropped = 0;
    Samples list = physicalSamples(stored, &dropped);
    s.dropped = dropped;
    for (const Sample& x : list) {
        if (hasPhase(x)) break;
        // Decided on the first sample the run accepts, as a live start
        // decides it on the usable sample it begins with: a leading epoch
        // without a fix says nothing about whether the car stood still.
        if (s.raw.empty() && validPerf(x)) s.launch = 3.6 * x.v <= 1;
        s.sample(x);
        if (!s.running) break;
    }
    if (s.running) s.stop(kPerfReplayDone);
    return s;
}

}  // namespace vt
