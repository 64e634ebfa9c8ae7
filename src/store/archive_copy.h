#pragma once
// Dated copies of the database in "Kopie pomiarów" beside the program file,
// and the two archive changes that go through them: restoring missing runs
// from a copy and deleting runs.
//
// The archive is the user's work. Whatever could lose a run goes through a
// copy that is checked, written completely, flushed and read back first,
// and every change of the database is made in place and undone exactly when
// the file cannot be written. Runs are never copied to do any of this: a
// database of a thousand runs is 150 MB of samples, so runs are moved in
// and out of the lists and plans refer to them by position.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "model/error.h"
#include "model/json.h"
#include "model/run.h"
#include "platform/local_time.h"
#include "store/database.h"

namespace vt {

inline constexpr const char* kArchiveFolder = "Kopie pomiarów";

using IdSet = std::unordered_set<std::int64_t>;

// A record number as ids are compared: truncated to a whole number; 0 (no
// id) for what no int64 holds.
std::int64_t wholeNumber(double v);
// The id of a record (num, truncated), as every list compares it.
inline std::int64_t recordId(const Json& rec) { return wholeNumber(num(rec, "id")); }
// The card a run belongs to; 0 for none.
inline std::int64_t vehicleIdOf(const Json& run) { return wholeNumber(num(run, "vehicle_id")); }
inline std::int64_t recordId(const Run& r) { return recordId(r.fields); }
inline std::int64_t vehicleIdOf(const Run& r) { return vehicleIdOf(r.fields); }

// The copies folder beside programFile; fails when the program's own
// location is unknown.
Result<std::string> archiveDirFor(const std::string& programFile);
Result<std::string> archiveDir();

// "Pomiary-2024-03-07_18-05-09-*.json" for that local time: the pattern of
// uniqueFile, whose "*" becomes the random part.
std::string archiveNamePattern(const CivilTime& local);

// Writes db as a new copy in folder and returns its full path. The value is
// checked as a copy is checked when it is read (ids, complete runs) before a
// byte is written; the file is created exclusively, flushed, closed and
// then read back and compared with what was meant to be in it. Any failure
// removes the file: a copy that exists is a good copy.
Result<std::string> archiveBackup(const std::string& folder, const Database& db, WallTime now);

// A copy's text as a database: every list present, "next" positive, every
// id a whole number above 0, below "next" and unique across vehicles and
// runs, every run complete.
Result<Database> decodeArchive(std::string_view bytes);
// The id and completeness checks of decodeArchive on a value in memory.
Status checkArchive(const Database& db);

// What a restore would add: positions in the copy's lists of the runs and
// cards the database lacks, the counter after it and the number of runs.
struct ArchiveMerge {
    std::vector<std::size_t> runs;
    std::vector<std::size_t> vehicles;
    std::int64_t next = 1;
    std::size_t added = 0;
};
// Runs of the copy whose id the database does not hold are added, with the
// cards they need that the database lacks; what exists wins. A copied run
// whose id is a card here, or a needed card whose id is a run here, means
// the copy comes from another database: the whole merge is refused.
Result<ArchiveMerge> mergeArchive(const Database& current, const Database& copy);

// How to take a restore back: the order the runs had, the lengths of both
// lists and the counter before it.
struct MergeUndo {
    std::vector<std::size_t> order;  // order[k]: old position of the run now at k
    std::size_t runs = 0, vehicles = 0;
    std::int64_t next = 1;
};
// Moves the planned runs and cards out of copy into db, sets the counter,
// and sorts the runs by id, highest first (equal ids keep their order).
MergeUndo applyMerge(Database& db, Database&& copy, const ArchiveMerge& m);
void undoMerge(Database& db, MergeUndo&& u);

// The runs whose id is in ids, taken out of the list with the positions they
// had; the rest keep their order, cards and counter stay as they are.
struct RunRemoval {
    std::vector<std::pair<std::size_t, Run>> taken;  // ascending positions
    std::size_t removed() const { return taken.size(); }
};
RunRemoval withoutRuns(Database& db, const IdSet& ids);
void putBack(Database& db, RunRemoval&& r);

// Stores the database after a change already made to it in place (commit:
// at once, or by the writer); when the write fails, undo is run to put the
// value back. undoMerge and putBack go by position: they are right because
// a failed write undoes every later change first (newest first), so each
// finds the lists as its own change left them.
Status persistArchive(DbStore& st, const std::function<void(Database&)>& undo);

// Whether the daily copy is to be made now. busy: a countdown, a capture
// armed, recording or coasting, or an acceleration timing.
bool backupDue(WallTime now, const std::string& today, bool busy, const Json& settings, std::size_t runCount,
               const std::string& lastDay, WallTime retryAt);

}  // namespace vt
