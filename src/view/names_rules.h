#pragma once
// Names of runs and vehicles: the rules of a typed name, renaming one run,
// renaming a vehicle with its runs, and the caption of the next-run name.
//
// A rename changes records in place and hands back how to take the change
// back; the caller stores the database and runs the undo when the write
// fails. The undo finds the records by their ids: the write may fail after
// the lists changed. A name never touches a result: it is not a measurement.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "model/error.h"
#include "model/run.h"
#include "store/database.h"

namespace vt::view {

using Undo = StoreUndo;

inline constexpr std::size_t kMaxNameLength = 100;  // code points

// White space runs collapsed to one blank and trimmed; refused when empty,
// longer than 100 characters, or holding a control character (or bytes that
// are not UTF-8 text).
Result<std::string> cleanRunName(std::string_view text);

// The run's profile gets "name" and "custom_run_name" true. Refused for no
// run, a demonstration run and a run without a profile record.
Result<Undo> renameRun(Run* run, std::string_view text);

// The card's name, and the name of every real run of that card that has no
// name of its own; runs with "custom_run_name" and demonstration runs keep
// theirs.
Result<Undo> renameSavedVehicle(Database& db, std::int64_t cardId, std::string_view text);

// Stores the database after a rename (commit: at once, or by the writer);
// a failed write runs undo, so memory and file agree.
Status storeOrUndo(DbStore& st, const Undo& undo);

// Caption of the "Nazwa pomiaru" button for a next-run name: the name in at
// most 15 characters ("..." after 12 when longer), or "Nazwa pomiaru".
std::string nextRunCaption(std::string_view name);

}  // namespace vt::view
