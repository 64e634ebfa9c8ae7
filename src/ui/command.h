#pragma once
// The command dispatcher: one call per routed click or selection change.
#include "model/error.h"
#include "ui/ids.h"

namespace vt::ui {

// Takes the global lock for the whole command, applies the guards of the
// table and runs the row of the id (this file's or one registered with
// onClick/onSelect). The caller shows the error after it returns.
Status command(Ctl id, int code);

// Command 25 as the Space key issues it: false when a countdown or capture
// is already in progress (the key is then dropped).
bool armIdle();

}  // namespace vt::ui
