#pragma once
// The countdown between the arm command and the arming of the capture: the
// driver gets back to the wheel before the pull can trigger.
#include <string>

#include "platform/clock.h"

namespace vt {

struct launchCountdown {
    // The zero time point means no countdown.
    MonoTime deadline{};

    bool running() const { return deadline != MonoTime{}; }
    void clear() { deadline = MonoTime{}; }
};

struct CountdownView {
    std::string text;  // "", "3", "2", "1", "GO!"
    bool reached = false;
};

// The overlay text at now: the remaining whole seconds rounded up, "GO!" once
// the deadline is not in the future, nothing without a countdown.
CountdownView display(MonoTime deadline, MonoTime now);

}  // namespace vt
