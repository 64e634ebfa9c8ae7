#pragma once
// Peaks corrected to standard air, as engine test standards state them, so
// that runs driven on a hot day in the mountains and on a cold day at the
// coast can be set side by side. The measured figures stay what the chart
// and the report show; these are given beside them, with the standard and
// its factor named.
#include <string>
#include <vector>

#include "model/json.h"

namespace vt {

enum class AirStandard { Din70020, SaeJ1349 };

// "DIN 70020", "SAE J1349".
const char* airStandardName(AirStandard s);
// Its reference conditions as the user reads them.
const char* airStandardReference(AirStandard s);

// DIN 70020: the engine's output scales with the air's density at full
// throttle, and the standard takes it as the pressure ratio times the
// square root of the absolute temperature ratio, to 20 °C and 1013 mbar of
// total pressure:  cf = (1013 / p) × √((273 + t) / 293),  p in hPa, t in °C.
double din70020Factor(double tempC, double pressureHpa);

// SAE J1349 (spark ignition): the same ratio on the dry part of the air only
// (water vapour burns nothing), to 25 °C and 99 kPa of dry air, and applied
// to the indicated power on an assumed mechanical efficiency of 85 %, which
// gives  cf = 1.18 × (99 / pd) × √((273 + t) / 298) − 0.18,  pd in kPa.
double saeJ1349Factor(double tempC, double dryPressureKpa);

// Saturation vapour pressure over water, hPa (the Magnus form with the
// coefficients of Alduchov and Eskridge, good to 0.1 % from −40 to 50 °C):
// es = 6.1094 × exp(17.625 t / (t + 243.04)).
double saturationVapourHpa(double tempC);

// What a run was computed with when no weather was measured, fetched or
// typed (`weather_source` "Model offline"): said wherever the run's
// conditions are shown, and never turned into standard-air figures, which
// would only restate the model.
inline constexpr const char* kDefaultWeatherLabel = "Warunki domyślne (15 °C, 1013 hPa)";
bool isDefaultWeather(const Json& profile);

struct AirCorrection {
    AirStandard standard = AirStandard::Din70020;
    double factor = 1;
    double tempC = 0, pressureHpa = 0;
    double dryPressureHpa = 0;  // SAE only
    bool humidityKnown = false;
    double humidity = 0;        // %, when known
    double peakHp = 0, peakNm = 0;  // the result's peaks times the factor
    std::vector<std::string> notes;  // Polish: assumptions the figure rests on
};

// The correction of a run's peaks from its profile (`temp`, `pressure`,
// and `humidity` where a record carries it) and result (`peak_hp`,
// `peak_nm`). Fails, with the reason, when the conditions are not numbers
// within the profile's ranges.
Result<AirCorrection> airCorrection(AirStandard standard, const Json& profile, const Json& result);

}  // namespace vt
