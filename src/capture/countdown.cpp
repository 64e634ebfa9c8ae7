/*
 * Turns the time left before a deadline into the overlay text.
 */
#include "capture/countdown.h"

namespace vt {

CountdownView display(MonoTime deadline, MonoTime now) {
    if (deadline == MonoTime{}) return {};
    if (deadline <= now) return {"GO!", true};
    // With 2.1 s left this gives "3"; rounding down would show "0" in the last second.
    auto left = std::chrono::ceil<std::chrono::seconds>(deadline - now).count();
    return {std::to_string(left), false};
}

}  // namespace vt
