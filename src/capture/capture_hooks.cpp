/*
 * Wires calculation, run weather and analysis into the hooks of a capture, passing failures on as
 * errors; captureHooks adds a save bound to one database.
 */
#include "capture/capture_hooks.h"

#include "rava/analyze.h"
#include "rava/calculate.h"
#include "weather/run_weather.h"

namespace vt {

CaptureHooks computeHooks() {
    CaptureHooks h;
    h.calculate = [](const Samples& raw, const ProfileValues& profile, bool final) -> Result<Curve> {
        auto c = calculate(raw, profile, final);
        if (!c) return std::unexpected(c.error());
        return std::move(c->curve);
    };
    h.applyRunWeather = [](Json& profile, const Samples& raw) { applyRunWeather(profile, raw); };
    h.analyze = [](const Samples& raw, const Json& profile, bool final) -> Result<RunResult> {
        auto a = analyze(raw, profile, final);
        if (!a) return std::unexpected(a.error());
        // Braces evaluate left to right, so the grid is moved out only after resultToJson has read
        // the analysis.
        RunResult r{resultToJson(*a), std::move(a->final.grid)};
        return r;
    };
    return h;
}

CaptureHooks captureHooks(DbStore& store, std::function<WallTime()> now) {
    if (!now) now = [] { return std::chrono::system_clock::now(); };
    CaptureHooks h = computeHooks();
    // The clock is copied into the hook and called at each save, so a run is stamped when saved,
    // not when the hooks are made.
    h.save = [&store, now](const Json& profile, const Samples& raw, const Json& result, const std::string& label,
                           bool demo) { return save(store, profile, raw, result, label, demo, now()); };
    return h;
}

}  // namespace vt
