/*
 * Converts a run's measured peaks to the reference air of DIN 70020 or SAE J1349. airCorrection
 * first refuses default weather and missing or out-of-range temperature or pressure, then computes
 * the chosen standard's factor and multiplies both peaks by it. Assumptions made on the way are
 * returned as notes for the reader.
 */
#include "rava/standard_air.h"

#include <cmath>

#include "model/profile.h"

namespace vt {

namespace {

// SAE J1349's reference air holds 1 kPa of water vapour (100 kPa total,
// 99 kPa dry); without a humidity that is the assumption that moves the
// figure least for ordinary weather.
constexpr double kSaeReferenceVapourHpa = 10;

// A number is written to out even when it fails the range check, so out is meaningful only after
// true. A key with no known parameter needs only to be finite.
bool inRange(const Json& profile, std::string_view key, double& out) {
    const Json& v = get(profile, key);
    if (!v.is_number()) return false;
    out = num(v);
    const Param* p = findParam(key);
    return std::isfinite(out) && (!p || (out >= p->min && out <= p->max));
}

}  // namespace

const char* airStandardName(AirStandard s) { return s == AirStandard::Din70020 ? "DIN 70020" : "SAE J1349"; }

const char* airStandardReference(AirStandard s) {
    return s == AirStandard::Din70020 ? "20 °C, 1013 hPa" : "25 °C, 99 kPa powietrza suchego";
}

// Pressure in hPa. It is 1 at 20 °C and 1013 hPa; 30 °C and 1000 hPa give about 1.030.
double din70020Factor(double t, double p) { return (1013 / p) * std::sqrt((273 + t) / 293); }

// Takes dry pressure in kPa, not hPa; at 25 °C and 99 kPa it is 1.18 - 0.18 = 1.
double saeJ1349Factor(double t, double pd) { return 1.18 * (99 / pd) * std::sqrt((273 + t) / 298) - 0.18; }

// Magnus formula over water, with t in °C: about 23.3 hPa at 20 °C.
double saturationVapourHpa(double t) { return 6.1094 * std::exp(17.625 * t / (t + 243.04)); }

Result<AirCorrection> airCorrection(AirStandard standard, const Json& profile, const Json& result) {
    AirCorrection c;
    c.standard = standard;
    if (isDefaultWeather(profile))
        return fail(std::string(kDefaultWeatherLabel) + " — bez przeliczenia do warunków normalnych");
    if (!inRange(profile, "temp", c.tempC) || !inRange(profile, "pressure", c.pressureHpa))
        return fail("Brak temperatury lub ciśnienia przejazdu — bez przeliczenia do warunków normalnych");
    double rh = 0;
    const Json& h = get(profile, "humidity");
    // Humidity that is missing or outside 0 to 100 counts as unknown rather than failing the
    // correction.
    if (h.is_number() && std::isfinite(rh = num(h)) && rh >= 0 && rh <= 100) {
        c.humidityKnown = true;
        c.humidity = rh;
    }
    if (standard == AirStandard::Din70020) {
        c.factor = din70020Factor(c.tempC, c.pressureHpa);
    } else {
        double vapour = c.humidityKnown ? rh / 100 * saturationVapourHpa(c.tempC) : kSaeReferenceVapourHpa;
        c.dryPressureHpa = c.pressureHpa - vapour;
        // Divides by 10 to pass kPa: 1013 hPa at 20 °C and 50 % humidity leaves about 1001.3 hPa
        // dry, or 100.13 kPa.
        c.factor = saeJ1349Factor(c.tempC, c.dryPressureHpa / 10);
        if (!c.humidityKnown)
            c.notes.push_back("wilgotność nieznana — przyjęto ciśnienie pary wodnej 1 kPa (jak w warunkach odniesienia)");
    }
    if (str(profile, "pressure_source") == "model")
        c.notes.push_back("ciśnienie modelowe 1013 hPa — przeliczenie orientacyjne");
    c.peakHp = c.factor * num(result, "peak_hp");
    c.peakNm = c.factor * num(result, "peak_nm");
    return c;
}

bool isDefaultWeather(const Json& profile) { return str(profile, "weather_source") == "Model offline"; }

}  // namespace vt
