#include "capture/pull_finder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/profile.h"
#include "rava/median.h"
#include "rava/road_load.h"

namespace vt {

namespace {

// Acceleration is read from a straight line through the speeds of ±0.2 s:
// short enough that a 0.3 s clutch opening still shows as a dip, long
// enough that a 10 Hz logger's speed noise does not.
constexpr double kHalfWindow = 0.2;
// A pull begins where the acceleration passes 0.5 m/s² and goes on while it
// stays above 0.15 m/s² and above 30 % of its level over the last second;
// the gap between the two keeps noise around one value from splitting a
// slow pull in a high gear.
constexpr double kOn = 0.5;
constexpr double kOff = 0.15;
constexpr double kRelativeDip = 0.3;
constexpr double kMinDip = 0.12;  // s the acceleration stays down
// A clutch is open for well under a second and a half; a longer dip is the
// driver lifting off.
constexpr double kMaxShift = 1.5;
// In the next gear the same engine pushes with a force smaller by the gear
// step (0.6–0.85 on road cars); within one gear it stays within a few
// percent over a second.
constexpr double kRatioJump = 0.92;
constexpr double kForceSpan = 0.8;  // s of pull on each side of a dip that give its force
// Rises below these are noise or manoeuvring, not attempts: not listed.
constexpr double kMinListedSeconds = 1.0;
constexpr double kMinListedRise = 5 / 3.6;
constexpr double kMinPullSeconds = 2.0;
constexpr double kMinPullRpm = 600;
// A pull ending at the last second of the log ended with it.
constexpr double kLogEndSlack = 1.0;
// The coast-down: its deceleration over the road-load model's, median.
constexpr double kCoastLowest = 0.5;
constexpr double kCoastHighest = 1.7;
constexpr double kCoastRises = 0.15;  // m/s²: the speed rises again
constexpr double kMinCoastSeconds = 5;

std::string format(const char* fmt, double a, double b = 0, double c = 0) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, a, b, c);
    return buf;
}

double gapLimit(const Samples& s, const std::vector<std::size_t>& good) {
    std::vector<double> dts;
    dts.reserve(good.size());
    for (std::size_t k = 1; k < good.size(); ++k) dts.push_back(s[good[k]].t - s[good[k - 1]].t);
    if (dts.empty()) return 0.56;
    return std::min(0.56, std::max(0.12, 2.5 * median(std::move(dts))));
}

// Good samples in strictly rising time, and the slope of the speed around
// each of them within its stretch of continuous data.
struct Trace {
    std::vector<std::size_t> idx;   // into the log
    std::vector<double> a;          // m/s²
    std::vector<std::size_t> seg;   // segment number of each
};

Trace traceOf(const Samples& s, std::size_t begin, std::size_t end) {
    Trace tr;
    for (std::size_t i = begin; i < end; ++i) {
        if (!quality(s[i]) || !std::isfinite(s[i].t) || !std::isfinite(s[i].v)) continue;
        if (!tr.idx.empty() && !(s[i].t > s[tr.idx.back()].t)) continue;
        tr.idx.push_back(i);
    }
    const std::size_t n = tr.idx.size();
    tr.a.assign(n, 0);
    tr.seg.assign(n, 0);
    const double gap = gapLimit(s, tr.idx);
    for (std::size_t k = 1; k < n; ++k)
        tr.seg[k] = tr.seg[k - 1] + (s[tr.idx[k]].t - s[tr.idx[k - 1]].t > gap ? 1 : 0);
    std::size_t lo = 0, hi = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const double tk = s[tr.idx[k]].t;
        while (lo < k && (tr.seg[lo] != tr.seg[k] || s[tr.idx[lo]].t < tk - kHalfWindow)) ++lo;
        if (hi < k) hi = k;
        while (hi + 1 < n && tr.seg[hi + 1] == tr.seg[k] && s[tr.idx[hi + 1]].t <= tk + kHalfWindow) ++hi;
        double st = 0, sv = 0, stt = 0, stv = 0, m = 0;
        for (std::size_t j = lo; j <= hi; ++j) {
            double t = s[tr.idx[j]].t - tk, v = s[tr.idx[j]].v;
            st += t;
            sv += v;
            stt += t * t;
            stv += t * v;
            m += 1;
        }
        double den = m * stt - st * st;
        tr.a[k] = m >= 2 && den > 1e-12 ? (m * stv - st * sv) / den : 0;
    }
    return tr;
}

struct Rise {
    std::size_t b = 0, e = 0;  // into the trace, inclusive
    bool open = false;         // still rising when its data ended
};

// Median driving force over the trace samples in [from, to] of stretch r.
double drivingForce(const Samples& s, const Trace& tr, const Rise& r, double from, double to, const RoadModel& road,
                    double inertia) {
    std::vector<double> f;
    for (std::size_t k = r.b; k <= r.e; ++k) {
        double t = s[tr.idx[k]].t;
        if (t < from || t > to) continue;
        f.push_back(inertia * tr.a[k] + road.force(s[tr.idx[k]].v));
    }
    return median(std::move(f));
}

}  // namespace

double armingSpeed(const Json& profile) {
    double perRpm = rpm(profile, 1.0);
    return perRpm > 0 ? (num(profile, "start_rpm") - 100) / perRpm : 0;
}

std::vector<PullStretch> findPulls(const Samples& log, const Json& profile, PullSearch how) {
    const Trace tr = traceOf(log, 0, log.size());
    const std::size_t n = tr.idx.size();
    auto T = [&](std::size_t k) { return log[tr.idx[k]].t; };

    // Rising stretches, split at every dip.
    std::vector<Rise> rises;
    bool in = false;
    Rise cur;
    std::size_t below = n;  // first sample of the dip under way, n when none
    for (std::size_t k = 0; k < n; ++k) {
        const bool newSeg = k > 0 && tr.seg[k] != tr.seg[k - 1];
        if (in && newSeg) {
            cur.open = below == n;
            rises.push_back(cur);
            in = false;
        }
        if (!in) {
            if (tr.a[k] >= kOn) {
                in = true;
                cur = Rise{k, k, false};
                below = n;
            }
            continue;
        }
        double level = 0;
        for (std::size_t j = k; j-- > cur.b;) {
            if (T(j) < T(k) - 1) break;
            level = std::max(level, tr.a[j]);
        }
        if (tr.a[k] < std::max(kOff, kRelativeDip * level)) {
            // Noise dips for a sample or two; an open clutch, seen through
            // the ±0.2 s line, for a good part of a second.
            if (below == n) below = k;
            if (T(k) - T(below) >= kMinDip) {
                rises.push_back(cur);
                in = false;
            }
        } else {
            below = n;
            cur.e = k;
        }
    }
    if (in) {
        cur.open = below == n;
        rises.push_back(cur);
    }

    // Dips between two rises: a shift, or (with a calibration, at an
    // unchanged ratio) a moment inside one pull.
    const RoadModel road = RoadModel::of(profile);
    const double inertia = effectiveMass(profile);
    std::vector<Rise> pulls;
    std::vector<PullEnd> ends;
    for (std::size_t i = 0; i < rises.size(); ++i) {
        Rise r = rises[i];
        PullEnd end = PullEnd::lift;
        while (true) {
            if (r.open) {
                end = tr.seg[r.e] == tr.seg[n - 1] ? PullEnd::logEnd : PullEnd::gap;
                break;
            }
            if (i + 1 >= rises.size()) {
                // Slowing at the very end of the log is still its end.
                end = T(n - 1) - T(r.e) <= kLogEndSlack ? PullEnd::logEnd : PullEnd::lift;
                break;
            }
            const Rise& next = rises[i + 1];
            if (tr.seg[next.b] != tr.seg[r.e] || T(next.b) - T(r.e) > kMaxShift) break;
            if (how.calibrated) {
                double before = drivingForce(log, tr, r, T(r.e) - kForceSpan, T(r.e), road, inertia);
                double after = drivingForce(log, tr, next, T(next.b) + 0.2, T(next.b) + 0.2 + kForceSpan, road, inertia);
                if (!(after < kRatioJump * before)) {
                    // The same ratio on both sides: one pull.
                    r.e = next.e;
                    r.open = next.open;
                    ++i;
                    continue;
                }
            }
            end = PullEnd::shift;
            break;
        }
        pulls.push_back(r);
        ends.push_back(end);
    }

    const double startRpm = num(profile, "start_rpm"), endRpm = num(profile, "end_rpm");
    std::vector<PullStretch> out;
    for (std::size_t i = 0; i < pulls.size(); ++i) {
        const Rise& r = pulls[i];
        PullStretch p;
        p.first = tr.idx[r.b];
        p.last = tr.idx[r.e];
        p.t0 = log[p.first].t;
        p.t1 = log[p.last].t;
        p.v0 = log[p.first].v;
        p.v1 = log[p.last].v;
        p.end = ends[i];
        double secs = p.t1 - p.t0;
        if (secs < kMinListedSeconds || p.v1 - p.v0 < kMinListedRise) continue;
        double r0 = rpm(profile, p.v0), r1 = rpm(profile, p.v1);
        if (secs < kMinPullSeconds) {
            p.reason = format("Za krótki przejazd (%.1f s, min. 2 s)", secs);
        } else if (how.calibrated && ((p.end == PullEnd::shift && r1 < endRpm - kMinPullRpm) || r0 > endRpm)) {
            // A driver pulling through the range shifts at its top: a shift
            // well below it means the engine was at the top in a lower gear,
            // and a pull beginning above it is in a higher one.
            p.reason = format("Inny bieg niż skalibrowany (wg kalibracji %.0f–%.0f obr/min)", r0, r1);
        } else if (r0 > startRpm + 50) {
            p.reason = format("Przejazd zaczął się powyżej startu zakresu: %.0f km/h, start_rpm to %.0f km/h",
                              3.6 * p.v0, 3.6 * startRpm / rpm(profile, 1.0));
        } else if (r1 - startRpm < kMinPullRpm) {
            p.reason = format("Za mały zakres obrotów (wg kalibracji %.0f–%.0f obr/min)", r0, r1);
        }
        out.push_back(std::move(p));
    }
    return out;
}

CoastStretch coastAfter(const Samples& log, std::size_t from, double after, double seconds, const Json& profile) {
    CoastStretch c;
    // Only the stretch looked at, so that a log of forty pulls is read once
    // for its pulls and not once more for every coast-down.
    std::size_t until = from;
    while (until < log.size() && !(log[until].t > after + seconds + 1)) ++until;
    const Trace tr = traceOf(log, from, until);
    const RoadModel road = RoadModel::of(profile);
    const double inertia = effectiveMass(profile);
    std::size_t k = 0;
    while (k < tr.idx.size() && log[tr.idx[k]].t <= after) ++k;
    if (k >= tr.idx.size()) {
        c.why = "Dziennik kończy się przed wybiegiem";
        return c;
    }
    const std::size_t b = k;
    std::vector<double> ratios;
    std::size_t e = b;
    for (; k < tr.idx.size(); ++k) {
        const Sample& s = log[tr.idx[k]];
        if (s.t > after + seconds || tr.seg[k] != tr.seg[b]) break;
        if (tr.a[k] > kCoastRises) break;
        e = k;
        double model = road.force(s.v) / inertia;
        if (s.v >= 5 && model > 0) ratios.push_back(-tr.a[k] / model);
    }
    double span = log[tr.idx[e]].t - log[tr.idx[b]].t;
    if (span < kMinCoastSeconds) {
        c.why = format("Wybieg pominięty: prędkość znów rośnie po %.1f s", span);
        return c;
    }
    double m = median(ratios);
    if (ratios.size() < 10 || m < kCoastLowest || m > kCoastHighest) {
        c.why = format("Wybieg pominięty: opóźnienie %.1f× modelu oporów — sprzęgło raczej nie było wciśnięte", m);
        return c;
    }
    c.first = tr.idx[b];
    c.last = tr.idx[e];
    c.found = true;
    return c;
}

}  // namespace vt
