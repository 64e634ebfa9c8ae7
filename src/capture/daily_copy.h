#pragma once
// The daily database copy, a step of the periodic tick. Settings
// "daily_backup" turns it on; "backup_day" in the workspace settings keeps a
// restart from copying twice on one day, the in-memory day keeps a failed
// settings write from doing so. A failed copy is tried again a minute later
// at the earliest, so a broken disk costs one attempt a minute, not four a
// second.
#include <functional>
#include <string>

#include "platform/local_time.h"
#include "store/database.h"

namespace vt {

struct AppState;

struct DailyCopy {
    std::string lastDay;   // local date of the last copy made by this run
    WallTime retryAt{};    // no attempt before this
    // The copies folder; archiveDir when empty (tests point it elsewhere).
    std::function<Result<std::string>()> folder;
    // The status line; the message of a failed copy goes there.
    std::function<void(const std::string&)> status;

    // One tick's step, with the global lock held. Returns the path of a copy
    // it made, empty when none was due or it failed.
    std::string step(AppState& app, const DbStore& db, WallTime now, bool busy);
};

inline constexpr const char* kDailyCopyFailed = "Nie udało się wykonać kopii bazy. Ponowienie za minutę.";

}  // namespace vt
