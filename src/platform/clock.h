#pragma once
// An injectable monotonic clock. The capture decides "the link is alive"
// from the arrival time of the last sample; that rule must not trip when the
// wall clock is stepped (NTP, daylight saving), and tests and the replay tool
// must be able to drive it without sleeping.
#include <chrono>
#include <functional>

namespace vt {

using MonoTime = std::chrono::steady_clock::time_point;
using MonoClock = std::function<MonoTime()>;

inline MonoClock steadyClock() {
    return [] { return std::chrono::steady_clock::now(); };
}

// A clock that stands still until told to move.
class ManualClock {
public:
    // Starts an hour past the zero point, which some callers use as "not set".
    explicit ManualClock(MonoTime start = MonoTime{} + std::chrono::hours(1)) : now_(start) {}
    MonoTime now() const { return now_; }
    void set(MonoTime t) { now_ = t; }
    template <class Rep, class Period>
    void advance(std::chrono::duration<Rep, Period> d) {
        now_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(d);
    }
    // The clock as a MonoClock; the ManualClock must outlive every copy.
    MonoClock fn() const {
        return [this] { return now_; };
    }

private:
    MonoTime now_;
};

}  // namespace vt
