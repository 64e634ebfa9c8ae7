/*
 * Returns a copy of the current options with the screen's values put in, or just the error when
 * the weather texts fail their check.
 */
#include "view/form_weather.h"

#include "weather/run_weather.h"

namespace vt::view {

Result<options> optionsFromScreen(const options& current, bool manual, const std::array<std::string, 3>& weather,
                                  const std::optional<std::array<std::string, 4>>& shop) {
    // The check of a manual-weather run, on a scratch profile.
    Json scratch = Json::object();
    // Runs with manual off as well, so the texts must be valid then too.
    if (auto st = manualWeather(scratch, {weather[0], weather[1], weather[2]}, WallTime{}); !st)
        return std::unexpected(st.error());
    options o = current;
    o.Manual = manual;
    o.Weather = {weather[0], weather[1], weather[2]};
    if (shop) o.Shop = *shop;
    return o;
}

}  // namespace vt::view
