#pragma once
// The computation and storage a capture of the program goes through: the
// real calculation, run weather and analysis, and `save` into a database.
#include "capture/gps.h"
#include "platform/local_time.h"
#include "store/database.h"

namespace vt {

// The store must outlive the hooks; `now` stamps the run's "created".
CaptureHooks captureHooks(DbStore& store, std::function<WallTime()> now = {});

}  // namespace vt
