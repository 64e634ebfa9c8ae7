#pragma once
// Keeping the computer and its display awake while a measurement runs: a
// sleeping laptop in the middle of a pull closes the serial port under the
// reader and loses the run.
#include <cstdint>

namespace vt {

inline constexpr std::uint32_t kAwakeBusy = 0x80000003;  // ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED
inline constexpr std::uint32_t kAwakeIdle = 0x80000000;  // ES_CONTINUOUS alone: back to normal

// Tells the system whether we are busy. The flags stay in force for the
// calling thread until the next call, so the caller calls only on a change.
// A no-op where the platform has no such service.
void setKeepAwake(bool busy);

}  // namespace vt
