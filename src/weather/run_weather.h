#pragma once
// The weather of one run: manually typed values, and the correction of
// fetched weather at the end of a capture (sea-level pressure to local
// pressure at the GNSS altitude of the pull, wind to its head-wind component
// along the GNSS heading).
#include <string>
#include <vector>

#include "model/json.h"
#include "model/sample.h"
#include "platform/local_time.h"

namespace vt {

inline constexpr const char* kWeatherModel = "Model offline";
inline constexpr const char* kWeatherManual = "Ręczne";
inline constexpr const char* kWeatherMet = "MET Norway";
inline constexpr const char* kWeatherBrightSky = "Bright Sky / DWD";

// Checks the three texts (temperature °C, local pressure hPa, head wind m/s)
// against the parameter table and, when all pass, stores them in the profile
// with their source and the time they were taken. Nothing changes on error.
Status manualWeather(Json& profile, const std::vector<std::string>& texts, WallTime now);

// Corrects automatic weather with the pull's own samples; any other source
// is left alone. Missing data falls back to the model pressure and no wind.
void applyRunWeather(Json& profile, const Samples& raw);

}  // namespace vt
