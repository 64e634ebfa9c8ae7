#include <time.h>

#include "platform/local_time.h"

namespace vt {

CivilTime localTime(WallTime t) {
    auto s = std::chrono::floor<std::chrono::seconds>(t.time_since_epoch()).count();
    __time64_t tt = s;
    std::tm tm{};
    if (_localtime64_s(&tm, &tt) != 0) return civilFromSeconds(s, 0);
    // The local fields read as if they were UTC give the offset, daylight
    // saving included, without a second call that could race a zone change.
    __time64_t asUtc = _mkgmtime64(&tm);
    if (asUtc == -1) return civilFromSeconds(s, 0);
    return civilFromSeconds(s, static_cast<long>(asUtc - tt));
}

}  // namespace vt
