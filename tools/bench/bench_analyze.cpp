// The analysis of one 25 Hz run (2,250 pull and 375 coast-down samples) and
// the preview calculation of its pull, as medians over repeated runs.
// Budgets: analyze <= 2 ms, preview calculate <= 1 ms, the uncertainty of
// the analysis <= 2 ms more than the analysis without it.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <vector>

#include "model/profile.h"
#include "rava/analyze.h"
#include "rava/calculate.h"

namespace {

using Clock = std::chrono::steady_clock;

// Deterministic speed noise of about 0.02 m/s: realistic fits without
// depending on a random generator's implementation.
struct Noise {
    std::uint64_t s = 0x9E3779B97F4A7C15ull;
    double next() {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return (static_cast<double>(s >> 11) / 9007199254740992.0 - 0.5) * 0.07;
    }
};

vt::Sample sample(double t, double v, const char* phase) {
    vt::Sample s;
    s.setT(t);
    s.setV(v);
    s.setValid(true);
    s.setSource("UBX");
    s.sv = 16;
    s.set(vt::Sample::kSv);
    s.sacc = 0.06;
    s.set(vt::Sample::kSacc);
    if (phase) s.setPhase(phase);
    return s;
}

double medianMs(std::vector<double> xs) {
    std::sort(xs.begin(), xs.end());
    return xs[xs.size() / 2];
}

}  // namespace

int main() {
    // 90 s of pull in a tall gear: 14 → 36 m/s, 1680 → 4320 RPM, with the
    // acceleration fading as the drag grows; then 15 s of coasting.
    vt::Samples raw;
    Noise noise;
    double v = 14;
    for (int i = 0; i < 2250; ++i) {
        double t = i * 0.04;
        raw.push_back(sample(345600 + t, v + noise.next(), nullptr));
        v += (0.3 - 0.0001 * v * v) * 0.04;
    }
    double v0 = v;
    for (int i = 0; i < 375; ++i) {
        double t = 90 + i * 0.04;
        raw.push_back(sample(345600 + t, v0 + noise.next(), "coast"));
        v0 -= (0.12 + 0.00035 * v0 * v0) * 0.04;
    }
    vt::Samples pull(raw.begin(), raw.begin() + 2250);
    auto prof = vt::profile(vt::Json{{"name", "Bench"}, {"coast", true}, {"mass", 1500}});
    if (!prof) {
        std::printf("profile: %s\n", prof.error().message.c_str());
        return 1;
    }

    auto check = vt::analyze(raw, *prof, true);
    if (!check) {
        std::printf("analyze: %s\n", check.error().message.c_str());
        return 1;
    }
    std::printf("run: %zu samples, %zu points before the grid, %zu grid points, coast coverage %.1f %%\n", raw.size(),
                check->before.size(), check->final.grid.size(), check->coast_coverage);

    // Wall time is what the budget means; processor time beside it tells a
    // busy machine (wall ≫ processor) from a slow computation. The record a
    // finished run stores is made once per run, after the analysis; it is
    // timed apart, with the freeing of the record it replaces.
    const int reps = 301;
    std::vector<double> a, plain, c, rec;
    std::clock_t cpuA = 0, cpuC = 0;
    vt::Json kept;
    for (int r = 0; r < reps; ++r) {
        std::clock_t k0 = std::clock();
        auto t0 = Clock::now();
        auto res = vt::analyze(raw, *prof, true);
        auto t1 = Clock::now();
        std::clock_t k1 = std::clock();
        auto pre = vt::calculate(pull, *prof, false);
        auto t2 = Clock::now();
        std::clock_t k2 = std::clock();
        if (!res || !pre) return 1;
        kept = vt::resultToJson(*res);
        auto t3 = Clock::now();
        // The same analysis without its interval, side by side: what the
        // uncertainty costs is the difference.
        auto bare = vt::analyze(raw, *prof, true, false);
        auto t4 = Clock::now();
        if (!bare) return 1;
        plain.push_back(std::chrono::duration<double, std::milli>(t4 - t3).count());
        a.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        c.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        rec.push_back(std::chrono::duration<double, std::milli>(t3 - t2).count());
        cpuA += k1 - k0;
        cpuC += k2 - k1;
    }
    auto cpuMs = [&](std::clock_t k) { return 1000.0 * static_cast<double>(k) / CLOCKS_PER_SEC / reps; };
    std::printf("analyze (final):     median %.3f ms, mean processor time %.3f ms  (budget 2 ms)\n", medianMs(a),
                cpuMs(cpuA));
    std::printf("analyze without its uncertainty: median %.3f ms  (the uncertainty: budget 2 ms more)\n",
                medianMs(plain));
    std::printf("calculate (preview): median %.3f ms, mean processor time %.3f ms  (budget 1 ms)\n", medianMs(c),
                cpuMs(cpuC));
    std::printf("run record of the analysis (%zu points): median %.3f ms\n", kept["curve_before_rpm_filter"].size(),
                medianMs(rec));
    return 0;
}
