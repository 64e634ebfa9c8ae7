/*
 * Makes the daily copy when backupDue allows it and records the day, or sets the time of the next
 * attempt.
 */
#include "capture/daily_copy.h"

#include <chrono>

#include "app/app_state.h"
#include "app/crash_log.h"
#include "app/settings.h"
#include "store/archive_copy.h"

namespace vt {

std::string DailyCopy::step(AppState& app, const DbStore& db, WallTime now, bool busy) {
    // Local date, so a new day begins at local midnight.
    std::string today = dateText(localTime(now));
    if (!backupDue(now, today, busy, app.workspace, db.db.runs.size(), lastDay, retryAt)) return {};
    auto dir = folder ? folder() : archiveDir();
    Result<std::string> path = dir ? archiveBackup(*dir, db.db, now) : Result<std::string>(std::unexpected(dir.error()));
    if (!path) {
        retryAt = now + std::chrono::seconds(60);
        startupStage(app, "backup: " + path.error().message);
        if (status) status(kDailyCopyFailed);
        return {};
    }
    lastDay = today;
    if (!app.workspace.is_object()) app.workspace = Json::object();
    app.workspace["backup_day"] = today;
    // The copy already exists, so a failed store is only logged and the path is still returned.
    if (auto s = storeWorkspaceSettings(app); !s) startupStage(app, "backup settings: " + s.error().message);
    return *path;
}

}  // namespace vt
