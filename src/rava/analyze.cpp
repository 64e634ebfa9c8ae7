/*
 * Evaluates one recorded run from raw samples to a finished curve. The samples are split by phase;
 * the pull gives a curve based on the road model, and the coast-down gives a load table that
 * replaces the model at the speeds it covers. The adjusted curve is then finalized, and the
 * uncertainty, when wanted, is worked out last from both curves. An error from the calculation or
 * the finalizing ends the run there and goes back to the caller unchanged.
 */
#include "rava/analyze.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "model/profile.h"
#include "rava/calculate.h"
#include "rava/finalize_curve.h"
#include "rava/road_load.h"

namespace vt {

namespace {

// Adds notes only for the source names spelled out here; a profile with any other source gets no
// weather warning.
void weatherWarnings(const Json& profile, std::vector<std::string>& w) {
    std::string src = str(profile, "weather_source");
    if (src == "Bright Sky / DWD" || src == "MET Norway") {
        w.push_back("Pogoda: " + src + ", nie pomiar lokalny.");
        if (str(profile, "pressure_source") == "model")
            w.push_back("Brak wiarygodnej wysokości. Ciśnienie modelowe 1013 hPa.");
        if (!isTrue(profile, "weather_heading_ok")) w.push_back("Brak pewnego kierunku — wiatr pominięty.");
    } else if (src == "Model offline") {
        w.push_back("Pogoda nieznana — model offline, droga przyjęta płaska.");
    }
}

// Null and an empty string both count as no preset; a value of any other type counts as one.
bool blankPreset(const Json& profile) {
    const Json& p = get(profile, "demo_preset");
    return p.is_null() || (p.is_string() && p.get_ref<const std::string&>().empty());
}

// The record says where the weather and the mass came from; its figures
// have been read into `values` once, where it was checked.
Result<Analysis> analyzeWith(const Samples& raw, const Json& profile, const ProfileValues& values, bool final,
                             bool withUncertainty) {
    // Pointers into raw, which must stay unchanged until the uncertainty has been computed, as
    // that step reads the pull again.
    std::vector<const Sample*> pull;
    Samples coast;
    pull.reserve(raw.size());
    for (const Sample& s : raw) {
        // Samples without a phase belong to the pull, so a run recorded without phases is used
        // whole. Those marked "transition" go to neither list.
        const bool phased = s.has(Sample::kPhase);
        if (phased && s.phase == "coast") coast.push_back(s);
        else if (!phased || s.phase != "transition") pull.push_back(&s);
    }

    auto calc = calculate(pull, values, final);
    if (!calc) return std::unexpected(calc.error());
    Calculation& c = *calc;
    // Built even when the profile does not use the coast-down, because runUncertainty takes the
    // table as well.
    const LoadTable table = coastLoad(coast, values);

    const bool useCoast = values.coast;
    const RoadModel road = RoadModel::of(values);
    const double inertia = values.effectiveMassKg();
    const double eff = values.efficiencyPercent / 100;
    // Points whose load was measured. calculate refuses a curve of fewer than 8 points, so the
    // share taken after the loop never divides by zero; 30 of 40 gives 75.0.
    size_t counted = 0;
    for (CurvePoint& p : c.curve) {
        // The stored, rounded values: a recomputation from the record must
        // give the same numbers as this one.
        double v = p.kmh / 3.6, r = p.rpm;
        // Set before the test, so a point that fails it is still recorded as using the model.
        p.load = CurvePoint::Load::model;
        if (useCoast && measuredLoad(table, v)) {
            double load = blendedLoad(road, table, v);
            // Power is total force times speed. With a load of 500 N, 1500 kg, 2 m/s² and 25 m/s
            // this is 3500 N · 25 = 87500 W at the wheels; an efficiency of 0.85 makes it about
            // 102941 W at the engine, and at 4000 RPM about 245.75 Nm.
            double pw = (load + inertia * p.a) * v;
            double pe = pw / eff;
            double wheel = round(2, pw / kWattsPerKM), hp = round(2, pe / kWattsPerKM);
            double nm = round(2, pe / (std::numbers::pi * 2 * r / 60));
            // Only a profile that was never validated can make these
            // infinite; the point then keeps its model values.
            if (std::isfinite(wheel) && std::isfinite(hp) && std::isfinite(nm)) {
                p.wheel_hp = wheel;
                p.hp = hp;
                p.nm = nm;
                p.load = CurvePoint::Load::coast;
                ++counted;
            }
        }
    }
    // The peaks of the run are those of the final grid, derived there.
    const double coastCoverage = round(1, 100.0 * static_cast<double>(counted) / static_cast<double>(c.curve.size()));

    // These join the warnings calculate has already added. They come after its check of a final
    // measurement, so none of them can cause a refusal.
    std::vector<std::string>& w = c.warnings;
    weatherWarnings(profile, w);
    if (double end = num(profile, "detected_end_rpm"); end > 0) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "Auto koniec: %.0f RPM; użyteczny zakres do %.0f RPM (bez ekstrapolacji).", end,
                      values.endRpm);
        w.push_back(buf);
    }
    // With 40 points, 0 measured means the model was used throughout, 25 a mix of both, and 40 the
    // coast-down alone.
    if (useCoast) {
        if (counted == 0) w.push_back("Wybieg niewystarczający — użyto modelu oporów.");
        else if (counted < c.curve.size()) w.push_back("Wybieg częściowy — poza zmierzonym zakresem model oporów.");
        else w.push_back("Opory z wybiegu; sprawność napędu nadal szacowana.");
    }
    if (!isTrue(profile, "mass_weighed") && str(profile, "mass_source") != "DEMO - masa przykladowa")
        w.push_back("Masa niezweryfikowana na wadze — uwzględnij kierowcę, paliwo i wyposażenie.");
    if (blankPreset(profile) && values.gradePercent == 0)
        w.push_back("Nachylenie przyjęto 0%; wybieg jednokierunkowy nie weryfikuje zmiany nachylenia.");

    // Has to follow the loop above, so that the grid and its peaks come from the measured loads.
    auto fin = finalizePoints(c.curve, values);
    if (!fin) return std::unexpected(fin.error());

    Analysis out;
    out.final = std::move(*fin);
    out.before = std::move(c.curve);
    out.hz = c.hz;
    out.warnings = std::move(w);
    out.source = std::move(c.source);
    out.samples = static_cast<std::int64_t>(raw.size());
    out.coast_coverage = coastCoverage;
    out.coast_samples = static_cast<std::int64_t>(coast.size());
    // Reads the curve and the grid from out, since c.curve and *fin have been moved from by now.
    if (withUncertainty)
        out.uncertainty = runUncertainty({profile, values, out.before, out.final.grid, table, out.hz, pull});
    return out;
}

}  // namespace

Result<Analysis> analyze(const Samples& raw, const CheckedProfile& profile, bool final, bool withUncertainty) {
    return analyzeWith(raw, profile.record(), profile.values(), final, withUncertainty);
}

// Reads the values straight from the record, without the check a CheckedProfile stands for; the
// finite test in analyzeWith matters for this path.
Result<Analysis> analyze(const Samples& raw, const Json& profile, bool final, bool withUncertainty) {
    return analyzeWith(raw, profile, ProfileValues::of(profile), final, withUncertainty);
}

Json resultToJson(const Analysis& a) {
    Json r = Json::object();
    r["curve_before_rpm_filter"] = curveToJson(a.before);
    putFinalCurve(r, a.final);
    r["hz"] = a.hz;
    r["warnings"] = a.warnings;
    r["source"] = a.source;
    r["samples"] = a.samples;
    r["coast_coverage"] = a.coast_coverage;
    r["coast_samples"] = a.coast_samples;
    if (a.uncertainty.present) {
        r["uncertainty"] = uncertaintyToJson(a.uncertainty);
        // Adds to the "curve" entry, so putFinalCurve must have run first.
        putBands(r["curve"], a.uncertainty);
    }
    return r;
}

}  // namespace vt
