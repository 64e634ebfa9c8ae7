#pragma once
// The run database of the program: the in-memory value, the file it lives
// in and the operations that change both together. Every change follows
// change, store, undo: the value is changed, the whole file is rewritten,
// and a failed write puts the value back, so memory and file agree.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "model/error.h"
#include "model/run.h"
#include "store/db_source.h"
#include "platform/local_time.h"
#include "platform/mapped_file.h"
#include "platform/out_file.h"

namespace vt {

inline constexpr const char* kDatabaseFile = "database.json";
inline constexpr const char* kReleaseBackupFile = "database.przed-1.0.0.json.bak";
// Beside the copy: the stamp of the copy a check last found whole.
inline constexpr const char* kReleaseStampFile = "database.przed-1.0.0.json.bak.checked";

class StoreQueue;

struct DbStore {
    Database db;
    // Full path of database.json. store() refuses until a load has succeeded
    // (or found no file), so a file we could not read is never replaced.
    std::string path;
    bool loaded = false;
    // Size of the last text read or written: the writer reserves it, so a
    // 150 MB text is built without being copied while it grows.
    std::size_t sizeHint = 0;
    // "next" as the loaded file had it, 0 when it was missing or null: the
    // counter a parse starting from 0 would give, without parsing again.
    std::int64_t fileNext = 0;
    // The file the runs' spans point into: the one loaded, then each one
    // stored. Null when nothing was loaded or stored yet.
    std::shared_ptr<const FileRunSource> source;
    // Raised by every load and every store, failed ones too: whatever was
    // read out of the database before (the lists' summaries) is to be read
    // again. Every change of the database is followed by a store, and an
    // undo after a failed one comes before anything reads it.
    std::uint64_t changes = 0;
    // The thread that writes the file, when the program has one (the
    // window): changes are then stored through commit() and never by a
    // store() of their own, which would write beside it.
    StoreQueue* writer = nullptr;
    // New runs a write through the writer took out again because the file
    // had changed under the program: the load of the file as it is now
    // takes them in (takeInUnstored), so a finished pull is not lost for it.
    std::vector<Run> unstored;
};

// Whether the file the database was loaded from has changed under the
// program (a read from it was refused): it must then be loaded again.
bool sourceStale(const DbStore& st);

// The process-wide database.
DbStore& dbStore();

// The start-up load of path. A missing file leaves the empty database and
// *bytes empty; true is returned when a file was read, and *bytes then holds
// its content for releaseBackup. Any other failure is returned and the
// store stays unloaded. The first form sees the file in place (start-up:
// nothing copied, the view dropped after releaseBackup); the second reads it
// when asked for the bytes, and otherwise sees it only while parsing.
Result<bool> loadDatabase(DbStore& st, const std::string& path, MappedFile* bytes);
Result<bool> loadDatabase(DbStore& st, const std::string& path, std::string* bytes = nullptr);

// Serialises the whole database and replaces the file: written to
// path + ".tmp", flushed to the disk, renamed over it. A value that cannot
// be written (NaN, infinity) fails before anything touches the disk.
Status store(DbStore& st);

// Puts back one change of the database when its store failed. It finds
// what it puts back by id: with the writer on its own thread the lists may
// have changed since.
using StoreUndo = std::function<void(Database&)>;

// The change just made to st.db is to be stored (lock held). Without a
// writer the store is made here, and a failure undoes the change before
// this returns the error. With one (store_queue.h) the write is queued and
// this returns at once; the outcome comes from the writer, which undoes on
// failure. request, when given, learns which request it was (0: stored here).
Status commit(DbStore& st, const StoreUndo& undo, std::uint64_t* request = nullptr);

// The first record whose "id" (num, truncated) equals id, or null.
const Json* find(const std::vector<Json>& list, std::int64_t id);
Json* find(std::vector<Json>& list, std::int64_t id);
const Run* find(const std::vector<Run>& list, std::int64_t id);
Run* find(std::vector<Run>& list, std::int64_t id);

// Ids stay integers a double holds exactly: every reader compares ids
// through num(), and past 2^53 two neighbouring ids would read as one.
inline constexpr std::int64_t kMaxId = (std::int64_t{1} << 53) - 1;

// The counter's id, when it can still be handed out; the refusal otherwise.
Status nextIdUsable(const Database& db);

// Hands out the counter's id and advances it. A counter past kMaxId is
// refused, so an id never wraps into a negative one or repeats.
Result<std::int64_t> takeId(Database& db);

// Raises the counter above every run and vehicle id present (and to at
// least 1): a file whose "next" lags behind its records would otherwise
// hand out an id that is already taken. A counter beyond kMaxId stays
// beyond it, so takeId refuses instead of repeating an id.
void settleNext(Database& db);

// Creates a run at the front of the list and stores it; returns its id.
// On failure the list and the counter are as before (and the moved-from
// samples of the second form are handed back).
Result<std::int64_t> save(DbStore& st, const Json& profile, const Samples& raw, const Json& result,
                          const std::string& label, bool demo, WallTime now);
Result<std::int64_t> save(DbStore& st, const Json& profile, Samples&& raw, const Json& result,
                          const std::string& label, bool demo, WallTime now);

// After a load: the runs of `unstored` put in at the front under the new
// counter's ids and stored (commit). The number put in.
std::size_t takeInUnstored(DbStore& st);

// The one-time copy beside database.json, made from the bytes start-up read
// at the first start of this version and only checked afterwards. A copy
// whose writing never finished is made again from the database; notice then
// receives what the start tells the user.
Status releaseBackup(const std::string& path, std::string_view bytes, std::string* notice = nullptr);

// What the check of the one-time copy found (a copy that is whole JSON but
// no database is a failure, "istniejąca kopia jest uszkodzona: …").
enum class ReleaseCopy { Intact, Missing, Torn };
// Every check of releaseBackup, writing nothing: the database's bytes, then
// the copy beside path.
Result<ReleaseCopy> checkReleaseBackup(const std::string& path, std::string_view bytes);
// The copy's check alone.
Result<ReleaseCopy> checkReleaseCopy(const std::string& path);
// Writes the copy (a temporary file, flushed, renamed over the copy).
Status makeReleaseCopy(const std::string& path, std::string_view bytes);
std::string releaseCopyPath(const std::string& path);
// The stamp of the copy beside path as it is now (its size, modification
// time and the hash of its ends), whether a check found the copy with that
// stamp whole, and the note that it did (written beside the copy).
std::string releaseStampPath(const std::string& path);
Result<std::string> releaseCopyStamp(const std::string& path);
bool releaseCopyKnown(const std::string& path, const std::string& stamp);
void rememberReleaseCopy(const std::string& path, const std::string& stamp);
void rememberReleaseCopy(const std::string& path);
// What a torn copy means for the user: made again (the start), or to be
// made again (a check, which writes nothing). Empty for the other cases.
std::string releaseCopyNotice(ReleaseCopy found, const std::string& path, bool made);

// Writes a new file in folder named by pattern with its last "*" replaced by
// random digits; never replaces an existing file. Returns the full path.
using FileWriter = std::function<Status(OutFile&)>;
Result<std::string> uniqueFile(const std::string& folder, std::string_view pattern, const FileWriter& writer);

}  // namespace vt
