#pragma once
// The computation and storage a capture of the program goes through: the
// real calculation, run weather and analysis, and `save` into a database.
#include "capture/gps.h"
#include "platform/local_time.h"
#include "store/database.h"

namespace vt {

// The computation alone (calculation, run weather, analysis); `save` is
// left for the caller's store.
CaptureHooks computeHooks();

// The store must outlive the hooks; `now` stamps the run's "created".
CaptureHooks captureHooks(DbStore& store, std::function<WallTime()> now = {});

}  // namespace vt
