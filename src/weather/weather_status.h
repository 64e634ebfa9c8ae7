#pragma once
// The weather texts of the window: the short label of the measurement page,
// the status label of the GPS page and the two-line weather panel.
#include <string>
#include <utility>

#include "weather/weather_acquire.h"

namespace vt {

using TwoLines = std::pair<std::string, std::string>;  // title, values

std::string weatherShort(const WeatherState& st, const WeatherInputs& in, WallTime now);
std::string weatherStatus(const WeatherState& st, const WeatherInputs& in, WallTime now);
TwoLines weatherPanel(const WeatherState& st, const WeatherInputs& in, WallTime now);
// at unset (zero) means no snapshot to show.
TwoLines weatherDisplay(WallTime at, const std::string& source, bool current, const std::string& state, double temp,
                        double pressure, double windSpeed, double windFrom);

// N, NE, E, SE, S, SW, W, NW of a direction in degrees.
const char* compassSector(double degrees);

}  // namespace vt
