/*
 * Builds the Polish weather texts from the last snapshot, the fetch state and the user's inputs,
 * changing none of them. The two labels and the panel test their conditions in the same order:
 * manual values, weather switched off, fetch in flight, then whether the snapshot is usable now.
 * The first match wins, so the labels hide even a usable reading while a fetch runs. Except for
 * manual values, the panel hands its choice to weatherDisplay, which formats the numbers and names
 * the wind sector.
 */
#include "weather/weather_status.h"

#include <cmath>

#include "weather/weather_format.h"
#include "weather/weather_time.h"

namespace vt {

const char* compassSector(double degrees) {
    static const char* names[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    // Adding half a sector centres N on 0°: 350 gives 732.5, wraps to 12.5 and lands in sector 0
    // (N), while 22.5 wraps to 45 and is already NE.
    double x = std::fmod(degrees + 360 + 22.5, 360.0);
    if (x < 0) x += 360;  // directions below -382.5 would otherwise index before N
    // NaN and infinity both arrive here as NaN; converting that to int would be undefined.
    if (!std::isfinite(x)) return names[0];
    int i = static_cast<int>(std::floor(x / 45));
    return names[i < 0 ? 0 : (i > 7 ? 7 : i)];
}

std::string weatherShort(const WeatherState& st, const WeatherInputs& in, WallTime now) {
    if (in.manual) return "Pogoda ręczna";
    if (!st.enabled) return "Pogoda: offline";
    if (st.inFlight) return "Pogoda: pobieranie...";
    if (weatherUsableNow(st, in, now))
        return "Pogoda: " + formatFixed(st.last.Temp, 0) + "°C | " + formatFixed(st.last.WindSpeed, 1) + " m/s";
    // Tested after usability, so an old error does not hide a reading that still counts.
    if (!st.lastError.empty()) return "Pogoda: offline (brak danych)";
    return "Pogoda: czekam na GPS";
}

std::string weatherStatus(const WeatherState& st, const WeatherInputs& in, WallTime now) {
    if (in.manual) return "Ręcznie • ciśnienie lokalne, wiatr czołowy dodatni";
    if (!st.enabled) return "Pogoda: offline (ustawienia GPS)";
    if (st.inFlight) return "Pogoda: pobieranie...";
    if (weatherUsableNow(st, in, now))
        return st.last.Source + ": " + formatFixed(st.last.Temp, 0) + "°C | wiatr " + formatFixed(st.last.WindSpeed, 1) + " m/s";
    if (!st.lastError.empty()) return "Pogoda: " + shortenWords(st.lastError, 100);
    return "Pogoda: oczekiwanie na GPS";
}

TwoLines weatherDisplay(WallTime at, const std::string& source, bool current, const std::string& state, double temp,
                        double pressure, double windSpeed, double windFrom) {
    if (at == WallTime{}) return {"POGODA / " + state, "Temperatura: —   |   Ciśnienie: —   |   Wiatr: —"};
    std::string title = "POGODA / " + source + "   •   " + localDayMonthTime(at) + "   •   " +
                        (current ? std::string("aktualne dane") : "ostatnie dane — " + state);
    std::string values = formatFixed(temp, 1) + " °C     |     " + formatFixed(pressure, 0) + " hPa (MSL)     |     Wiatr " +
                         formatFixed(windSpeed, 1) + " m/s (" + formatFixed(windSpeed * 3.6, 0) + " km/h) z " +
                         compassSector(windFrom);
    return {title, values};
}

TwoLines weatherPanel(const WeatherState& st, const WeatherInputs& in, WallTime now) {
    const weatherSnapshot& w = st.last;
    auto show = [&](bool current, const std::string& state) {
        return weatherDisplay(w.At, w.Source, current, state, w.Temp, w.PressureSL, w.WindSpeed, w.WindFrom);
    };
    if (in.manual)
        return {"POGODA / RĘCZNE",
                in.manualTemp + " °C | " + in.manualPressure + " hPa | " + in.manualWind + " m/s"};
    // The zero time makes weatherDisplay print dashes, so a snapshot left from before the
    // switch-off stays hidden.
    if (!st.enabled) return weatherDisplay(WallTime{}, "", false, "wyłączona / model offline", 0, 0, 0, 0);
    if (st.inFlight) return show(false, "pobieranie");
    // Must come before weatherUsable, whose argument dereferences in.latest.
    if (weatherFixReady(in)) {
        if (weatherUsable(w, *in.latest, now)) return show(true, "");
        // The old values stay visible here, but titled as the last data instead of current.
        if (!st.lastError.empty()) return show(false, "brak aktualnych danych / offline");
        return show(false, "oczekiwanie na dane");
    }
    return show(false, "oczekiwanie na GPS");
}

}  // namespace vt
