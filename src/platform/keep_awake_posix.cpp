#include "platform/keep_awake.h"

namespace vt {

// Desktop sessions here have no per-thread execution state; inhibiting sleep
// would need a session bus this core does not talk to.
void setKeepAwake(bool) {}

}  // namespace vt
