/*
 * Turns a count of seconds since 1970 into calendar fields and prints those fields as text.
 * utcTime rounds to whole seconds and passes them to civilFromSeconds, which does the calendar
 * arithmetic without the C library; the text functions print the fields as given and validate
 * nothing.
 */
#include "platform/local_time.h"

#include <cstdio>

namespace vt {

CivilTime civilFromSeconds(std::int64_t s, long offset) {
    s += offset;
    std::int64_t days = s / 86400;
    std::int64_t rem = s % 86400;
    // Division truncates toward zero, so times before 1970 need a step back: s = -1 gives day 0
    // and rem -1, corrected to day -1 and 86399, which is 23:59:59 on 1969-12-31.
    if (rem < 0) {
        rem += 86400;
        --days;
    }
    // Days to civil date (proleptic Gregorian), after H. Hinnant.
    std::int64_t z = days + 719468;
    std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    std::int64_t doe = z - era * 146097;
    std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t y = yoe + era * 400;
    std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March, so the leap day falls last: doy 31 gives mp 1 and d 1, which is 1
    // April.
    std::int64_t mp = (5 * doy + 2) / 153;
    std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    CivilTime c;
    // January and February belong to the March-based year before, hence the added one.
    c.year = static_cast<int>(y + (m <= 2));
    c.month = static_cast<int>(m);
    c.day = static_cast<int>(d);
    c.hour = static_cast<int>(rem / 3600);
    c.minute = static_cast<int>(rem / 60 % 60);
    c.second = static_cast<int>(rem % 60);
    c.offsetSeconds = offset;
    return c;
}

CivilTime utcTime(WallTime t) {
    auto s = std::chrono::floor<std::chrono::seconds>(t.time_since_epoch()).count();
    return civilFromSeconds(s, 0);
}

std::string rfc3339(const CivilTime& c) {
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute,
                          c.second);
    std::string s(buf, static_cast<std::size_t>(n));
    if (c.offsetSeconds == 0) return s + "Z";
    // The sign is printed separately, so -12600 becomes -03:30 with no minus in the minutes.
    long off = c.offsetSeconds < 0 ? -c.offsetSeconds : c.offsetSeconds;
    std::snprintf(buf, sizeof buf, "%c%02ld:%02ld", c.offsetSeconds < 0 ? '-' : '+', off / 3600, off / 60 % 60);
    return s + buf;
}

std::string dateTimeText(const CivilTime& c) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute, c.second);
    return buf;
}

std::string dateText(const CivilTime& c) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", c.year, c.month, c.day);
    return buf;
}

}  // namespace vt
