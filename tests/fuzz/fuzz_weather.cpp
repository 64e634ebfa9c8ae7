// libFuzzer target: the answers of both weather services with their times.
// The first line of the input is the time asked about (as `--at` gives it),
// the rest the body of an answer, decoded as Bright Sky and as MET Norway.
// Every input ends in a snapshot or an error, never a crash or an overflow;
// a snapshot is inside the plausibility limits, names the position asked
// about, lies within the service's time window and writes a time that
// reads back to itself. It is made only for a place near the car: a MET
// Norway answer naming its point lies within 30 km of the position asked
// about, a Bright Sky one has a station that near, and a position that is no
// place on the globe gets no weather at all.
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "model/json_io.h"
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

double km(double lat0, double lon0, double lat, double lon) {
    double dy = (lat - lat0) * 111.0, dx = std::cos(lat0 * 3.14159265358979323846 / 180.0) * (lon - lon0) * 111.0;
    return std::sqrt(dy * dy + dx * dx);
}

bool near(const vt::Json& lat, const vt::Json& lon, double lat0, double lon0) {
    if (!lat.is_number() || !lon.is_number()) return false;
    double a = vt::num(lat), o = vt::num(lon);
    return std::abs(a) <= 90 && std::abs(o) <= 180 && km(lat0, lon0, a, o) <= 30.0001;
}

void checkPlace(std::string_view body, bool met, double lat0, double lon0) {
    auto doc = vt::parseJson(body);
    if (!doc) std::abort();  // it was decoded, so it is JSON
    if (met) {
        const vt::Json& c = vt::get(vt::get(*doc, "geometry"), "coordinates");
        if (c.is_array() && c.size() >= 2 && c[0].is_number() && c[1].is_number() && !near(c[1], c[0], lat0, lon0))
            std::abort();
        return;
    }
    const vt::Json& sources = vt::get(*doc, "sources");
    if (!sources.is_array()) std::abort();
    for (const vt::Json& s : sources)
        if (near(vt::get(s, "lat"), vt::get(s, "lon"), lat0, lon0)) return;
    std::abort();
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
    auto bright = vt::decodeBright(body, now, lat, lon);
    check(bright, now, lat, lon, 1.5);
    if (bright) checkPlace(body, false, lat, lon);
    auto met = vt::decodeWeather(body, now, lat, lon);
    check(met, now, lat, lon, 3.0);
    if (met) checkPlace(body, true, lat, lon);
    for (double bad : {95.0, 1e308, -1e308}) {
        if (vt::decodeBright(body, now, bad, lon) || vt::decodeWeather(body, now, lat, bad * 2)) std::abort();
    }
    return 0;
}
