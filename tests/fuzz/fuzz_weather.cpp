// libFuzzer target: the answers of both weather services with their times.
// The first line of the input is the time asked about (as `--at` gives it),
// the rest the body of an answer, decoded as Bright Sky and as MET Norway.
// Every input ends in a snapshot or an error, never a crash or an overflow;
// a snapshot is inside the plausibility limits, names the position asked
// about, lies within the service's time window and writes a time that
// reads back to itself.
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "weather/weather_services.h"
#include "weather/weather_time.h"

namespace {

void check(const vt::Result<vt::weatherSnapshot>& s, vt::WallTime now, double lat, double lon, double windowHours) {
    if (!s) {
        if (s.error().message.empty()) std::abort();
        return;
    }
    if (!s->set() || s->Lat != lat || s->Lon != lon) std::abort();
    if (!(s->Temp >= -40 && s->Temp <= 60 && s->PressureSL >= 850 && s->PressureSL <= 1100 && s->WindSpeed >= 0 &&
          s->WindSpeed <= 25 && s->WindFrom >= 0 && s->WindFrom <= 360))
        std::abort();
    double apart = std::abs(std::chrono::duration<double>(s->At - now).count()) / 3600.0;
    if (!(apart < windowHours)) std::abort();
    auto back = vt::parseRfc3339(vt::rfc3339Utc(s->At));
    if (!back || std::chrono::floor<std::chrono::seconds>(*back) != std::chrono::floor<std::chrono::seconds>(s->At))
        std::abort();
    (void)vt::snapshotToJson(*s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    std::size_t nl = in.find('\n');
    std::string_view at = nl == std::string_view::npos ? std::string_view() : in.substr(0, nl);
    std::string_view body = nl == std::string_view::npos ? in : in.substr(nl + 1);

    vt::WallTime now = vt::parseRfc3339("2024-05-01T13:00:00Z").value();
    if (auto t = vt::parseRfc3339(at)) {
        now = *t;
        // Whatever was accepted prints and reads back, and builds a query.
        auto again = vt::parseRfc3339(vt::rfc3339Utc(now));
        if (!again || std::chrono::floor<std::chrono::seconds>(*again) != std::chrono::floor<std::chrono::seconds>(now))
            std::abort();
        (void)vt::brightQuery(now, 52.0, 21.0);
        (void)vt::localDayMonthTime(now);
    }
    const double lat = 52.0, lon = 21.0;
    check(vt::decodeBright(body, now, lat, lon), now, lat, lon, 1.5);
    check(vt::decodeWeather(body, now, lat, lon), now, lat, lon, 3.0);
    return 0;
}
