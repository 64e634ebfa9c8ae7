#include "rava/road_grade.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "model/profile.h"
#include "rava/median.h"

namespace vt {

namespace {

constexpr double kMinSpeed = 5;          // m/s: below it heading and vd/v mean little
constexpr double kMaxRoadGrade = 15;     // %, the profile's own limit
constexpr double kMaxUncertainty = 1.0;  // %: beyond it the number would mislead more than help
// No road climbs at 30 %: a vertical velocity beyond that share of the
// speed (plus what the receiver's noise can add at low speed) is a broken
// epoch, and an estimate containing it is not trusted.
constexpr double kVdSpeedShare = 0.3, kVdSlack = 0.5;
// Between two epochs the height moves by the grade times the distance, plus
// centimetres of noise; metres at once mean the receiver restarted its
// solution (or lost and regained the vertical), and nothing on either side
// of the jump can be joined.
constexpr double kJumpShare = 0.3, kJumpSlack = 2.0;
// The receiver reports no accuracy for the mean of its vertical velocity
// over tens of seconds; a good receiver on open sky holds it to a few cm/s,
// and this floor keeps a quiet trace from claiming better than that.
constexpr double kVdBias = 0.02;
// A GNSS height wanders by about its declared vertical accuracy over a
// minute (satellite geometry, atmosphere, multipath); a stretch of T
// seconds sees the part of that wander that does not cancel.
constexpr double kHeightWanderTau = 60;
constexpr double kUnknownVacc = 3.0;  // m, for logs without a vertical accuracy (NMEA GGA)

// Real pulls on public roads are often two or three seconds between shifts;
// the length alone decides nothing beyond this floor: the uncertainty the
// noise and the length give does, and refuses what it cannot support.
constexpr double kNeedSeconds = 2, kNeedMetres = 30;
// About eight blocks over the stretch, a second at most: a two-second pull
// still has enough of them for a line and its residual.
constexpr double kMaxBlock = 1.0, kMinBlock = 0.2, kBlocksWanted = 8;

std::string fmt(const char* f, double a, double b = 0, double c = 0, double d = 0) {
    char buf[256];
    std::snprintf(buf, sizeof buf, f, a, b, c, d);
    return buf;
}

// Weighted least squares of y on 1, x, x² (deg + 1 terms). Returns false
// when the normal matrix is singular. `inv` receives its inverse.
bool polyFit(const std::vector<double>& x, const std::vector<double>& y, int deg, std::array<double, 3>& coef,
             std::array<std::array<double, 3>, 3>& inv) {
    const int n = deg + 1;
    double a[3][6] = {};
    for (std::size_t i = 0; i < x.size(); ++i) {
        double b[3] = {1, x[i], x[i] * x[i]};
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) a[r][c] += b[r] * b[c];
    }
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) a[r][n + c] = r == c ? 1 : 0;
    double rhs[3] = {};
    for (std::size_t i = 0; i < x.size(); ++i) {
        double b[3] = {1, x[i], x[i] * x[i]};
        for (int r = 0; r < n; ++r) rhs[r] += b[r] * y[i];
    }
    // Gauss-Jordan on [A | I] with partial pivoting; rhs rides along.
    for (int col = 0; col < n; ++col) {
        int piv = col;
        for (int r = col + 1; r < n; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[piv][col])) piv = r;
        if (!(std::fabs(a[piv][col]) > 1e-12)) return false;
        if (piv != col) {
            for (int c = 0; c < 2 * n; ++c) std::swap(a[piv][c], a[col][c]);
            std::swap(rhs[piv], rhs[col]);
        }
        double p = a[col][col];
        for (int c = 0; c < 2 * n; ++c) a[col][c] /= p;
        rhs[col] /= p;
        for (int r = 0; r < n; ++r) {
            if (r == col) continue;
            double f = a[r][col];
            if (f == 0) continue;
            for (int c = 0; c < 2 * n; ++c) a[r][c] -= f * a[col][c];
            rhs[r] -= f * rhs[col];
        }
    }
    coef = {0, 0, 0};
    inv = {};
    for (int r = 0; r < n; ++r) {
        coef[r] = rhs[r];
        for (int c = 0; c < n; ++c) inv[r][c] = a[r][n + c];
    }
    return true;
}

double polyAt(const std::array<double, 3>& c, double x) { return c[0] + c[1] * x + c[2] * x * x; }

// Residual spread of a fit and the inflation its neighbours' correlation
// asks for: blocks a second apart are not independent when the receiver's
// errors last longer than that.
struct Spread {
    double variance = 0;
    double inflation = 1;
};

Spread spreadOf(const std::vector<double>& res, int params) {
    Spread s;
    double ss = 0, lag = 0;
    for (std::size_t i = 0; i < res.size(); ++i) {
        ss += res[i] * res[i];
        if (i > 0) lag += res[i] * res[i - 1];
    }
    int dof = static_cast<int>(res.size()) - params;
    s.variance = dof > 0 ? ss / dof : 0;
    double rho = ss > 0 ? std::clamp(lag / ss, 0.0, 0.9) : 0;
    s.inflation = std::sqrt((1 + rho) / (1 - rho));
    return s;
}

struct Point {
    const Sample* s;
    double w = 0;  // its share of the stretch's time, s (trapezoid)
};

// Consecutive points grouped into blocks of about `span` seconds.
std::vector<std::pair<std::size_t, std::size_t>> blocks(const std::vector<Point>& pts, double span) {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    std::size_t start = 0;
    double acc = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        acc += pts[i].w;
        if (acc >= span) {
            out.push_back({start, i + 1});
            start = i + 1;
            acc = 0;
        }
    }
    if (start < pts.size()) {
        // A short remainder joins the last block rather than standing as a
        // noisy block of its own.
        if (acc < 0.5 * span && !out.empty()) out.back().second = pts.size();
        else out.push_back({start, pts.size()});
    }
    return out;
}

double blockSpan(double seconds) { return std::clamp(seconds / kBlocksWanted, kMinBlock, kMaxBlock); }

int degreeFor(std::size_t blocksCount) { return blocksCount >= 8 ? 2 : blocksCount >= 5 ? 1 : 0; }

Result<GradeEstimate> fromVerticalVelocity(const std::vector<Point>& pts, GradeEstimate e) {
    for (const Point& p : pts) {
        const Sample& s = *p.s;
        if (std::fabs(s.vd) > kVdSpeedShare * s.v + kVdSlack)
            return fail(fmt("Prędkość pionowa %.1f m/s przy prędkości %.1f m/s — dane GNSS niewiarygodne, nachylenie "
                            "nieustalone",
                            s.vd, s.v));
    }
    // Rise over run: the integral of the climb rate over the integral of the
    // ground speed, which is the chord of the road between the stretch's ends
    // however the gradient varies along it.
    double rise = 0, run = 0, time = 0;
    for (const Point& p : pts) {
        rise += -p.s->vd * p.w;
        run += p.s->v * p.w;
        time += p.w;
    }
    double g = rise / run;
    e.percent = 100 * g;

    // The spread of one-second blocks from one to the next. Differences of
    // neighbours see the receiver's noise but hardly a real change of
    // gradient, and their median ignores the one large step a crest or a
    // junction makes; a real road changing its grade is no uncertainty of
    // the mean.
    auto bl = blocks(pts, blockSpan(e.seconds));
    std::vector<double> grades, share;
    for (auto [b, end] : bl) {
        double r = 0, v = 0;
        for (std::size_t i = b; i < end; ++i) {
            r += -pts[i].s->vd * pts[i].w;
            v += pts[i].s->v * pts[i].w;
        }
        if (!(v > 0)) continue;
        grades.push_back(r / v);
        share.push_back(v / run);
    }
    double uRand = 0;
    if (grades.size() >= 2) {
        std::vector<double> steps;
        for (std::size_t i = 1; i < grades.size(); ++i) steps.push_back(std::fabs(grades[i] - grades[i - 1]));
        double sigma = 1.4826 * median(steps) / std::sqrt(2.0);
        double sumSq = 0;
        for (double a : share) sumSq += a * a;
        uRand = 100 * sigma * std::sqrt(sumSq);
    }
    double meanSpeed = run / time;
    double uBias = 100 * kVdBias / meanSpeed;
    e.uncertainty = std::hypot(uRand, uBias);
    return e;
}

Result<GradeEstimate> fromHeight(const std::vector<Point>& pts, GradeEstimate e) {
    // Horizontal distance along the stretch by the trapezoid rule.
    std::vector<double> dist(pts.size(), 0.0);
    for (std::size_t i = 1; i < pts.size(); ++i)
        dist[i] = dist[i - 1] + 0.5 * (pts[i - 1].s->v + pts[i].s->v) * (pts[i].s->t - pts[i - 1].s->t);
    auto bl = blocks(pts, blockSpan(e.seconds));
    std::vector<double> x, y;
    const double length = dist.back();
    for (auto [b, end] : bl) {
        double sx = 0, sh = 0, wt = 0;
        for (std::size_t i = b; i < end; ++i) {
            double w = pts[i].w;
            sx += dist[i] * w;
            sh += pts[i].s->alt * w;
            wt += w;
        }
        if (!(wt > 0)) continue;
        x.push_back(sx / wt / length);
        y.push_back(sh / wt);
    }
    // A quadratic height profile is a gradient changing linearly along the
    // road; its chord between the stretch's ends is the mean gradient.
    int deg = std::max(1, degreeFor(x.size()));
    std::array<double, 3> c{};
    std::array<std::array<double, 3>, 3> inv{};
    if (x.size() < static_cast<std::size_t>(deg + 2) || !polyFit(x, y, deg, c, inv))
        return fail("Za mało danych wysokości, by wyznaczyć nachylenie");
    const double x0 = 0, x1 = 1;  // the ends, in units of the stretch's length
    double chord = (polyAt(c, x1) - polyAt(c, x0)) / (x1 - x0);  // metres over the whole length
    e.percent = 100 * chord / length;

    std::vector<double> res;
    for (std::size_t i = 0; i < x.size(); ++i) res.push_back(y[i] - polyAt(c, x[i]));
    Spread sp = spreadOf(res, deg + 1);
    // Variance of the chord, a linear combination (0, 1, x0 + x1) of the
    // coefficients.
    double g[3] = {0, 1, x0 + x1};
    double var = 0;
    for (int r = 0; r <= deg; ++r)
        for (int q = 0; q <= deg; ++q) var += g[r] * inv[r][q] * g[q];
    double uFit = 100 * std::sqrt(std::max(0.0, var * sp.variance)) * sp.inflation / length;

    std::vector<double> vaccs;
    for (const Point& p : pts)
        if (p.s->has(Sample::kVacc) && std::isfinite(p.s->vacc)) vaccs.push_back(p.s->vacc);
    double vacc = vaccs.empty() ? kUnknownVacc : median(vaccs);
    double wander = vacc * std::sqrt(2 * (1 - std::exp(-e.seconds / kHeightWanderTau)));
    double uWander = 100 * wander / length;
    e.uncertainty = std::hypot(uFit, uWander);
    return e;
}

}  // namespace

const char* gradeMethodName(GradeMethod m) {
    return m == GradeMethod::VerticalVelocity ? "prędkość pionowa" : "wysokość";
}

Result<GradeEstimate> measuredGrade(const Samples& raw, const Json& profileIn) {
    auto prof = profile(profileIn);
    if (!prof) return std::unexpected(prof.error());
    const double lo = num(*prof, "start_rpm"), hi = num(*prof, "end_rpm");
    // RPM is proportional to the speed in the one gear: one lookup of the
    // calibration instead of two per sample.
    const double rpmPerMs = rpm(*prof, 1.0);

    // The samples the power curve rests on: the pull, good, in the range.
    std::vector<const Sample*> pull;
    for (const Sample& s : raw) {
        if (s.has(Sample::kPhase) && !s.phase.empty()) continue;
        if (!quality(s) || !(s.v >= kMinSpeed)) continue;
        double r = rpmPerMs * s.v;
        if (r < lo || r > hi) continue;
        if (!pull.empty() && !(s.t > pull.back()->t)) continue;
        pull.push_back(&s);
    }
    std::size_t withVd = 0;
    for (const Sample* s : pull) withVd += s->has(Sample::kVd) && std::isfinite(s->vd);
    const GradeMethod method = withVd >= 12 ? GradeMethod::VerticalVelocity : GradeMethod::Height;
    std::vector<const Sample*> use;
    for (const Sample* s : pull) {
        if (method == GradeMethod::VerticalVelocity) {
            if (s->has(Sample::kVd) && std::isfinite(s->vd)) use.push_back(s);
        } else if (s->has(Sample::kAlt) && std::isfinite(s->alt) &&
                   (!s->has(Sample::kVacc) || s->vacc <= 15)) {
            use.push_back(s);
        }
    }
    if (use.size() < 12) {
        if (pull.size() < 12) return fail("Za mało poprawnych próbek przejazdu, by wyznaczyć nachylenie");
        return fail("Brak prędkości pionowej i wysokości GNSS — nachylenia nie można zmierzyć");
    }

    // The longest continuous stretch, cut where the stream has holes.
    std::vector<double> dts;
    for (std::size_t i = 1; i < use.size(); ++i) dts.push_back(use[i]->t - use[i - 1]->t);
    const double gap = std::min(0.56, std::max(0.12, 2.5 * median(dts)));
    std::size_t bestB = 0, bestE = 1, b = 0;
    for (std::size_t i = 1; i <= use.size(); ++i) {
        if (i == use.size() || use[i]->t - use[i - 1]->t > gap) {
            if (i - b > bestE - bestB) {
                bestB = b;
                bestE = i;
            }
            b = i;
        }
    }

    // A receiver that restarted somewhere in the pull made its heights (and
    // its velocities around the restart) worthless for either method.
    for (std::size_t i = 1; i < pull.size(); ++i) {
        const Sample& p = *pull[i - 1];
        const Sample& s = *pull[i];
        if (!p.has(Sample::kAlt) || !s.has(Sample::kAlt)) continue;
        double dt = s.t - p.t;
        if (dt > gap) continue;
        double step = std::fabs(s.alt - p.alt);
        if (step > kJumpSlack + kJumpShare * 0.5 * (p.v + s.v) * dt)
            return fail(fmt("Skok wysokości GNSS o %.1f m w %.2f s (restart odbiornika?) — nachylenie nieustalone", step,
                            dt));
    }

    std::vector<Point> pts;
    for (std::size_t i = bestB; i < bestE; ++i) pts.push_back({use[i], 0});
    for (std::size_t i = 1; i < pts.size(); ++i) {
        double dt = pts[i].s->t - pts[i - 1].s->t;
        pts[i - 1].w += dt / 2;
        pts[i].w += dt / 2;
    }
    GradeEstimate e;
    e.method = method;
    e.samples = pts.size();
    e.from = pts.front().s->t;
    e.to = pts.back().s->t;
    e.seconds = e.to - e.from;
    for (std::size_t i = 1; i < pts.size(); ++i)
        e.metres += 0.5 * (pts[i - 1].s->v + pts[i].s->v) * (pts[i].s->t - pts[i - 1].s->t);
    if (pts.size() < 12 || e.seconds < kNeedSeconds || e.metres < kNeedMetres)
        return fail(fmt("Za krótki przejazd, by wyznaczyć nachylenie (%.1f s, %.0f m; potrzeba co najmniej %.0f s i "
                        "%.0f m)",
                        e.seconds, e.metres, kNeedSeconds, kNeedMetres));

    auto r = method == GradeMethod::VerticalVelocity ? fromVerticalVelocity(pts, e) : fromHeight(pts, e);
    if (!r) return r;
    if (!std::isfinite(r->percent) || !std::isfinite(r->uncertainty))
        return fail("Nachylenia nie można wyznaczyć z tych danych");
    if (std::fabs(r->percent) > kMaxRoadGrade)
        return fail(fmt("Zmierzone nachylenie %.1f%% poza zakresem drogi (−15…15%%) — nachylenie nieustalone",
                        r->percent));
    if (r->uncertainty > kMaxUncertainty)
        return fail(fmt("Niepewność nachylenia ±%.1f%% zbyt duża (", r->uncertainty) + gradeMethodName(r->method) +
                    ") — nachylenie nieustalone");
    return r;
}

Result<GradeEstimate> measuredGrade(const Run& run) { return measuredGrade(run.raw, run.profile()); }

Result<GradeEstimate> applyMeasuredGrade(Json& prof, const Samples& raw) {
    auto g = measuredGrade(raw, prof);
    if (!g) return g;
    const Json& before = get(prof, "grade");
    Json previous = before.is_number() ? before : Json(num(before));
    prof["previous_grade"] = std::move(previous);
    prof["grade"] = round(2, g->percent);
    prof["grade_uncertainty"] = round(2, g->uncertainty);
    prof["grade_source"] = std::string("GNSS: ") + gradeMethodName(g->method);
    return g;
}

}  // namespace vt
