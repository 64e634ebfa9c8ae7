#pragma once
// Clients of the two weather services: Bright Sky (observations of the
// German weather service) first, MET Norway's Locationforecast as fallback.
// Each builds its request, reads the JSON answer and picks the entry closest
// to the reference time whose values are complete and plausible.
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "model/error.h"
#include "weather/weather_snapshot.h"

namespace vt {

// Where the services live. The defaults are the public services; tests
// point them at a loopback server.
struct WeatherServices {
    std::string brightBase = "https://api.brightsky.dev";
    std::string metBase = "https://api.met.no";
    std::chrono::milliseconds timeout{8000};  // per request, body included
};
WeatherServices weatherServices();
void setWeatherServices(const WeatherServices& s);

inline constexpr std::size_t kBrightBodyLimit = 2u << 20;
inline constexpr std::size_t kMetBodyLimit = 4u << 20;
inline constexpr const char* kWeatherUserAgent = "velTRACK-VEVO/1.0.0";

// The Bright Sky query, keys in sorted order, form-encoded.
std::string brightQuery(WallTime now, double lat, double lon);
// The MET Norway User-Agent: the plain one, or with " (contact)" when the
// contact is not blank and holds no line break.
std::string metUserAgent(std::string_view contact);

Result<weatherSnapshot> fetchBright(WallTime now, double lat, double lon);
Result<weatherSnapshot> decodeBright(std::string_view body, WallTime now, double lat, double lon);
Result<weatherSnapshot> fetchWeather(WallTime now, std::string_view contact, double lat, double lon);
Result<weatherSnapshot> decodeWeather(std::string_view body, WallTime now, double lat, double lon);

using WeatherFetch = std::function<Result<weatherSnapshot>(WallTime now, const std::string& contact, double lat, double lon)>;
// fetchBright and fetchWeather in the shape fetchAutoWeather takes.
WeatherFetch brightFetch();
WeatherFetch metFetch();

// The primary's snapshot, else the fallback's; both failing: "primary / fallback".
Result<weatherSnapshot> fetchAutoWeather(WallTime now, const std::string& contact, const WeatherFetch& primary,
                                         const WeatherFetch& fallback, double lat, double lon);

}  // namespace vt
