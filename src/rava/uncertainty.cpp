#include "rava/uncertainty.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <numbers>
#include <cmath>

#include "model/profile.h"
#include "rava/median.h"
#include "rava/smoothing_filter.h"

namespace vt {

namespace {

enum Src { kMass, kGrade, kWind, kAir, kLoad, kNoise, kEff, kSources };

const char* const kNames[kSources] = {"Masa",
                                      "Nachylenie",
                                      "Wiatr",
                                      "Powietrze",
                                      "Opory toczenia i powietrza",
                                      "Szum prędkości GPS",
                                      "Sprawność"};

// Standard uncertainty from a 95 % bound.
double standard(double bound) { return bound / kCoverageFactor; }

InputWorth::Air airWorth(const Json& profile) {
    const std::string src = str(profile, "weather_source");
    if (src == "Ręczne") return kInputWorth.typed;
    if (src == "MET Norway" || src == "Bright Sky / DWD") {
        InputWorth::Air a = kInputWorth.fetched;
        // A fetched snapshot whose pressure could not be brought to the
        // road's height is the model's 1013 hPa, known no better than that;
        // a wind that could not be resolved along the course was set to 0,
        // and the truth is anywhere within the station's wind speed.
        if (str(profile, "pressure_source") == "model") a.pressure = kInputWorth.unknown.pressure;
        if (!isTrue(profile, "weather_heading_ok"))
            a.wind = std::max(a.wind, std::fabs(num(profile, "weather_speed")));
        return a;
    }
    return kInputWorth.unknown;
}

bool weighed(const Json& profile) { return isTrue(profile, "mass_weighed"); }

// A grade measured by the receiver carries its standard uncertainty; a typed
// one (0 included) is worth the table's bound.
double gradeStandard(const Json& profile) {
    if (str(profile, "grade_source").starts_with("GNSS")) {
        double u = num(profile, "grade_uncertainty");
        if (std::isfinite(u) && u > 0) return u;
    }
    return standard(kInputWorth.gradeTyped);
}

// The speed noise of the pull: the spread of each sample about the straight
// line through its two neighbours. The true trace's curvature over two
// sample intervals is far below the receiver's noise, and the median keeps
// the jerk of the throttle and an odd outlier from inflating it.
double speedNoise(const std::vector<const Sample*>& pull, double hz, bool& fromData) {
    std::vector<double> e;
    e.reserve(pull.size());
    const double gap = hz > 0 ? 2.5 / hz : 0.56;
    const Sample* p0 = nullptr;
    const Sample* p1 = nullptr;
    for (const Sample* s : pull) {
        if (!quality(*s) || !(s->v >= 5)) {
            p0 = p1 = nullptr;
            continue;
        }
        if (p0 && p1) {
            double d1 = p1->t - p0->t, d2 = s->t - p1->t;
            if (d1 > 0 && d2 > 0 && d1 <= gap && d2 <= gap) {
                double lin = (p0->v * d2 + s->v * d1) / (d1 + d2);
                double gain = 1 + (d1 * d1 + d2 * d2) / ((d1 + d2) * (d1 + d2));
                e.push_back(std::fabs(p1->v - lin) / std::sqrt(gain));
            }
        }
        p0 = p1;
        p1 = s;
    }
    if (e.size() >= 20) {
        fromData = true;
        return 1.4826 * median(e);
    }
    // Too few neighbours to judge: what the receiver declares.
    std::vector<double> acc;
    for (const Sample* s : pull)
        if (quality(*s) && s->has(Sample::kSacc) && std::isfinite(s->sacc) && s->sacc > 0) acc.push_back(s->sacc);
    fromData = false;
    return acc.empty() ? 0 : median(acc);
}

// Scatter of the coast-down's load points about a smooth load curve
// A + B·v², the shape of rolling plus drag. Returns the standard deviation
// of one point, or a negative value when the fit is degenerate.
double coastScatter(const LoadTable& t) {
    const size_t n = t.size();
    if (n < 4) return -1;
    double s1 = 0, sx = 0, sxx = 0, sy = 0, sxy = 0;
    for (const LoadPoint& p : t) {
        double x = p.v * p.v;
        s1 += 1;
        sx += x;
        sxx += x * x;
        sy += p.f;
        sxy += x * p.f;
    }
    const double det = s1 * sxx - sx * sx;
    // Relative to the terms it is made of: all points at one speed make the
    // matrix singular however the rounding falls.
    if (!(det > 1e-9 * s1 * sxx)) return -1;
    const double b = (s1 * sxy - sx * sy) / det, a = (sy - b * sx) / s1;
    double ssr = 0;
    for (const LoadPoint& p : t) {
        double r = p.f - (a + b * p.v * p.v);
        ssr += r * r;
    }
    double s = std::sqrt(ssr / static_cast<double>(n - 2));
    return std::isfinite(s) ? s : -1;
}

// Where the measured load stands at v: its blend weight and how much of one
// point's error the interpolation between two neighbours keeps.
struct CoastAt {
    double weight = 0, fm = 0, keep = 1;
    std::size_t hi = 0;  // the table point above v; the one below is hi − 1
    double f = 0;        // v's place between them
};

CoastAt coastAt(const LoadTable& t, double v, bool useCoast) {
    CoastAt c;
    if (!useCoast) return c;
    auto fm = measuredLoad(t, v);
    if (!fm) return c;
    double d = std::min(v - t.front().v, t.back().v - v);
    c.weight = std::clamp(0.5 * d, 0.0, 1.0);
    c.fm = *fm;
    auto hi = std::lower_bound(t.begin() + 1, t.end(), v, [](const LoadPoint& p, double x) { return p.v < x; });
    if (hi != t.end()) {
        const LoadPoint &p = *(hi - 1), &q = *hi;
        double f = q.v > p.v ? (v - p.v) / (q.v - p.v) : 0.5;
        c.keep = std::sqrt((1 - f) * (1 - f) + f * f);
        c.hi = static_cast<std::size_t>(hi - t.begin());
        c.f = f;
    }
    return c;
}

// For every grid point, the factor that turns the speed noise (m/s) into the
// standard deviation of its acceleration (m/s²): the local fit's slope is
// Σd·v / Σd² over the window, the grid interpolates two fitted points, the
// filter weighs its neighbours, and all three are linear in the samples.
// Samples are taken as evenly spaced at the run's rate, as the fit found them.
// The map itself is kept too (each grid point's weights on the samples from
// index `lo` on), so the noise can be drawn again through it.
struct NoiseMap {
    std::vector<double> gain;
    std::vector<long> lo;
    std::vector<std::vector<double>> coef;
};

NoiseMap noiseGain(const Curve& before, const Curve& grid, double hz, double smooth) {
    NoiseMap map;
    map.gain.assign(grid.size(), 0);
    map.lo.assign(grid.size(), 0);
    map.coef.resize(grid.size());
    std::vector<double>& gain = map.gain;
    if (!(hz > 0) || before.size() < 2 || grid.empty()) return map;
    const double h = 0.5 * smooth;
    const int half = static_cast<int>(std::floor(h * hz + 1e-6));
    if (half < 1) return map;
    std::vector<double> g(static_cast<size_t>(2 * half + 1));
    double sdd = 0;
    for (int i = -half; i <= half; ++i) sdd += (i / hz) * (i / hz);
    for (int i = -half; i <= half; ++i) g[static_cast<size_t>(i + half)] = (i / hz) / sdd;

    // Each grid point as two fitted points with their interpolation weights.
    struct Pair {
        long p = 0, q = 0;  // sample index of each fit's centre
        double f = 0;
    };
    std::vector<Pair> pairs(grid.size());
    size_t i = 1;
    for (size_t j = 0; j < grid.size(); ++j) {
        while (i < before.size() - 1 && before[i].rpm < grid[j].rpm) ++i;
        const CurvePoint &p = before[i - 1], &q = before[i];
        double delta = q.rpm - p.rpm;
        pairs[j].f = delta > 0 ? std::clamp((grid[j].rpm - p.rpm) / delta, 0.0, 1.0) : 0;
        pairs[j].p = std::lround(p.t * hz);
        pairs[j].q = std::lround(q.t * hz);
    }

    const SmoothingFilter flt = smoothingFilterFor(smooth);
    const size_t m = static_cast<size_t>((flt.n - 1) / 2);
    for (size_t j = 0; j < grid.size(); ++j) {
        std::vector<double>& coef = map.coef[j];
        size_t from = j, to = j;
        if (j >= m && j + m < grid.size()) from = j - m, to = j + m;
        long lo = pairs[from].p, hi = pairs[from].q;
        for (size_t k = from; k <= to; ++k) lo = std::min(lo, pairs[k].p), hi = std::max(hi, pairs[k].q);
        lo -= half;
        hi += half;
        if (hi - lo > 100000) continue;  // a damaged curve; no gain rather than a huge buffer
        coef.assign(static_cast<size_t>(hi - lo + 1), 0.0);
        for (size_t k = from; k <= to; ++k) {
            double w = from == to ? 1.0 : flt.coef[k - from] / flt.norm;
            auto add = [&](long centre, double weight) {
                for (int d = -half; d <= half; ++d)
                    coef[static_cast<size_t>(centre + d - lo)] += weight * g[static_cast<size_t>(d + half)];
            };
            add(pairs[k].p, w * (1 - pairs[k].f));
            add(pairs[k].q, w * pairs[k].f);
        }
        double ss = 0;
        for (double c : coef) ss += c * c;
        gain[j] = std::sqrt(ss);
        map.lo[j] = lo;
    }
    return map;
}

// splitmix64 and Box–Muller with our own arithmetic: the same draws on every
// build, so a run's interval never differs between two machines.
class Draws {
public:
    explicit Draws(std::uint64_t seed) : state_(seed) {}
    // Both values of each Box–Muller pair.
    double gauss() {
        if (spare_) {
            spare_ = false;
            return second_;
        }
        double r = std::sqrt(-2 * std::log(uniform())), a = 2 * std::numbers::pi * uniform();
        second_ = r * std::sin(a);
        spare_ = true;
        return r * std::cos(a);
    }

private:
    double uniform() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return (static_cast<double>(z >> 11) + 0.5) * (1.0 / 9007199254740992.0);
    }
    std::uint64_t state_;
    double second_ = 0;
    bool spare_ = false;
};

// What the random part of each grid point's error is made of: the speed
// noise through its map (relative error per unit of the drawn sum) and the
// coast-down points it leans on (relative error per newton).
struct RandomPart {
    double noise = 0;
    double coast = 0;
    std::size_t hi = 0;
    double f = 0;
    double sd = 0;  // the point's relative standard deviation from both
};

// The highest point of a curve whose points scatter lies, on average, above
// the highest point of the truth: every bump of noise near the top is a
// chance to read high. Drawing the random errors again (a seeded resampling:
// the speed noise through the fit, the grid and the filter, and each
// coast-down point's scatter) and taking the peak of each redrawn curve
// measures that excess; the peak's interval is moved down by it.
struct Excess {
    double hp = 0, nm = 0;
};

Excess peakExcess(const Curve& grid, const NoiseMap& map, const std::vector<RandomPart>& parts, double scatter,
                  std::size_t tablePoints) {
    constexpr int kDraws = 32;
    Excess e;
    double peakHp = 0, peakNm = 0;
    std::size_t jh = 0, jn = 0;
    for (std::size_t j = 0; j < grid.size(); ++j) {
        if (grid[j].hp > peakHp) peakHp = grid[j].hp, jh = j;
        if (grid[j].nm > peakNm) peakNm = grid[j].nm, jn = j;
    }
    // Only points that a redraw could lift to the top take part: four of
    // their own standard deviations above them reaches four of the peak's
    // below it. On a long pull the rest of the curve never can, and drawing
    // its samples would cost more than the whole analysis.
    std::vector<std::size_t> cand;
    for (std::size_t j = 0; j < grid.size(); ++j) {
        const bool hp = grid[j].hp * (1 + 4 * parts[j].sd) >= peakHp * (1 - 4 * parts[jh].sd);
        const bool nm = grid[j].nm * (1 + 4 * parts[j].sd) >= peakNm * (1 - 4 * parts[jn].sd);
        if (hp || nm) cand.push_back(j);
    }
    long first = 0, last = -1;
    bool any = false;
    for (std::size_t j : cand) {
        if (map.coef[j].empty()) continue;
        long a = map.lo[j], b = map.lo[j] + static_cast<long>(map.coef[j].size()) - 1;
        first = any ? std::min(first, a) : a;
        last = any ? std::max(last, b) : b;
        any = true;
    }
    if ((!any && !(scatter > 0)) || last - first > 200000) return e;
    Draws rng(0x76E17EA5u);
    std::vector<double> eps(any ? static_cast<std::size_t>(last - first + 1) : 0), eta(tablePoints);
    double sumHp = 0, sumNm = 0;
    for (int d = 0; d < kDraws; ++d) {
        for (double& x : eps) x = rng.gauss();
        for (double& x : eta) x = scatter > 0 ? scatter * rng.gauss() : 0;
        double mh = 0, mn = 0;
        for (std::size_t j : cand) {
            double rel = 0;
            if (!map.coef[j].empty() && parts[j].noise != 0) {
                const double* x = eps.data() + (map.lo[j] - first);
                double s = 0;
                for (std::size_t k = 0; k < map.coef[j].size(); ++k) s += map.coef[j][k] * x[k];
                rel += parts[j].noise * s;
            }
            if (parts[j].coast != 0 && parts[j].hi > 0 && parts[j].hi < eta.size())
                rel += parts[j].coast * ((1 - parts[j].f) * eta[parts[j].hi - 1] + parts[j].f * eta[parts[j].hi]);
            mh = std::max(mh, grid[j].hp * (1 + rel));
            mn = std::max(mn, grid[j].nm * (1 + rel));
        }
        sumHp += mh;
        sumNm += mn;
    }
    e.hp = std::max(0.0, sumHp / kDraws - peakHp);
    e.nm = std::max(0.0, sumNm / kDraws - peakNm);
    if (!std::isfinite(e.hp)) e.hp = 0;
    if (!std::isfinite(e.nm)) e.nm = 0;
    return e;
}

size_t peakIndex(const Curve& grid, double CurvePoint::*field) {
    size_t best = 0;
    for (size_t j = 1; j < grid.size(); ++j)
        if (grid[j].*field > grid[best].*field) best = j;
    return best;
}

double rss(const double* d, int n) {
    double s = 0;
    for (int k = 0; k < n; ++k) s += d[k] * d[k];
    return std::sqrt(s);
}

}  // namespace

Uncertainty runUncertainty(const UncertaintyInputs& in) {
    Uncertainty u;
    const Json& prof = in.profile;
    const Curve& grid = in.grid;
    if (grid.empty()) return u;

    const ProfileValues& pv = in.values;
    const double mass = pv.massKg;
    const double inertiaMass = pv.effectiveMassKg();
    const double rot = effectiveMass(1.0, pv.rotatingPercent);  // d(inertia)/d(mass)
    const double eff = pv.efficiencyPercent;
    const double grade = pv.gradePercent;
    const double temp = pv.temperatureC, pressure = pv.pressureHpa;
    const double cda = pv.cdaM2, crr = pv.crr;
    const bool useCoast = pv.coast;
    const RoadModel road = RoadModel::of(pv);
    const InputWorth::Air air = airWorth(prof);
    const bool isWeighed = weighed(prof);

    const double uMass = mass * standard(isWeighed ? kInputWorth.massWeighed : kInputWorth.massTyped) / 100;
    const double uGrade = gradeStandard(prof);
    const double uTemp = standard(air.temp), uPressure = standard(air.pressure), uWind = standard(air.wind);
    const double uLoad = standard(kInputWorth.loadModel) / 100;
    const double uEff = standard(kInputWorth.effTyped);

    bool noiseFromData = false;
    const double sigmaV = speedNoise(in.pull, in.hz, noiseFromData);
    if (!(sigmaV > 0) || !std::isfinite(sigmaV))
        u.omitted.push_back("Szum prędkości GPS: brak dokładności prędkości i zbyt mało próbek do jej oceny");
    const NoiseMap noise = noiseGain(in.before, grid, in.hz, pv.smoothingS);
    const std::vector<double>& gain = noise.gain;
    std::vector<RandomPart> parts(grid.size());

    double scatter = -1;
    const bool coastUsed = useCoast && !in.table.empty();
    if (coastUsed) {
        scatter = coastScatter(in.table);
        if (scatter < 0)
            u.omitted.push_back(
                "Opory z wybiegu: dopasowanie wybiegu nieoznaczone, przyjęto niepewność modelu oporów");
    }

    const double theta = std::atan(grade / 100);
    const double dThetaDGrade = 0.01 / (1 + (grade / 100) * (grade / 100));

    // δ[source] at each grid point, relative to the point's force (engine
    // efficiency as its own relative term), then in Nm.
    std::vector<std::array<double, kSources>> rel(grid.size());
    bool lostAny[kSources] = {};
    for (size_t j = 0; j < grid.size(); ++j) {
        const CurvePoint& g = grid[j];
        const double v = g.kmh / 3.6;
        const double inertia = inertiaMass * g.a;
        const double model = road.force(v);
        const CoastAt c = coastAt(in.table, v, useCoast);
        const double total = inertia + (1 - c.weight) * model + c.weight * c.fm;
        std::array<double, kSources>& d = rel[j];
        d.fill(0);
        if (!(std::fabs(total) > 0) || !std::isfinite(total)) {
            for (bool& l : lostAny) l = true;
            continue;
        }
        const double mw = 1 - c.weight;
        const double airSpeed = v + road.wind;
        const double drag = 0.5 * road.rho * cda * airSpeed * std::fabs(airSpeed);
        // The coast-down's force is the typed mass times a measured
        // deceleration, so it carries the mass error in proportion.
        const double dMass = rot * g.a + mw * road.rolling / mass + (mass > 0 ? c.weight * c.fm / mass : 0);
        d[kMass] = dMass * uMass;
        d[kGrade] = mw * kGravity * mass * (std::cos(theta) - crr * std::sin(theta)) * dThetaDGrade * uGrade;
        d[kWind] = mw * road.rho * cda * std::fabs(airSpeed) * uWind;
        d[kAir] = mw * std::fabs(drag) *
                  std::hypot(uTemp / (kZeroCelsius + temp), pressure > 0 ? uPressure / pressure : 0);
        const double rolling = kGravity * mass * crr * std::cos(theta);
        const double modelLoad = mw * std::hypot(drag, rolling) * uLoad;
        double coastLoadU = 0;
        if (c.weight > 0) {
            coastLoadU = scatter >= 0 ? c.weight * scatter * c.keep
                                      : c.weight * std::hypot(drag, rolling) * uLoad;
        }
        d[kLoad] = std::hypot(modelLoad, coastLoadU);
        d[kNoise] = sigmaV > 0 ? inertiaMass * gain[j] * sigmaV : 0;
        parts[j].noise = sigmaV > 0 ? inertiaMass * sigmaV / total : 0;
        double coastSd = 0;
        if (c.weight > 0 && scatter > 0) {
            parts[j].coast = c.weight / total;
            parts[j].hi = c.hi;
            parts[j].f = c.f;
            coastSd = c.weight * scatter * c.keep;
        }
        parts[j].sd = std::hypot(d[kNoise], coastSd) / std::fabs(total);
        if (!std::isfinite(parts[j].sd)) parts[j].sd = 0;
        for (int k = 0; k < kEff; ++k) {
            d[static_cast<size_t>(k)] = std::fabs(d[static_cast<size_t>(k)]) / std::fabs(total);
            if (!std::isfinite(d[static_cast<size_t>(k)])) {
                lostAny[k] = true;
                d[static_cast<size_t>(k)] = 0;
            }
        }
        d[kEff] = eff > 0 ? uEff / eff : 0;
    }
    for (int k = 0; k < kSources; ++k)
        if (lostAny[k]) u.omitted.push_back(std::string(kNames[k]) + ": wpływ nieoznaczony w części krzywej");

    // Bands at every grid point; the relative error applies to torque and
    // engine power alike, as both come from the one force.
    u.bands.resize(grid.size());
    for (size_t j = 0; j < grid.size(); ++j) {
        const double r = kCoverageFactor * rss(rel[j].data(), kSources);
        const CurvePoint& g = grid[j];
        Band& b = u.bands[j];
        b.hp_lo = round(2, std::max(0.0, g.hp * (1 - r)));
        b.hp_hi = round(2, g.hp * (1 + r));
        b.nm_lo = round(2, std::max(0.0, g.nm * (1 - r)));
        b.nm_hi = round(2, g.nm * (1 + r));
    }

    const size_t jp = peakIndex(grid, &CurvePoint::hp), jn = peakIndex(grid, &CurvePoint::nm),
                 jw = peakIndex(grid, &CurvePoint::wheel_hp);
    const double hp = grid[jp].hp, nm = grid[jn].nm, wheel = grid[jw].wheel_hp;
    const double rHp = kCoverageFactor * rss(rel[jp].data(), kSources);
    const double rNm = kCoverageFactor * rss(rel[jn].data(), kSources);
    const double rWheel = kCoverageFactor * rss(rel[jw].data(), kEff);  // efficiency is not in wheel power
    if (!std::isfinite(rHp) || !std::isfinite(rNm) || !std::isfinite(rWheel)) return u;
    const Excess excess = peakExcess(grid, noise, parts, scatter, in.table.size());
    // Wheel power is engine power times the efficiency at every grid point.
    const double wheelExcess = hp > 0 ? excess.hp * wheel / hp : 0;
    u.peak_hp[0] = round(2, std::max(0.0, hp - excess.hp - hp * rHp));
    u.peak_hp[1] = round(2, hp - excess.hp + hp * rHp);
    u.peak_nm[0] = round(2, std::max(0.0, nm - excess.nm - nm * rNm));
    u.peak_nm[1] = round(2, nm - excess.nm + nm * rNm);
    u.wheel_hp[0] = round(2, std::max(0.0, wheel - wheelExcess - wheel * rWheel));
    u.wheel_hp[1] = round(2, wheel - wheelExcess + wheel * rWheel);

    // Shares: each source's part of the variance, of the half-width.
    const double hwHp = hp * rHp, hwNm = nm * rNm;
    double varHp = 0, varNm = 0;
    for (int k = 0; k < kSources; ++k) {
        varHp += rel[jp][static_cast<size_t>(k)] * rel[jp][static_cast<size_t>(k)];
        varNm += rel[jn][static_cast<size_t>(k)] * rel[jn][static_cast<size_t>(k)];
    }
    // What the half-width would be with one input known better.
    auto without = [&](int k, double factor) {
        std::array<double, kSources> d = rel[jp];
        d[static_cast<size_t>(k)] *= factor;
        return hp * kCoverageFactor * rss(d.data(), kSources);
    };
    for (int k = 0; k < kSources; ++k) {
        const double dh = rel[jp][static_cast<size_t>(k)], dn = rel[jn][static_cast<size_t>(k)];
        if (!(dh > 0) && !(dn > 0)) continue;
        UncertaintySource s;
        s.source = kNames[k];
        s.hp = varHp > 0 ? round(2, hwHp * dh * dh / varHp) : 0;
        s.nm = varNm > 0 ? round(2, hwNm * dn * dn / varNm) : 0;
        if (k == kMass && !isWeighed) {
            s.hint = "Zważ auto";
            s.hint_hp = round(1, hwHp - without(k, kInputWorth.massWeighed / kInputWorth.massTyped));
        } else if (k == kAir && air.temp == kInputWorth.unknown.temp) {
            s.hint = "Wpisz temperaturę i ciśnienie";
            s.hint_hp = round(1, hwHp - without(k, kInputWorth.typed.temp / kInputWorth.unknown.temp));
        } else if (k == kWind && air.wind > kInputWorth.typed.wind) {
            s.hint = "Wpisz wiatr";
            s.hint_hp = round(1, hwHp - without(k, kInputWorth.typed.wind / air.wind));
        } else if (k == kGrade && !str(prof, "grade_source").starts_with("GNSS")) {
            s.hint = "Zmierz nachylenie z GPS";
            // The receiver's grade is typically good to about 0.1 % (README).
            s.hint_hp = round(1, hwHp - without(k, 0.1 / uGrade));
        } else if (k == kLoad && !coastUsed) {
            s.hint = "Wykonaj wybieg";
        }
        if (s.hint_hp <= 0) s.hint_hp = 0;
        u.sources.push_back(std::move(s));
    }
    std::stable_sort(u.sources.begin(), u.sources.end(),
                     [](const UncertaintySource& a, const UncertaintySource& b) { return a.hp > b.hp; });
    u.present = true;
    return u;
}

Json uncertaintyToJson(const Uncertainty& u) {
    Json j = Json::object();
    j["level"] = u.level;
    j["peak_hp"] = Json::array({u.peak_hp[0], u.peak_hp[1]});
    j["peak_nm"] = Json::array({u.peak_nm[0], u.peak_nm[1]});
    j["wheel_hp"] = Json::array({u.wheel_hp[0], u.wheel_hp[1]});
    Json src = Json::array();
    for (const UncertaintySource& s : u.sources) {
        Json e = {{"source", s.source}, {"hp", s.hp}, {"nm", s.nm}};
        if (!s.hint.empty()) {
            e["hint"] = s.hint;
            e["hint_hp"] = s.hint_hp;
        }
        src.push_back(std::move(e));
    }
    j["sources"] = std::move(src);
    if (!u.omitted.empty()) j["omitted"] = u.omitted;
    return j;
}

void putBands(Json& curve, const Uncertainty& u) {
    if (!curve.is_array() || curve.size() != u.bands.size()) return;
    for (size_t j = 0; j < u.bands.size(); ++j) {
        Json& p = curve[j];
        if (!p.is_object()) continue;
        p["hp_lo"] = u.bands[j].hp_lo;
        p["hp_hi"] = u.bands[j].hp_hi;
        p["nm_lo"] = u.bands[j].nm_lo;
        p["nm_hi"] = u.bands[j].nm_hi;
    }
}

bool storedInterval(const Json& result, const char* key, double& lo, double& hi) {
    const Json& unc = get(result, "uncertainty");
    const Json& iv = get(unc, key);
    if (!iv.is_array() || iv.size() != 2 || !iv[0].is_number() || !iv[1].is_number()) return false;
    lo = num(iv[0]);
    hi = num(iv[1]);
    return std::isfinite(lo) && std::isfinite(hi) && hi > lo;
}

double differenceHalfWidth(const Json& a, const Json& b, const char* key) {
    double loA = 0, hiA = 0, loB = 0, hiB = 0;
    if (!storedInterval(a, key, loA, hiA) || !storedInterval(b, key, loB, hiB)) return -1;
    return std::hypot((hiA - loA) / 2, (hiB - loB) / 2);
}

bool gainWithinUncertainty(const Json& a, const Json& b, const char* key) {
    const double hw = differenceHalfWidth(a, b, key);
    return hw > 0 && std::fabs(num(b, key) - num(a, key)) < hw;
}

namespace {

// Each source's own half-width, back from its share of the variance:
// share = hw × δ² / Σδ² with hw = Σδ², so δ = √(share × hw).
bool sourceWidths(const Json& result, const char* figure, std::array<double, kSources>& out) {
    out.fill(0);
    const Json& unc = get(result, "uncertainty");
    const char* key = std::string_view(figure) == "hp" ? "peak_hp" : "peak_nm";
    double lo = 0, hi = 0;
    if (!storedInterval(result, key, lo, hi)) return false;
    const double hw = (hi - lo) / 2;
    const Json& src = get(unc, "sources");
    if (!src.is_array()) return false;
    for (const Json& s : src) {
        const std::string name = str(s, "source");
        for (int k = 0; k < kSources; ++k)
            if (name == kNames[k]) out[static_cast<size_t>(k)] = std::sqrt(std::max(0.0, num(s, figure) * hw));
    }
    return true;
}

}  // namespace

double pairHalfWidth(const Run& a, const Run& b, const char* figure) {
    std::array<double, kSources> wa, wb;
    if (!sourceWidths(a.result(), figure, wa) || !sourceWidths(b.result(), figure, wb)) return -1;
    // A grade the receiver measured on each run has an error of its own.
    const bool gradeMeasured = str(a.profile(), "grade_source").starts_with("GNSS") ||
                               str(b.profile(), "grade_source").starts_with("GNSS");
    double var = 0;
    for (int k = 0; k < kSources; ++k) {
        const double x = wa[static_cast<size_t>(k)], y = wb[static_cast<size_t>(k)];
        double w;
        switch (k) {
            case kNoise: w = 0.5 * std::hypot(x, y); break;
            case kGrade: w = gradeMeasured ? 0.5 * std::hypot(x, y) : 0.5 * std::fabs(x - y); break;
            case kWind: w = 0.5 * std::fabs(x - y); break;
            default: w = 0.5 * (x + y);
        }
        var += w * w;
    }
    return std::sqrt(var);
}

}  // namespace vt
