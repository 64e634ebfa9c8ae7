#include "platform/keep_awake.h"

#include <windows.h>

namespace vt {

void setKeepAwake(bool busy) {
    // A refusal leaves the power plan as it was; there is nothing the
    // measurement could do about it.
    SetThreadExecutionState(static_cast<EXECUTION_STATE>(busy ? kAwakeBusy : kAwakeIdle));
}

}  // namespace vt
