/*
 * Turns the points of a calculated curve into the curve that is kept. finalizePoints works on one
 * grid in stages: it interpolates between neighbouring points, smooths torque and derives power
 * from it, then checks the coverage and picks the peaks. It only reads its inputs, so
 * finalizeCurve runs it first and changes the JSON record once it has succeeded. putFinalCurve
 * overwrites "curve", so the incoming points must be set aside before it is called.
 */
#include "rava/finalize_curve.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "model/profile.h"
#include "rava/smoothing_filter.h"

namespace vt {

Result<FinalCurve> finalizePoints(const Curve& pts, const ProfileValues& profile) {
    if (pts.size() < 2) return fail("Brak krzywej końcowej");
    const double gearSpeed = profile.gearSpeedKmh, gearRpm = profile.gearRpm;
    const size_t count = pts.size();

    FinalCurve out;
    Curve& grid = out.grid;
    grid.reserve(count);
    // Rounded up to a multiple of 50, so nothing is extrapolated below the first point: a curve
    // from 3012 RPM starts its grid at 3050.
    double c = 50 * std::ceil(pts.front().rpm / 50);
    size_t i = 1;
    while (pts.back().rpm >= c) {
        while (i < count - 1 && pts[i].rpm < c) ++i;
        const CurvePoint &p = pts[i - 1], &q = pts[i];
        double delta = q.rpm - p.rpm;
        // The negation refuses a NaN step along with a zero or falling one. Only segments holding
        // a grid line are tested: 3020 to 3180 RPM spans 3050 with a step of 160, so the whole
        // curve fails.
        if (!(delta > 0) || delta > 150 || q.t - p.t > 0.4) return fail("Przerwa w krzywej RPM — brak interpolacji");
        double f = (c - p.rpm) / delta;
        if (f >= 0 && f <= 1) {
            CurvePoint g;
            g.rpm = c;
            // Speed comes from the gear calibration, not from interpolation, and so stays
            // proportional to RPM.
            g.kmh = gearSpeed * c / gearRpm;
            g.t = p.t + (q.t - p.t) * f;
            g.a = p.a + (q.a - p.a) * f;
            g.nm = p.nm + (q.nm - p.nm) * f;
            // A profile without a gear calibration would put an infinite
            // speed into the record; such a point is not made at all.
            if (std::isfinite(g.kmh) && std::isfinite(g.t) && std::isfinite(g.a) && std::isfinite(g.nm))
                grid.push_back(g);
        }
        // Beyond 2^53 adding 50 no longer moves c; no real curve gets there,
        // but a damaged record must not loop forever.
        if (!(c + 50 > c)) break;
        c += 50;
    }
    if (grid.size() < 7) return fail("Za mało punktów końcowych");

    const double smooth = profile.smoothingS;
    const SmoothingFilter flt = smoothingFilterFor(smooth);
    const size_t m = static_cast<size_t>((flt.n - 1) / 2);
    const double eff = profile.efficiencyPercent;
    std::vector<double> nm0(grid.size());
    // The filter needs a copy of the unsmoothed torque: grid[j].nm is overwritten below, and later
    // windows would otherwise read smoothed values.
    for (size_t j = 0; j < grid.size(); ++j) nm0[j] = grid[j].nm;
    for (size_t j = 0; j < grid.size(); ++j) {
        double s = nm0[j];
        // The first and last m points have no full window and keep their interpolated torque.
        if (j >= m && j + m < grid.size()) {
            double sum = 0, lo = nm0[j - m], hi = nm0[j - m];
            for (int k = 0; k < flt.n; ++k) {
                double x = nm0[j - m + static_cast<size_t>(k)];
                sum += flt.coef[k] * x;
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
            // The clamp keeps the filter's overshoot at a sharp torque peak
            // from inventing torque that no input point measured.
            s = std::clamp(sum / flt.norm, lo, hi);
        }
        if (s <= 0) s = nm0[j];
        CurvePoint& g = grid[j];
        double pe = s * g.rpm * 2 * std::numbers::pi / 60 / kWattsPerKM;
        g.nm = round(2, s);
        g.hp = round(2, pe);
        g.wheel_hp = round(2, eff * pe / 100);
    }

    char buf[96];
    std::snprintf(buf, sizeof buf, "4.1 / quadratic %.1f s + SG %d / 50 RPM", smooth, flt.n);
    out.algorithm = buf;
    // With at least seven points, front and back exist here. A grid from 2050 to 5950 in a
    // 2000–6000 profile covers 97.5 %.
    double span = (grid.back().rpm - grid.front().rpm) * 100 / (profile.endRpm - profile.startRpm);
    out.coverage = round(1, span);
    // NaN (an empty RPM range in an unvalidated profile) must refuse too.
    if (!(out.coverage >= 90) || !std::isfinite(out.coverage)) return fail("Końcowy zakres RPM poniżej 90%");
    for (const CurvePoint& g : grid) {
        // The strict comparison gives equal rounded peaks to the lowest RPM.
        if (g.hp > out.peak_hp) out.peak_hp = g.hp, out.hp_rpm = g.rpm;
        if (g.nm > out.peak_nm) out.peak_nm = g.nm, out.nm_rpm = g.rpm;
        out.wheel_hp = std::max(out.wheel_hp, g.wheel_hp);
    }
    return out;
}

Status finalizeCurve(Json& result, const Json& profile) {
    const Json& list = get(result, "curve");
    auto fin = finalizePoints(curveFromJson(list), ProfileValues::of(profile));
    if (!fin) return std::unexpected(fin.error());
    // `list` refers into `result`, so its entries are copied out before "curve" is replaced.
    Json before = Json::array();
    if (list.is_array())
        for (const Json& e : list)
            if (e.is_object()) before.push_back(e);
    if (!result.is_object()) result = Json::object();
    result["curve_before_rpm_filter"] = std::move(before);
    putFinalCurve(result, *fin);
    return {};
}

void putFinalCurve(Json& result, const FinalCurve& fin) {
    result["curve"] = curveToJson(fin.grid);
    result["algorithm"] = fin.algorithm;
    result["coverage"] = fin.coverage;
    putPeaks(result, fin);
}

}  // namespace vt
