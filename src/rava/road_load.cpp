/*
 * Works out the force that resists the car at a given speed, from the profile's formula and from a
 * coast-down recording. RoadModel turns profile values into constants once, then evaluates drag
 * plus rolling and slope force. coastLoad cuts the recording into short windows, has windowLoad
 * fit each one's deceleration, drops outliers and returns a table sorted by speed. blendedLoad
 * joins the two: it asks measuredLoad for the table's value and uses the model alone when there is
 * none.
 */
#include "rava/road_load.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "model/profile.h"
#include "rava/median.h"

namespace vt {

RoadModel RoadModel::of(const ProfileValues& p) {
    RoadModel m;
    // Ideal gas law, with hPa turned into Pa: 1013 hPa at 20 °C gives about 1.20 kg/m³.
    m.rho = p.pressureHpa * 100 / ((kZeroCelsius + p.temperatureC) * kGasConstantAir);
    m.cda = p.cdaM2;
    m.wind = p.headWindMs;
    // Grade is rise over run, hence the arctangent. For 1400 kg, 1 % uphill adds about 137 N; a
    // downhill grade makes the sine term negative.
    double theta = std::atan(p.gradePercent / 100);
    m.rolling = kGravity * p.massKg * (p.crr * std::cos(theta) + std::sin(theta));
    return m;
}

double RoadModel::force(double v) const {
    double w = v + wind;
    // w·|w| keeps the sign: a tail wind faster than the car pushes it.
    return 0.5 * rho * cda * w * std::fabs(w) + rolling;
}

double roadForce(const Json& profile, double v) { return RoadModel::of(profile).force(v); }

namespace {

struct Window {
    size_t begin, end;  // inclusive
};

// The straight-line fit of one coast-down window; nothing when the window is
// unusable.
std::optional<LoadPoint> windowLoad(const Samples& s, Window w, double gapLimit, double inertia) {
    size_t n = w.end - w.begin + 1;
    if (n < 7) return std::nullopt;
    for (size_t i = w.begin; i <= w.end; ++i) {
        if (!quality(s[i])) return std::nullopt;
        if (i > w.begin) {
            double dt = s[i].t - s[i - 1].t;
            // The negated form also rejects a NaN time step, as do the negated range checks below.
            if (!(dt > 0) || dt > gapLimit) return std::nullopt;
        }
    }
    double a = s[w.begin].t;
    double span = s[w.end].t - a;
    if (!(span >= 0.8 && span <= 2.2)) return std::nullopt;
    double sd = 0, sv = 0, sdv = 0, sdd = 0;
    for (size_t i = w.begin; i <= w.end; ++i) {
        // Times count from the window's start, which keeps the sums small and the subtraction in
        // the denominator accurate.
        double d = s[i].t - a;
        sd += d;
        sv += s[i].v;
        sdv += d * s[i].v;
        sdd += d * d;
    }
    double dn = static_cast<double>(n);
    double den = dn * sdd - sd * sd;
    if (!(den > 0)) return std::nullopt;
    double b = (dn * sdv - sd * sv) / den;
    double vMean = sv / dn;
    // The slope must be a real but moderate deceleration. At 1500 kg the limits correspond to
    // roughly 37.5 N and 2250 N.
    if (!(b >= -1.5 && b < -0.025 && vMean >= 5)) return std::nullopt;
    double dMean = sd / dn, ss = 0;
    for (size_t i = w.begin; i <= w.end; ++i) {
        double r = s[i].v - (b * (s[i].t - a - dMean) + vMean);
        ss += r * r;
    }
    if (!(std::sqrt(ss / dn) <= 0.1)) return std::nullopt;
    // Force is mass times deceleration, so a slope of -0.5 m/s² at 1500 kg gives 750 N.
    LoadPoint p{vMean, -b * inertia};
    if (!std::isfinite(p.v) || !std::isfinite(p.f)) return std::nullopt;
    return p;
}

}  // namespace

LoadTable coastLoad(const Samples& coast, const ProfileValues& profile) {
    std::vector<double> diffs;
    for (size_t i = 1; i < coast.size(); ++i) {
        double d = coast[i].t - coast[i - 1].t;
        if (d > 0 && d < 0.5) diffs.push_back(d);
    }
    if (diffs.empty()) return {};
    // The allowed gap follows the sample rate within bounds: 0.04 s steps give 0.1, raised to 0.12
    // s, while 0.1 s steps give 0.25 s.
    double gapLimit = std::min(0.25, std::max(0.12, 2.5 * median(std::move(diffs))));
    double inertia = profile.effectiveMassKg();

    LoadTable raw;
    size_t n = coast.size();
    // Windows last about 1.2 s and start about 1 s apart, so neighbours overlap slightly. The
    // limits sit a microsecond low so that rounded timestamps do not push a boundary to the next
    // sample.
    for (size_t s = 0; s < n;) {
        double a = coast[s].t;
        size_t e = s + 1;
        while (e < n && !(coast[e].t - a >= 1.199999)) ++e;
        if (e >= n) break;
        size_t next = s + 1;
        while (next < n && !(coast[next].t - a >= 0.999999)) ++next;
        if (auto p = windowLoad(coast, {s, e}, gapLimit, inertia)) raw.push_back(*p);
        s = next;
    }

    // A brake touch or a bump shows as one window far off two neighbours
    // that agree; judged on the unfiltered values so one removal cannot
    // cascade into the next point's verdict.
    std::vector<bool> keep(raw.size(), true);
    for (size_t m = 1; m + 1 < raw.size(); ++m) {
        const LoadPoint &p1 = raw[m - 1], &pm = raw[m], &p2 = raw[m + 1];
        double dv = std::fabs(p1.v - p2.v);
        // The lower limit also keeps the interpolation below from dividing by zero.
        if (!(dv >= 0.05 && dv <= 4)) continue;
        if (!(pm.v >= std::min(p1.v, p2.v) && pm.v <= std::max(p1.v, p2.v))) continue;
        double fi = p1.f + (pm.v - p1.v) * (p2.f - p1.f) / (p2.v - p1.v);
        // With neighbours at 400 and 420 N and the point midway, 410 N is expected; the point goes
        // if it is more than 150 N off.
        if (std::fabs(p1.f - p2.f) < std::max(100.0, 0.2 * std::fabs(fi)) &&
            std::fabs(pm.f - fi) > std::max(150.0, 0.35 * std::fabs(fi)))
            keep[m] = false;
    }
    LoadTable table;
    for (size_t i = 0; i < raw.size(); ++i)
        if (keep[i]) table.push_back(raw[i]);
    std::stable_sort(table.begin(), table.end(), [](const LoadPoint& x, const LoadPoint& y) { return x.v < y.v; });
    if (table.size() < 4 || !(table.back().v - table.front().v >= 2)) return {};
    return table;
}

std::optional<double> measuredLoad(const LoadTable& t, double v) {
    if (t.size() < 2 || !(v >= t.front().v && v <= t.back().v)) return std::nullopt;
    size_t i = 1;
    while (i < t.size() && !(v <= t[i].v)) ++i;
    if (i >= t.size()) return std::nullopt;
    const LoadPoint &lo = t[i - 1], &hi = t[i];
    // Neighbouring points more than 2.5 m/s apart count as a hole, which is not interpolated.
    if (hi.v - lo.v > 2.5) return std::nullopt;
    if (hi.v != lo.v) return lo.f + (v - lo.v) * (hi.f - lo.f) / (hi.v - lo.v);
    // Reached when the first two points share one speed and v equals it; their mean avoids a
    // division by zero.
    return (lo.f + hi.f) / 2;
}

double blendedLoad(const RoadModel& model, const LoadTable& table, double v) {
    double fModel = model.force(v);
    auto fm = measuredLoad(table, v);
    if (!fm) return fModel;
    // Distance to the nearer end of the table sets the weight: 1 m/s inside gives 0.5, and at the
    // end itself the model stands alone, so the curve joins it without a step.
    double d = std::min(v - table.front().v, table.back().v - v);
    double w = std::min(1.0, std::max(0.0, 0.5 * d));
    return fModel + (*fm - fModel) * w;
}

double blendedLoad(const Json& profile, const LoadTable& table, double v) {
    return blendedLoad(RoadModel::of(profile), table, v);
}

}  // namespace vt
