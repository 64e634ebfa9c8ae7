/*
 * Converts between RFC 3339 text and WallTime, and formats the short local time. Parsing goes left
 * to right: fixed-width date and time, optional fraction, then a mandatory zone that must end the
 * text. The fields are range-checked before any date arithmetic, and a failed check yields no
 * value instead of a partial one.
 */
#include "weather/weather_time.h"

#include "platform/local_time.h"

#include <cstdio>
#include <ctime>

namespace vt {

using namespace std::chrono;

namespace {

// Reads exactly n decimal digits, with no sign or blank allowed. The length test comes before any
// indexing, and out keeps its old value on failure.
bool digits(std::string_view s, std::size_t pos, std::size_t n, int& out) {
    if (pos + n > s.size()) return false;
    int v = 0;
    for (std::size_t i = pos; i < pos + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    out = v;
    return true;
}

}  // namespace

std::optional<WallTime> parseRfc3339(std::string_view s) {
    int Y, M, D, h, m, sec;
    // The size test stands ahead of s[4], so the separators at fixed positions can be indexed
    // without reading past the end.
    if (!digits(s, 0, 4, Y) || s.size() < 19 || s[4] != '-' || !digits(s, 5, 2, M) || s[7] != '-' ||
        !digits(s, 8, 2, D) || (s[10] != 'T' && s[10] != 't') || !digits(s, 11, 2, h) || s[13] != ':' ||
        !digits(s, 14, 2, m) || s[16] != ':' || !digits(s, 17, 2, sec))
        return std::nullopt;
    // A year 1012 or 9999 would overflow the conversion below.
    if (Y < kFirstYear || Y > kLastYear) return std::nullopt;
    year_month_day ymd{year(Y), month(static_cast<unsigned>(M)), day(static_cast<unsigned>(D))};
    // ok() rejects dates such as 2023-02-29 or month 13. A leap second written as :60 is refused
    // too.
    if (!ymd.ok() || h > 23 || m > 59 || sec > 59) return std::nullopt;
    std::size_t pos = 19;
    long long nanos = 0;
    if (pos < s.size() && s[pos] == '.') {
        ++pos;
        std::size_t start = pos;
        // The first fraction digit is worth 100,000,000 ns: ".25" adds 200,000,000 and 50,000,000.
        // After nine digits scale is 0, so further ones are consumed without effect.
        long long scale = 100000000;
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
            nanos += (s[pos] - '0') * scale;
            scale /= 10;
            ++pos;
        }
        if (pos == start) return std::nullopt;
    }
    if (pos >= s.size()) return std::nullopt;
    long offset = 0;
    if (s[pos] == 'Z' || s[pos] == 'z') {
        ++pos;
    } else if (s[pos] == '+' || s[pos] == '-') {
        int oh, om;
        if (!digits(s, pos + 1, 2, oh) || pos + 3 >= s.size() || s[pos + 3] != ':' || !digits(s, pos + 4, 2, om) ||
            oh > 23 || om > 59)
            return std::nullopt;
        // Seconds east of UTC, subtracted below: 15:00:00+02:00 gives 7200 and becomes 13:00:00
        // UTC.
        offset = (oh * 3600L + om * 60L) * (s[pos] == '-' ? -1 : 1);
        pos += 6;
    } else {
        return std::nullopt;
    }
    if (pos != s.size()) return std::nullopt;
    auto t = sys_days(ymd) + hours(h) + minutes(m) + seconds(sec) - seconds(offset);
    return time_point_cast<system_clock::duration>(t) + duration_cast<system_clock::duration>(nanoseconds(nanos));
}

std::string rfc3339Utc(WallTime t) {
    // floor rounds towards the past, so half a second before 1970 prints as 23:59:59 of the day
    // before; truncation would give 00:00:00.
    auto secs = floor<seconds>(t);
    auto dp = floor<days>(secs);
    year_month_day ymd(dp);
    hh_mm_ss hms(secs - dp);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), static_cast<int>(hms.hours().count()),
                  static_cast<int>(hms.minutes().count()), static_cast<int>(hms.seconds().count()));
    return buf;
}

std::string localDayMonthTime(WallTime t) {
    CivilTime c = localTime(t);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d.%02d %02d:%02d", c.day, c.month, c.hour, c.minute);
    return buf;
}

}  // namespace vt
