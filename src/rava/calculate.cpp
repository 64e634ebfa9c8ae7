#include "rava/calculate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "model/profile.h"
#include "rava/median.h"
#include "rava/road_load.h"

namespace vt {

namespace {

// The fit on plain arrays: the calculation keeps the stretch's times and
// speeds side by side so the window sums run over contiguous doubles.
LocalFit fitWindow(const double* t, const double* v, size_t n, double x) {
    if (n == 0) return {};
    // The normal matrix holds only the moments Σd⁰…Σd⁴, so they are summed
    // once instead of cell by cell. The residual comes from the same pass:
    // at the least-squares solution Σr² = Σu² − c'·b' for speeds u taken
    // about a reference inside the window, where the sums are small enough
    // that nothing cancels.
    const double ref = v[n / 2];
    // Two samples at a time in two-lane vectors (SSE2, which every x86-64
    // has): the eight sums are independent, and the window loop runs for
    // every sample of every window.
    using V2 = double __attribute__((vector_size(16)));
    const V2 xx = {x, x}, rr = {ref, ref};
    V2 S1 = {}, S2 = {}, S3 = {}, S4 = {}, B0 = {}, B1 = {}, B2 = {}, UU = {};
    size_t k = 0;
    for (; k + 1 < n; k += 2) {
        V2 tt, vv;
        std::memcpy(&tt, t + k, sizeof tt);
        std::memcpy(&vv, v + k, sizeof vv);
        V2 d = tt - xx, d2 = d * d, u = vv - rr;
        S1 += d;
        S2 += d2;
        S3 += d2 * d;
        S4 += d2 * d2;
        B0 += vv;
        B1 += d * vv;
        B2 += d2 * vv;
        UU += u * u;
    }
    double s1 = S1[0] + S1[1], s2 = S2[0] + S2[1], s3 = S3[0] + S3[1], s4 = S4[0] + S4[1];
    double b0 = B0[0] + B0[1], b1 = B1[0] + B1[1], b2 = B2[0] + B2[1], uu = UU[0] + UU[1];
    if (k < n) {
        double d = t[k] - x, d2 = d * d, u = v[k] - ref;
        s1 += d;
        s2 += d2;
        s3 += d2 * d;
        s4 += d2 * d2;
        b0 += v[k];
        b1 += d * v[k];
        b2 += d2 * v[k];
        uu += u * u;
    }
    // The normal matrix is a Gram matrix, symmetric and positive definite
    // for three or more distinct times, so elimination needs no row swaps;
    // written out it stays in registers. A pivot that is not clearly
    // positive means the window cannot carry a quadratic (or held a NaN).
    const double s0 = static_cast<double>(n);
    const double l10 = s1 / s0, l20 = s2 / s0;
    const double a11 = s2 - l10 * s1, a12 = s3 - l10 * s2, a22 = s4 - l20 * s2;
    if (!(a11 >= 1e-10)) return {};
    const double l21 = a12 / a11;
    const double p2 = a22 - l21 * a12;
    if (!(p2 >= 1e-10)) return {};
    const double y1 = b1 - l10 * b0, y2 = b2 - l20 * b0 - l21 * y1;
    const double c2 = y2 / p2;
    const double c1 = (y1 - a12 * c2) / a11;
    const double c0 = (b0 - s1 * c1 - s2 * c2) / s0;
    const double e0 = b0 - ref * s0, e1 = b1 - ref * s1, e2 = b2 - ref * s2;
    double ss = uu - ((c0 - ref) * e0 + c1 * e1 + c2 * e2);
    // A perfect fit leaves a rounding residue of either sign.
    if (ss < 0) ss = 0;
    return {true, c0, c1, std::sqrt(ss / s0)};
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
Result<Calculation> calculateList(const List& raw, const Json& profile, bool final) {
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

    const double h = 0.5 * num(profile, "smooth");
    const double startRpm = num(profile, "start_rpm"), endRpm = num(profile, "end_rpm");
    const double inertia = (1 + num(profile, "rot") / 100) * num(profile, "mass");
    const double eff = num(profile, "eff") / 100;
    const RoadModel road = RoadModel::of(profile);
    const double gearRpm = num(profile, "gear_rpm"), gearSpeed = num(profile, "gear_speed");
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

Result<Calculation> calculate(const Samples& raw, const Json& profile, bool final) {
    return calculateList(raw, profile, final);
}

Result<Calculation> calculate(std::span<const Sample* const> raw, const Json& profile, bool final) {
    return calculateList(SampleRefs{raw}, profile, final);
}

Json resultToJson(const Calculation& c) {
    Json r = Json::object();
    r["curve"] = curveToJson(c.curve);
    r["peak_hp"] = c.peak_hp;
    r["hp_rpm"] = c.hp_rpm;
    r["peak_nm"] = c.peak_nm;
    r["nm_rpm"] = c.nm_rpm;
    r["wheel_hp"] = c.wheel_hp;
    r["hz"] = c.hz;
    r["coverage"] = c.coverage;
    r["warnings"] = c.warnings;
    r["source"] = c.source;
    r["samples"] = c.samples;
    return r;
}

}  // namespace vt
