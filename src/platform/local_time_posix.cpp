/*
 * Takes only the UTC offset from localtime_r and lets civilFromSeconds build the fields, falling
 * back to UTC on failure.
 */
#include <time.h>

#include "platform/local_time.h"

namespace vt {

CivilTime localTime(WallTime t) {
    auto s = std::chrono::floor<std::chrono::seconds>(t.time_since_epoch()).count();
    std::time_t tt = static_cast<std::time_t>(s);
    std::tm tm{};
    if (!localtime_r(&tt, &tm)) return civilFromSeconds(s, 0);
    return civilFromSeconds(s, tm.tm_gmtoff);
}

}  // namespace vt
