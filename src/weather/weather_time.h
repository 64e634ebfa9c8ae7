#pragma once
// The time texts the weather services speak (RFC 3339) and the short local
// form the status panel shows.
#include <optional>
#include <string>
#include <string_view>

#include "weather/weather_snapshot.h"

namespace vt {

// 2024-05-01T13:00:00Z, 2024-05-01T15:00:00+02:00, fractions allowed; none
// for another form or a year outside kFirstYear to kLastYear.
std::optional<WallTime> parseRfc3339(std::string_view text);
// UTC with whole seconds: 2024-05-01T13:00:00Z.
std::string rfc3339Utc(WallTime t);
// "01.05 15:00" in the local time zone.
std::string localDayMonthTime(WallTime t);

}  // namespace vt
