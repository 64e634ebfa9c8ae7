#include "weather/run_weather.h"

#include <charconv>
#include <cmath>
#include <numbers>

#include "model/profile.h"
#include "rava/median.h"

namespace vt {

namespace {

constexpr double kG = 9.80665;
constexpr double kRair = 287.05;
constexpr double kKelvin = 273.15;
constexpr double kMaxVacc = 15;     // m
constexpr double kMaxHeadacc = 10;  // degrees
constexpr double kMinSpeed = 5;     // m/s
constexpr std::size_t kMinReadings = 10;
// Mean resultant length of the headings: above this the course was straight
// enough for one wind component to stand for the whole pull.
constexpr double kSteadyCourse = 0.97;

// The fewest digits that read back as the same number, with a point whatever
// the C locale says.
std::string shortest(double x) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general);
    return std::string(buf, r.ptr);
}

double radians(double deg) { return deg * std::numbers::pi / 180; }

}  // namespace

Status manualWeather(Json& profile, const std::vector<std::string>& texts, WallTime now) {
    if (texts.size() != 3) return fail("Uzupełnij temperaturę, ciśnienie i wiatr");
    struct Field {
        const char* key;
        const char* label;
    };
    static const Field fields[3] = {
        {"temp", "Temperatura °C"},
        {"pressure", "Ciśnienie lokalne hPa"},
        {"wind", "Wiatr m/s"},
    };
    double values[3];
    for (int i = 0; i < 3; ++i) {
        const Param* row = findParam(fields[i].key);
        auto x = val(texts[i]);
        if (!x || !std::isfinite(*x) || *x < row->min || *x > row->max)
            return fail(std::string(fields[i].label) + ": podaj liczbę od " + shortest(row->min) + " do " +
                        shortest(row->max));
        values[i] = *x;
    }
    for (int i = 0; i < 3; ++i) profile[fields[i].key] = values[i];
    profile["weather_source"] = kWeatherManual;
    profile["pressure_source"] = "lokalne";
    profile["weather_time"] = rfc3339(localTime(now));
    return {};
}

void applyRunWeather(Json& profile, const Samples& raw) {
    std::string source = str(profile, "weather_source");
    if (source != kWeatherMet && source != kWeatherBrightSky) return;
    profile["pressure"] = 1013;
    profile["pressure_source"] = "model";
    profile["weather_alt_ok"] = false;

    const double startRpm = num(profile, "start_rpm"), endRpm = num(profile, "end_rpm");
    std::vector<double> alts;
    double sumCos = 0, sumSin = 0;
    std::size_t headings = 0;
    for (const Sample& s : raw) {
        if (!quality(s) || (s.has(Sample::kPhase) && !s.phase.empty()) || !(s.v >= kMinSpeed)) continue;
        double r = rpm(profile, s.v);
        if (!(r >= startRpm && r <= endRpm)) continue;
        if (s.has(Sample::kAlt) && s.has(Sample::kVacc) && s.vacc <= kMaxVacc && std::isfinite(s.alt))
            alts.push_back(s.alt);
        if (s.has(Sample::kHeading) && s.has(Sample::kHeadacc) && s.headacc <= kMaxHeadacc &&
            std::isfinite(s.heading)) {
            sumCos += std::cos(radians(s.heading));
            sumSin += std::sin(radians(s.heading));
            ++headings;
        }
    }

    double wind = 0;
    bool headingOk = false;
    if (headings >= kMinReadings &&
        std::hypot(sumCos, sumSin) / static_cast<double>(headings) > kSteadyCourse) {
        double mean = std::atan2(sumSin, sumCos) * 180 / std::numbers::pi;
        double w = num(profile, "weather_speed") * std::cos(radians(num(profile, "weather_from") - mean));
        // A snapshot record damaged in memory must not carry a NaN into the
        // drag term; it counts as no usable wind.
        if (std::isfinite(w)) {
            wind = w;
            headingOk = true;
        }
    }
    profile["wind"] = wind;
    profile["weather_heading_ok"] = headingOk;

    if (alts.size() >= kMinReadings) {
        double h = median(alts);
        double sl = num(profile, "weather_pressure_sl");
        double p = sl * std::exp(-kG * h / ((kKelvin + num(profile, "temp")) * kRair));
        // Without the snapshot's sea-level pressure the "correction" would be
        // 0 hPa, an air without density; the model pressure is the honest fallback.
        if (std::isfinite(p) && p > 0 && sl > 0) {
            profile["pressure"] = p;
            profile["weather_alt_ok"] = true;
            profile["pressure_source"] = "GNSS";
        }
    }
}

}  // namespace vt
