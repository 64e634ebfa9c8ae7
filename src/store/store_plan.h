#pragma once
// One store in three steps, so that the write itself can be made off the
// thread that changes the database. The plan is taken under the lock: the
// new file's text with the runs' spans left out, the spans, and the file
// they are copied from. The write needs nothing but the plan, so the
// database may change meanwhile. What it wrote is then adopted under the
// lock again (the rename, and the runs' spans moved into the new file).
// store() is the steps in a row, so both ways write the same bytes.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/error.h"
#include "platform/in_file.h"
#include "store/database.h"
#include "store/db_format.h"

namespace vt {

struct StorePlan {
    std::string path;
    // The file being replaced, which the spans of it are copied from.
    std::shared_ptr<const FileRunSource> old;
    std::string text;
    std::vector<PlannedPart> parts;
    // DbStore::changes when it was taken: equal at the adoption, nothing
    // changed in between, and every run is the one the plan wrote.
    std::uint64_t changes = 0;
    // Filled by the write: where each part went, and the new file's stamp.
    std::vector<std::uint64_t> at;
    FileStamp stamp;
};

// Runs planned between two pauses.
inline constexpr std::size_t kPlanRuns = 64;
// May let go of the lock for a moment and take it again.
using PlanPause = std::function<void()>;

// The plan of a store of the database as it is now. Refuses (before
// anything touches the disk) what store() refuses. With pause, the lock is
// let go between pieces of the plan, and a change meanwhile starts it again.
Result<StorePlan> planStore(const DbStore& st, const PlanPause& pause = {});
// The new file written from the plan: the .tmp file, flushed and closed.
// A failure leaves the old file and no .tmp file.
Status writePlan(StorePlan& plan);
// The .tmp file renamed over the old one. Made under the lock, with the
// adoption right after: the runs' spans point into the old file until
// then, and a read of one in between would find another file there.
// keep, when given, is left holding the replaced file open where the
// system allows it, so that its space is given back when the caller closes
// it (off the lock) and not inside the rename.
Status renamePlan(const StorePlan& plan, std::optional<InFile>* keep = nullptr);
// After a write that succeeded: the runs' spans are those of the new file
// from now on, and so are those of the old file still held anywhere.
void adoptPlan(DbStore& st, const StorePlan& plan);

}  // namespace vt
