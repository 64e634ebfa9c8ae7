/*
 * Fetches weather for a position from Bright Sky or MET Norway and turns either answer into the
 * same weatherSnapshot. Each fetch builds a URL and hands fetchJson a decoder, which runs only on
 * a 200 answer and picks the complete, plausible entry nearest in time to now. fetchAutoWeather
 * asks the second source only when the first fails. The decoders take body, time and position as
 * arguments and do no network access, so they can run on stored answers. The service addresses and
 * the timeout are the only shared state, guarded by their own mutex.
 */
#include "weather/weather_services.h"

#include <cmath>
#include <cstdio>
#include <mutex>
#include <numbers>

#include "model/json_io.h"
#include "platform/http.h"
#include "weather/weather_format.h"
#include "weather/weather_time.h"

namespace vt {

using namespace std::chrono;

namespace {

std::mutex gServicesMu;
WeatherServices gServices;

std::string coord(double x) {
    char buf[64];
    // Three decimals fix the point to roughly 100 m: 52.22968 is sent as 52.230.
    std::snprintf(buf, sizeof buf, "%.3f", x);
    return buf;
}

// Form encoding as the services expect it: unreserved characters stay,
// blanks become "+", everything else %XX.
std::string formEscape(std::string_view s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters: a negative char would make c >> 4 index before the start of hex.
    // A colon (0x3A) becomes %3A, and a two-byte UTF-8 letter becomes two escapes.
    for (unsigned char c : s) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Units are °C, hPa, m/s and degrees, bounds included. A NaN fails every comparison and so counts
// as out of range.
bool inRanges(double temp, double pressure, double wind, double from) {
    return temp >= -40 && temp <= 60 && pressure >= 850 && pressure <= 1100 && wind >= 0 && wind <= 25 && from >= 0 &&
           from <= 360;
}

// Distance without direction, so a forecast ahead of now and a reading behind it compete equally.
// Fractions survive: 90 minutes give 1.5.
double hoursApart(WallTime a, WallTime b) {
    return std::abs(duration_cast<duration<double>>(a - b).count()) / 3600.0;
}

Error typeError(std::string_view field) {
    return Error{"Nieprawidłowa odpowiedź JSON: pole " + std::string(field) + " ma zły typ"};
}

// A value that may be absent or null; anything else than a number is a
// decoding error, as it would be for a typed reader.
Result<std::optional<double>> optNumber(const Json& rec, std::string_view key) {
    const Json& v = get(rec, key);
    if (v.is_null()) return std::optional<double>();
    if (!v.is_number()) return std::unexpected(typeError(key));
    return std::optional<double>(num(v));
}

Result<std::optional<WallTime>> optTime(const Json& rec, std::string_view key) {
    const Json& v = get(rec, key);
    if (v.is_null()) return std::optional<WallTime>();
    if (!v.is_string()) return std::unexpected(typeError(key));
    auto t = parseRfc3339(v.get_ref<const std::string&>());
    if (!t) return std::unexpected(Error{"Nieprawidłowa odpowiedź JSON: czas " + v.get<std::string>()});
    return std::optional<WallTime>(*t);
}

// A null pointer means the list is absent, which is no error. Otherwise the result points into
// rec, so the parsed document must outlive its use.
Result<const Json*> optList(const Json& rec, std::string_view key) {
    const Json& v = get(rec, key);
    if (v.is_null()) return nullptr;
    if (!v.is_array()) return std::unexpected(typeError(key));
    return &v;
}

Result<weatherSnapshot> fetchJson(const std::string& url, const std::string& userAgent, std::size_t limit,
                                  const char* service, const std::function<Result<weatherSnapshot>(std::string_view)>& decode) {
    HttpRequest req;
    req.url = url;
    req.userAgent = userAgent;
    req.timeout = weatherServices().timeout;
    req.maxBody = limit;
    auto resp = httpGet(req);
    if (!resp) return std::unexpected(resp.error());
    if (resp->status != 200) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s HTTP %d", service, resp->status);
        // Only 429, too many requests, keeps its number as the error code, so a caller can tell it
        // from other failures; a 500 is named in the text but carries code 0.
        return fail(buf, resp->status == 429 ? 429 : 0);
    }
    return decode(resp->body);
}

}  // namespace

// Returns a copy, so the mutex is free again before a slow request starts and a later change
// cannot alter values already in use.
WeatherServices weatherServices() {
    std::lock_guard<std::mutex> g(gServicesMu);
    return gServices;
}

void setWeatherServices(const WeatherServices& s) {
    std::lock_guard<std::mutex> g(gServicesMu);
    gServices = s;
}

std::string brightQuery(WallTime now, double lat, double lon) {
    // Asks for the full hours around now: at 14:35 UTC the range runs from 13:00 to 15:00.
    auto hour = floor<hours>(now);
    return "date=" + formEscape(rfc3339Utc(hour - hours(1))) + "&last_date=" + formEscape(rfc3339Utc(hour + hours(1))) +
           "&lat=" + formEscape(coord(lat)) + "&lon=" + formEscape(coord(lon)) + "&max_dist=30000";
}

std::string metUserAgent(std::string_view contact) {
    std::string c = trimBlanks(contact);
    // A line break inside the contact would end the User-Agent header early and start another one,
    // so such a contact is left out altogether, like an empty one.
    if (c.empty() || c.find_first_of("\r\n") != std::string::npos) return kWeatherUserAgent;
    return std::string(kWeatherUserAgent) + " (" + c + ")";
}

namespace {

// An answer is used only for a place near the car: within 30 km of the
// position asked about, which itself must be a place on the globe. Bright
// Sky names its stations; MET Norway's answer names the point it was made
// for, and one for the other side of the world is no weather of this road.
constexpr double kWeatherRadiusKm = 30;

bool onGlobe(double lat, double lon) { return std::fabs(lat) <= 90 && std::fabs(lon) <= 180; }

// Flat-earth approximation with 111 km per degree, longitude shrunk by the cosine of the latitude.
// It is close enough at this radius: 0.27° of latitude gives 29.97 km and passes, 0.28° gives
// 31.08 km and does not.
double distanceKm(double lat0, double lon0, double lat, double lon) {
    double dy = (lat - lat0) * 111.0, dx = std::cos(lat0 * std::numbers::pi / 180.0) * (lon - lon0) * 111.0;
    return std::sqrt(dy * dy + dx * dx);
}

bool nearQuery(double lat0, double lon0, double lat, double lon) {
    return onGlobe(lat, lon) && distanceKm(lat0, lon0, lat, lon) <= kWeatherRadiusKm;
}

// NaN coordinates are refused too, since onGlobe compares with <=.
Status checkQuery(double lat, double lon) {
    if (onGlobe(lat, lon)) return {};
    return fail("Nieprawidłowa pozycja do pobrania pogody");
}

}  // namespace

// Stations are collected first because a reading names its place only through source_id. Absent or
// null values merely skip an entry, whereas a value of the wrong type anywhere in either list
// rejects the whole answer.
Result<weatherSnapshot> decodeBright(std::string_view body, WallTime now, double lat, double lon) {
    if (auto q = checkQuery(lat, lon); !q) return std::unexpected(q.error());
    auto doc = parseJson(body);
    if (!doc) return std::unexpected(doc.error());
    if (!doc->is_object()) return std::unexpected(Error{"Nieprawidłowa odpowiedź JSON: oczekiwano obiektu"});
    auto weather = optList(*doc, "weather");
    if (!weather) return std::unexpected(weather.error());
    auto sources = optList(*doc, "sources");
    if (!sources) return std::unexpected(sources.error());

    struct Station {
        double id;
        std::optional<double> lat, lon;
    };
    std::vector<Station> stations;
    if (*sources) {
        for (const Json& s : **sources) {
            if (!s.is_object()) return std::unexpected(typeError("sources"));
            auto id = optNumber(s, "id"), sl = optNumber(s, "lat"), so = optNumber(s, "lon");
            if (!id) return std::unexpected(id.error());
            if (!sl) return std::unexpected(sl.error());
            if (!so) return std::unexpected(so.error());
            stations.push_back({id->value_or(0), *sl, *so});
        }
    }
    auto near = [&](double sourceId) {
        for (const auto& st : stations) {
            // A station without coordinates cannot prove it is near, so it never qualifies. The
            // search goes on after a mismatch, as an id may occur more than once.
            if (st.id != sourceId || !st.lat || !st.lon) continue;
            if (nearQuery(lat, lon, *st.lat, *st.lon)) return true;
        }
        return false;
    };

    weatherSnapshot best;
    double bestHours = 1.5;
    if (*weather) {
        for (const Json& e : **weather) {
            if (!e.is_object()) return std::unexpected(typeError("weather"));
            auto ts = optTime(e, "timestamp");
            auto sid = optNumber(e, "source_id");
            auto t = optNumber(e, "temperature"), p = optNumber(e, "pressure_msl"), w = optNumber(e, "wind_speed"),
                 d = optNumber(e, "wind_direction");
            // Errors have to be ruled out before the values are read below. ts holds another type
            // and therefore gets its own test.
            for (const auto* r : {&sid, &t, &p, &w, &d})
                if (!*r) return std::unexpected(r->error());
            if (!ts) return std::unexpected(ts.error());
            if (!*t || !*p || !*w || !*d || !*ts) continue;
            if (!near(sid->value_or(0))) continue;
            double apart = hoursApart(**ts, now);
            // Strictly less, so of two equally distant readings the first listed wins, and one
            // exactly 1.5 hours away is refused. At 14:35 the 15:00 reading (0.42 h) beats 14:00
            // (0.58 h), while 13:00 (1.58 h) is too old.
            if (!(apart < bestHours)) continue;
            // Bright Sky reports wind in km/h: 36 becomes 10 m/s. The conversion must come before
            // inRanges, whose limit of 25 is in m/s.
            double windMs = **w / 3.6;
            if (!inRanges(**t, **p, windMs, **d)) continue;
            // Stores the position asked about, not the station's, together with the reading's own
            // time rather than now.
            best = weatherSnapshot{**t, **p, windMs, **d, lat, lon, **ts, "Bright Sky / DWD"};
            bestHours = apart;
        }
    }
    if (!best.set()) return fail("Brak pełnych danych pogodowych w promieniu 30 km");
    return best;
}

Result<weatherSnapshot> decodeWeather(std::string_view body, WallTime now, double lat, double lon) {
    if (auto q = checkQuery(lat, lon); !q) return std::unexpected(q.error());
    auto doc = parseJson(body);
    if (!doc) return std::unexpected(doc.error());
    if (!doc->is_object()) return std::unexpected(Error{"Nieprawidłowa odpowiedź JSON: oczekiwano obiektu"});
    // The point the forecast was made for, [lon, lat, height] as GeoJSON has
    // it, when the answer names one.
    const Json& where = get(get(*doc, "geometry"), "coordinates");
    // Longitude comes first in GeoJSON, so the indexes are swapped for nearQuery. An answer
    // without usable coordinates passes this test and is judged by its series alone.
    if (where.is_array() && where.size() >= 2 && where[0].is_number() && where[1].is_number() &&
        !nearQuery(lat, lon, num(where[1]), num(where[0])))
        return fail("Prognoza MET Norway dotyczy miejsca ponad 30 km od pozycji pomiaru");
    const Json& props = get(*doc, "properties");
    if (!props.is_null() && !props.is_object()) return std::unexpected(typeError("properties"));
    auto series = optList(props, "timeseries");
    if (!series) return std::unexpected(series.error());

    // Field names of the details match without regard to letter case; an
    // exact match wins over a folded one.
    auto detail = [](const Json& details, std::string_view name) -> Result<std::optional<double>> {
        const Json* v = nullptr;
        if (auto it = details.find(name); it != details.end()) {
            v = &*it;
        } else {
            for (auto it2 = details.begin(); it2 != details.end(); ++it2) {
                const std::string& k = it2.key();
                if (k.size() != name.size()) continue;
                bool same = true;
                for (std::size_t i = 0; i < k.size() && same; ++i) {
                    char a = k[i], b = name[i];
                    // Folding one side is enough because the names passed in below are all lower
                    // case; a name with capitals would match only exactly.
                    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
                    same = a == b;
                }
                if (same) {
                    v = &*it2;
                    break;
                }
            }
        }
        if (!v || v->is_null()) return std::optional<double>();
        if (!v->is_number()) return std::unexpected(typeError(name));
        return std::optional<double>(num(*v));
    };

    weatherSnapshot best;
    double bestHours = 3.0;
    if (*series) {
        for (const Json& e : **series) {
            if (!e.is_object()) return std::unexpected(typeError("timeseries"));
            auto ts = optTime(e, "time");
            if (!ts) return std::unexpected(ts.error());
            const Json& details = get(get(get(e, "data"), "instant"), "details");
            if (!details.is_null() && !details.is_object()) return std::unexpected(typeError("details"));
            // Entries no nearer than the best so far are dropped before their values are read.
            // Unlike in decodeBright, a wrongly typed temperature in a forecast for next week
            // therefore does not reject the answer.
            if (!*ts || !(hoursApart(**ts, now) < bestHours)) continue;
            if (!details.is_object()) continue;
            auto t = detail(details, "air_temperature"), p = detail(details, "air_pressure_at_sea_level"),
                 w = detail(details, "wind_speed"), d = detail(details, "wind_from_direction");
            for (const auto* r : {&t, &p, &w, &d})
                if (!*r) return std::unexpected(r->error());
            // The wind is used as it comes, since MET Norway already gives m/s.
            if (!*t || !*p || !*w || !*d || !inRanges(**t, **p, **w, **d)) continue;
            best = weatherSnapshot{**t, **p, **w, **d, lat, lon, **ts, "MET Norway"};
            // Narrows the window only after an entry was accepted, so an incomplete nearer entry
            // does not shut out a complete one further away.
            bestHours = hoursApart(**ts, now);
        }
    }
    if (!best.set()) return fail("Brak aktualnych danych pogodowych");
    return best;
}

Result<weatherSnapshot> fetchBright(WallTime now, double lat, double lon) {
    std::string url = weatherServices().brightBase + "/weather?" + brightQuery(now, lat, lon);
    // The decoder captures its arguments by reference, which holds because fetchJson calls it
    // before returning.
    return fetchJson(url, kWeatherUserAgent, kBrightBodyLimit, "Bright Sky",
                     [&](std::string_view body) { return decodeBright(body, now, lat, lon); });
}

Result<weatherSnapshot> fetchWeather(WallTime now, std::string_view contact, double lat, double lon) {
    std::string url =
        weatherServices().metBase + "/weatherapi/locationforecast/2.0/compact?lat=" + coord(lat) + "&lon=" + coord(lon);
    return fetchJson(url, metUserAgent(contact), kMetBodyLimit, "MET Norway",
                     [&](std::string_view body) { return decodeWeather(body, now, lat, lon); });
}

WeatherFetch brightFetch() {
    // The contact is ignored: it goes into the User-Agent for MET Norway only.
    return [](WallTime now, const std::string&, double lat, double lon) { return fetchBright(now, lat, lon); };
}

WeatherFetch metFetch() {
    return [](WallTime now, const std::string& contact, double lat, double lon) {
        return fetchWeather(now, contact, lat, lon);
    };
}

Result<weatherSnapshot> fetchAutoWeather(WallTime now, const std::string& contact, const WeatherFetch& primary,
                                         const WeatherFetch& fallback, double lat, double lon) {
    auto first = primary(now, contact, lat, lon);
    if (first) return first;
    auto second = fallback(now, contact, lat, lon);
    if (second) return second;
    // A 429 from either source wins, so a rate limit at the first is not hidden by another failure
    // at the second: 429 then 0 gives 429. Without one, the second source's code is passed on.
    int code = first.error().code == 429 || second.error().code == 429 ? 429 : second.error().code;
    return fail(first.error().message + " / " + second.error().message, code);
}

Json snapshotToJson(const weatherSnapshot& s) {
    return Json{{"Temp", s.Temp},         {"PressureSL", s.PressureSL}, {"WindSpeed", s.WindSpeed},
                {"WindFrom", s.WindFrom}, {"Lat", s.Lat},               {"Lon", s.Lon},
                {"At", s.set() ? rfc3339Utc(s.At) : std::string()},     {"Source", s.Source}};
}

}  // namespace vt
