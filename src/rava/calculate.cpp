#include "rava/calculate.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/profile.h"
#include "rava/median.h"
#include "rava/road_load.h"

namespace vt {

namespace {

// Gauss–Jordan elimination with partial pivoting of the augmented normal
// matrix; false when a pivot is below 1e-10 (or NaN).
bool eliminate(double (&m)[3][4]) {
    for (int i = 0; i < 3; ++i) {
        int piv = i;
        for (int r = i + 1; r < 3; ++r)
            if (std::fabs(m[r][i]) > std::fabs(m[piv][i])) piv = r;
        if (piv != i)
            for (int c = 0; c < 4; ++c) std::swap(m[i][c], m[piv][c]);
        double p = m[i][i];
        // The negated test also fails a NaN pivot, which a window holding a
        // non-finite time would otherwise carry into the solution.
        if (!(std::fabs(p) >= 1e-10)) return false;
        for (int c = i; c < 4; ++c) m[i][c] /= p;
        for (int r = 0; r < 3; ++r) {
            if (r == i) continue;
            double f = m[r][i];
            for (int c = i; c < 4; ++c) m[r][c] -= f * m[i][c];
        }
    }
    return true;
}

// The fit on plain arrays: the calculation keeps the stretch's times and
// speeds side by side so the window sums run over contiguous doubles.
LocalFit fitWindow(const double* t, const double* v, size_t n, double x) {
    // The normal matrix holds only the moments Σd⁰…Σd⁴, so they are summed
    // once instead of cell by cell (the same products in the same order, so
    // the same values). Pairs of sums share a two-lane vector (SSE2, which
    // every x86-64 has); each lane still adds its terms sample by sample.
    using V2 = double __attribute__((vector_size(16)));
    V2 s12 = {0, 0}, s34 = {0, 0}, b01 = {0, 0};
    double s0 = 0, b2 = 0;
    for (size_t k = 0; k < n; ++k) {
        double d = t[k] - x, d2 = d * d;
        V2 dd = {d, d2};
        s0 += 1;
        s12 += dd;
        s34 += d2 * dd;
        b01 += v[k] * V2{1, d};
        b2 += d2 * v[k];
    }
    const double s1 = s12[0], s2 = s12[1], s3 = s34[0], s4 = s34[1], b0 = b01[0], b1 = b01[1];
    double c0 = 0, c1 = 0, c2 = 0;
    bool solved = false;
    // With each natural pivot the largest of its column (a window around
    // its centre always has that) no row is swapped, and the elimination
    // is written out below with the very operations of the general one;
    // the 1s and 0s it leaves in the first columns are exact and skipped.
    if (std::fabs(s1) <= std::fabs(s0) && std::fabs(s2) <= std::fabs(s0) && std::fabs(s0) >= 1e-10) {
        const double r01 = s1 / s0, r02 = s2 / s0, r03 = b0 / s0;
        const double m11 = s2 - s1 * r01, m12 = s3 - s1 * r02, m13 = b1 - s1 * r03;
        const double m21 = s3 - s2 * r01, m22 = s4 - s2 * r02, m23 = b2 - s2 * r03;
        if (!(std::fabs(m21) > std::fabs(m11)) && std::fabs(m11) >= 1e-10) {
            const double r12 = m12 / m11, r13 = m13 / m11;
            const double q02 = r02 - r01 * r12, q03 = r03 - r01 * r13;
            const double q22 = m22 - m21 * r12, q23 = m23 - m21 * r13;
            if (!(std::fabs(q22) >= 1e-10)) return {};
            const double r23 = q23 / q22;
            c0 = q03 - q02 * r23;
            c1 = r13 - r12 * r23;
            c2 = r23;
            solved = true;
        }
    }
    if (!solved) {
        double m[3][4] = {{s0, s1, s2, b0}, {s1, s2, s3, b1}, {s2, s3, s4, b2}};
        if (!eliminate(m)) return {};
        c0 = m[0][3], c1 = m[1][3], c2 = m[2][3];
    }
    // Two partial sums halve the dependency chain of the one loop that runs
    // for every sample of every window.
    double ss0 = 0, ss1 = 0;
    size_t k = 0;
    for (; k + 1 < n; k += 2) {
        double d0 = t[k] - x, d1 = t[k + 1] - x;
        double r0 = v[k] - c0 - c1 * d0 - c2 * d0 * d0;
        double r1 = v[k + 1] - c0 - c1 * d1 - c2 * d1 * d1;
        ss0 += r0 * r0;
        ss1 += r1 * r1;
    }
    if (k < n) {
        double d = t[k] - x;
        double r = v[k] - c0 - c1 * d - c2 * d * d;
        ss0 += r * r;
    }
    return {true, c0, c1, std::sqrt((ss0 + ss1) / static_cast<double>(n))};
}

}  // namespace

LocalFit localFit(std::span<const Sample> window, double x) {
    std::vector<double> t, v;
    t.reserve(window.size());
    v.reserve(window.size());
    for (const Sample& s : window) {
        t.push_back(s.t);
        v.push_back(s.v);
    }
    return fitWindow(t.data(), v.data(), window.size(), x);
}

namespace {

// `source` compared as the stored value: a string, or whatever else a damaged
// record kept aside under that key, or absent.
bool sameSource(const Sample& a, const Sample& b) {
    if (a.has(Sample::kSource) != b.has(Sample::kSource)) return false;
    if (a.has(Sample::kSource)) return a.source == b.source;
    return get(a.extra, "source") == get(b.extra, "source");
}

std::string joined(const std::vector<std::string>& parts, const char* sep) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += sep;
        out += parts[i];
    }
    return out;
}

}  // namespace

namespace {

// The samples of a pull as the analysis hands them over: pointers into the
// run's list, so the pull is not copied out of it.
struct SampleRefs {
    std::span<const Sample* const> refs;
    size_t size() const { return refs.size(); }
    const Sample& operator[](size_t i) const { return *refs[i]; }
};

template <class List>
Result<Calculation> calculateList(const List& raw, const ProfileValues& profile, bool final) {
    if (raw.size() < 12) return fail("Za mało próbek");

    std::vector<unsigned char> good(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) good[i] = quality(raw[i]);
    std::vector<double> diffs;
    diffs.reserve(raw.size());
    for (size_t i = 1; i < raw.size(); ++i) {
        double d = raw[i].t - raw[i - 1].t;
        if (good[i - 1] && good[i] && d > 0) diffs.push_back(d);
    }
    if (diffs.empty()) return fail("Brak czasu GPS");
    double gapLimit = std::min(0.56, std::max(0.12, 2.5 * median(std::move(diffs))));

    // Segments as runs of one index list into raw; only the longest (the
    // first of equals) is used, so nothing else is copied.
    std::vector<size_t> kept;
    kept.reserve(raw.size());
    size_t segStart = 0, bestStart = 0, bestLen = 0;
    auto endSegment = [&] {
        if (kept.size() - segStart > bestLen) bestStart = segStart, bestLen = kept.size() - segStart;
        segStart = kept.size();
    };
    int rejected = 0;
    for (size_t i = 0; i < raw.size(); ++i) {
        const Sample& s = raw[i];
        if (!good[i]) {
            ++rejected;
            endSegment();
            continue;
        }
        if (kept.size() > segStart) {
            double last = raw[kept.back()].t;
            if (!(s.t > last)) {
                ++rejected;
                continue;
            }
            if (s.t - last > gapLimit) endSegment();
        }
        kept.push_back(i);
    }
    endSegment();
    if (bestLen < 12) return fail("Brak ciągłego sygnału GPS");
    const std::span<const size_t> idx(kept.data() + bestStart, bestLen);
    const Sample& first = raw[idx.front()];
    for (size_t i : idx)
        if (!sameSource(raw[i], first)) return fail("Zmiana źródła GPS");

    const size_t n = idx.size();
    std::vector<double> ts(n), vs(n);
    for (size_t k = 0; k < n; ++k) {
        ts[k] = raw[idx[k]].t;
        vs[k] = raw[idx[k]].v;
    }
    std::vector<double> steps;
    steps.reserve(n - 1);
    for (size_t i = 1; i < n; ++i) steps.push_back(ts[i] - ts[i - 1]);
    double rate = 1 / median(std::move(steps));
    // Strictly increasing finite times give a finite positive median, but one
    // so small that its inverse overflows is no clock at all.
    if (!std::isfinite(rate)) return fail("Brak czasu GPS");
    if (rate < 4.5) return fail("GPS poniżej 5 Hz");
    double pointGap = std::max(0.12, 2.5 / rate);

    const double h = 0.5 * profile.smoothingS;
    const double startRpm = profile.startRpm, endRpm = profile.endRpm;
    const double inertia = profile.effectiveMassKg();
    const double eff = profile.efficiencyPercent / 100;
    const RoadModel road = RoadModel::of(profile);
    const double gearRpm = profile.gearRpm, gearSpeed = profile.gearSpeedKmh;
    const double t0 = ts.front(), tN = ts.back();

    Calculation c;
    c.curve.reserve(n);
    size_t lo = 0, hiEnd = 0;  // the window is [lo, hiEnd); both only move forward
    for (size_t k = 0; k < n; ++k) {
        double tk = ts[k];
        if (tk - t0 < h || tN - tk < h) continue;
        while (lo < n && !(ts[lo] >= tk - h)) ++lo;
        while (hiEnd < n && ts[hiEnd] <= tk + h) ++hiEnd;
        size_t count = hiEnd > lo ? hiEnd - lo : 0;
        if (count < 5) continue;
        LocalFit fit = fitWindow(ts.data() + lo, vs.data() + lo, count, tk);
        if (!fit.ok || !(fit.rms <= 0.15)) continue;
        double v = fit.v, a = fit.a;
        // rpm() of the profile in its own order of operations, with the two
        // lookups taken out of the loop.
        double r = 3.6 * v * gearRpm / gearSpeed;
        if (!std::isfinite(r) || r < startRpm || r > endRpm) continue;
        if (!(a > 0) || a > 15) continue;
        double pw = (inertia * a + road.force(v)) * v;
        double pe = pw / eff;
        if (!(pe > 0) || !std::isfinite(pe) || !std::isfinite(pw)) continue;
        CurvePoint p;
        p.t = round(3, tk - t0);
        p.rpm = round(1, r);
        p.kmh = round(2, 3.6 * v);
        p.a = round(3, a);
        p.wheel_hp = round(2, pw / kWattsPerKM);
        p.hp = round(2, pe / kWattsPerKM);
        p.nm = round(2, pe / (std::numbers::pi * 2 * r / 60));
        if (!std::isfinite(p.nm)) continue;  // r of 0 with a positive power
        c.curve.push_back(p);
    }
    if (c.curve.size() < 8) return fail("Brak poprawnego przyspieszenia w zakresie RPM");

    const Curve& pts = c.curve;
    double lowRpm = pts[0].rpm, highRpm = pts[0].rpm;
    c.peak_hp = pts[0].hp;
    c.hp_rpm = pts[0].rpm;
    c.peak_nm = pts[0].nm;
    c.nm_rpm = pts[0].rpm;
    c.wheel_hp = pts[0].wheel_hp;
    bool broken = false;
    for (size_t i = 1; i < pts.size(); ++i) {
        const CurvePoint& p = pts[i];
        lowRpm = std::min(lowRpm, p.rpm);
        highRpm = std::max(highRpm, p.rpm);
        if (p.hp > c.peak_hp) c.peak_hp = p.hp, c.hp_rpm = p.rpm;
        if (p.nm > c.peak_nm) c.peak_nm = p.nm, c.nm_rpm = p.rpm;
        c.wheel_hp = std::max(c.wheel_hp, p.wheel_hp);
        if (p.t - pts[i - 1].t > pointGap || pts[i - 1].rpm - p.rpm > 20) broken = true;
    }
    double cover = (highRpm - lowRpm) / (endRpm - startRpm);
    // An empty RPM range (only possible with a profile that was never
    // validated) covers nothing rather than NaN.
    if (!std::isfinite(cover)) cover = 0;

    c.source = first.sourceText();
    if (cover < 0.9) c.warnings.push_back("Niepełny zakres RPM (<90%)");
    if (broken) c.warnings.push_back("Przerwy / niemonotoniczne przyspieszenie");
    if (rate < 15) c.warnings.push_back("GPS poniżej 15 Hz");
    if (c.source == "NMEA") c.warnings.push_back("NMEA bez estymaty dokładności prędkości");
    if (rejected > 0) c.warnings.push_back("Odrzucone próbki: " + std::to_string(rejected));
    if (final && (cover < 0.9 || broken || rate < 15 || c.source == "NMEA"))
        return fail("Pomiar odrzucony: " + joined(c.warnings, "; "));
    c.warnings.push_back("Moc silnika estymowana; sprawność i opory wymagają kalibracji");
    c.hz = round(1, rate);
    c.coverage = round(0, 100 * cover);
    c.samples = static_cast<std::int64_t>(raw.size());
    return c;
}

}  // namespace

Result<Calculation> calculate(const Samples& raw, const ProfileValues& profile, bool final) {
    return calculateList(raw, profile, final);
}

Result<Calculation> calculate(std::span<const Sample* const> raw, const ProfileValues& profile, bool final) {
    return calculateList(SampleRefs{raw}, profile, final);
}

Json resultToJson(const Calculation& c) {
    Json r = Json::object();
    r["curve"] = curveToJson(c.curve);
    putPeaks(r, c);
    r["hz"] = c.hz;
    r["coverage"] = c.coverage;
    r["warnings"] = c.warnings;
    r["source"] = c.source;
    r["samples"] = c.samples;
    return r;
}

}  // namespace vt
