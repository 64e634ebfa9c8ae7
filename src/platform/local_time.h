#pragma once
// Wall-clock time as the user reads it. The conversion to local time is the
// only system-dependent step; the formats are plain text built here.
#include <chrono>
#include <ctime>
#include <string>

namespace vt {

using WallTime = std::chrono::system_clock::time_point;

// The years a time read from outside (a service, a file, the command line)
// may name. A WallTime counts nanoseconds from 1970 and reaches only the
// years 1677 to 2262; anything beyond this narrower span is unusable data,
// refused before it is converted or added to.
inline constexpr int kFirstYear = 1970;
inline constexpr int kLastYear = 2199;

struct CivilTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    long offsetSeconds = 0;  // east of UTC; 0 for UTC itself
};

CivilTime utcTime(WallTime t);
CivilTime localTime(WallTime t);

// 2024-03-07T19:05:09+01:00, or ...Z when the offset is zero.
std::string rfc3339(const CivilTime& c);
// 2024-03-07 18:05:09 (fixed width, so it sorts chronologically as text).
std::string dateTimeText(const CivilTime& c);
// 2024-03-07
std::string dateText(const CivilTime& c);

// Civil date and time of seconds since 1970 at a fixed offset; pure
// arithmetic, safe inside a signal handler.
CivilTime civilFromSeconds(std::int64_t secondsSinceEpoch, long offsetSeconds);

}  // namespace vt
