#pragma once
// The current run and the reference run as the archive changes them:
// opening a run, choosing a reference, and forgetting runs that were
// deleted, so nothing on the screen or in the capture points at a run the
// database no longer holds. All with the global lock held.
#include <cstdint>

#include "capture/driver.h"
#include "capture/gps.h"
#include "store/archive_copy.h"

namespace vt::view {

// The run with that id becomes the current run (none when it is missing;
// its id is kept either way, as the measurement page shows it).
void openRun(CaptureDriver& d, const Database& db, std::int64_t id);
// The run with that id becomes the reference run; 0 or a missing id: none.
void setRef(CaptureDriver& d, const Database& db, std::int64_t id);
// After a deletion: the current run, the reference run, the capture's last
// stored run and the run the tick last announced go when they were deleted.
void forgetDeleted(CaptureDriver& d, gps& g, const IdSet& deleted);

}  // namespace vt::view
