/*
 * Makes dated copies of the database, reads them back and merges them into the current one. A
 * backup is checked, serialised, written under a unique name and compared with the file on disk. A
 * restore goes through decodeArchive, then mergeArchive, which only plans, then applyMerge, which
 * moves the records and returns what undoMerge needs to reverse it. withoutRuns and putBack form a
 * similar pair for removing runs. Vehicles and runs draw their ids from one number space, bounded
 * by the database's next, and the checks and the merge both rest on that.
 */
#include "store/archive_copy.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <unordered_map>

#include "platform/files.h"
#include "store/db_format.h"

namespace vt {

// Drops the fraction towards zero: 12.9 gives 12 and -0.5 gives 0. NaN fails the comparison below,
// so it gives 0 as well.
std::int64_t wholeNumber(double v) {
    v = std::trunc(v);
    // Beyond what an int64 holds no id is valid anyway; 0 is "none".
    if (!(std::fabs(v) < 9.2e18)) return 0;
    return static_cast<std::int64_t>(v);
}

Result<std::string> archiveDirFor(const std::string& programFile) {
    auto p = fsPath(programFile);
    if (programFile.empty() || programFile == "." || !p.has_parent_path() || !p.is_absolute())
        return fail("Nie można ustalić położenia EXE: brak ścieżki programu");
    return utf8(p.parent_path() / fsPath(kArchiveFolder));
}

Result<std::string> archiveDir() { return archiveDirFor(programPath()); }

// Fixed-width fields with the largest unit first make the names sort by time, as in
// "Pomiary-2031-03-05_07-08-09-*.json".
std::string archiveNamePattern(const CivilTime& c) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "Pomiary-%04d-%02d-%02d_%02d-%02d-%02d-*.json", c.year, c.month, c.day, c.hour,
                  c.minute, c.second);
    return buf;
}

namespace {

// The file on disk holds exactly text. Read in pieces, so the check costs no
// second copy of a 150 MB database.
Status sameOnDisk(const std::string& path, std::string_view text) {
    std::ifstream in(fsPath(path), std::ios::binary);
    if (!in) return fail("Nie można odczytać kopii: " + path);
    std::vector<char> buf(1 << 20);
    std::size_t at = 0;
    while (in) {
        in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        std::size_t n = static_cast<std::size_t>(in.gcount());
        if (n == 0) break;
        // The length is tested first, so a file longer than the text fails here and substr never
        // starts past the end.
        if (at + n > text.size() || std::string_view(buf.data(), n) != text.substr(at, n))
            return fail("Kopia na dysku różni się od bazy: " + path);
        at += n;
    }
    if (in.bad()) return fail("Nie można odczytać kopii: " + path);
    // What is left to catch is a file that matches so far but stops early.
    if (at != text.size()) return fail("Kopia na dysku jest niepełna: " + path);
    return {};
}

}  // namespace

// Ids must be whole, unique across vehicles and runs together, and from 1 to next - 1: with next
// at 8, 7 passes and 8 fails. NaN fails the whole-number test, and the range is tested before the
// cast to an integer.
Status checkArchive(const Database& db) {
    if (db.next <= 0) return fail("Nieprawidłowa kopia bazy");
    IdSet seen;
    seen.reserve(db.vehicles.size() + db.runs.size());
    auto idOk = [&](const Json& rec) {
        double v = num(rec, "id");
        if (!(v == std::trunc(v)) || v <= 0 || v >= static_cast<double>(db.next)) return false;
        return seen.insert(static_cast<std::int64_t>(v)).second;
    };
    for (const Json& v : db.vehicles)
        if (!idOk(v)) return fail("Nieprawidłowy identyfikator w kopii");
    for (const Run& r : db.runs)
        if (!idOk(r.fields)) return fail("Nieprawidłowy identyfikator w kopii");
    for (const Run& r : db.runs)
        if (!r.complete()) return fail("Niepełny pomiar w kopii");
    return {};
}

Result<std::string> archiveBackup(const std::string& folder, const Database& db, WallTime now) {
    // The checks a reader of the copy makes, made first: a copy that could
    // not be restored is never written.
    if (auto s = checkArchive(db); !s) return std::unexpected(s.error());
    // Serialised once: the same text is written and then compared with the file.
    auto text = databaseText(db);
    if (!text) return std::unexpected(text.error());
    if (auto s = makeDirs(folder); !s) return std::unexpected(s.error());
    auto path = uniqueFile(folder, archiveNamePattern(localTime(now)),
                           [&](OutFile& f) { return f.write(*text); });
    if (!path) return path;
    if (auto s = sameOnDisk(*path, *text); !s) {
        (void)removeFile(*path);
        return std::unexpected(s.error());
    }
    return path;
}

Result<Database> decodeArchive(std::string_view bytes) {
    auto parsed = parseDatabase(bytes, 0);
    if (!parsed) return std::unexpected(parsed.error());
    // A missing list is refused here, because checkArchive sees only the lists' contents and has
    // no objection to an empty one.
    if (!parsed->hasVehicles || !parsed->hasRuns || parsed->db.next <= 0) return fail("Nieprawidłowa kopia bazy");
    if (auto s = checkArchive(parsed->db); !s) return std::unexpected(s.error());
    return std::move(parsed->db);
}

// Changes neither database. The plan holds positions in copy, so copy must keep its order until
// applyMerge has used them. An id that is a vehicle on one side and a run on the other stops the
// merge.
Result<ArchiveMerge> mergeArchive(const Database& current, const Database& copy) {
    enum class Kind : unsigned char { vehicle, run };
    std::unordered_map<std::int64_t, Kind> kind;
    kind.reserve(current.vehicles.size() + current.runs.size() + copy.runs.size());
    for (const Json& v : current.vehicles) kind[recordId(v)] = Kind::vehicle;
    for (const Run& r : current.runs) kind[recordId(r)] = Kind::run;

    ArchiveMerge m;
    for (std::size_t i = 0; i < copy.runs.size(); ++i) {
        std::int64_t id = recordId(copy.runs[i]);
        auto it = kind.find(id);
        if (it != kind.end()) {
            if (it->second == Kind::vehicle) return fail("Konflikt ID " + std::to_string(id) + " — kopia z innej bazy?");
            continue;  // the stored run wins, whatever the copy holds for it
        }
        // Recording the new id makes a repeat of it later in the copy skip, and lets the vehicle
        // loop see a clash with it.
        kind.emplace(id, Kind::run);
        m.runs.push_back(i);
    }
    m.added = m.runs.size();

    // Cards only for runs of the merged list that use them.
    IdSet used;
    auto use = [&](const Run& r) {
        if (std::int64_t v = vehicleIdOf(r); v != 0) used.insert(v);
    };
    // Stored runs count too, so a card missing from the current database can come back from the
    // copy.
    for (const Run& r : current.runs) use(r);
    for (std::size_t i : m.runs) use(copy.runs[i]);
    for (std::size_t i = 0; i < copy.vehicles.size(); ++i) {
        std::int64_t id = recordId(copy.vehicles[i]);
        if (!used.contains(id)) continue;
        auto it = kind.find(id);
        if (it != kind.end()) {
            if (it->second == Kind::run) return fail("Konflikt pojazdu ID " + std::to_string(id));
            continue;  // the stored card wins
        }
        kind.emplace(id, Kind::vehicle);
        m.vehicles.push_back(i);
    }
    // The larger counter stays above the ids of both sides, so the next id handed out repeats none
    // of them.
    m.next = std::max(current.next, copy.next);
    return m;
}

MergeUndo applyMerge(Database& db, Database&& copy, const ArchiveMerge& m) {
    MergeUndo u;
    // Taken before anything is appended; undoMerge cuts the lists back to these sizes.
    u.runs = db.runs.size();
    u.vehicles = db.vehicles.size();
    u.next = db.next;
    for (std::size_t i : m.vehicles) db.vehicles.push_back(std::move(copy.vehicles[i]));
    db.runs.reserve(db.runs.size() + m.runs.size());
    for (std::size_t i : m.runs) db.runs.push_back(std::move(copy.runs[i]));
    db.next = m.next;

    // order[k] is the position, before sorting, of the run that ends up at k. Stored ids 9, 5 with
    // 7 appended give the order 0, 2, 1 and the list 9, 7, 5.
    u.order.resize(db.runs.size());
    std::iota(u.order.begin(), u.order.end(), std::size_t{0});
    std::vector<std::int64_t> ids(db.runs.size());
    // Ids are read once up front, so the sort compares plain integers instead of going into the
    // records each time.
    for (std::size_t i = 0; i < db.runs.size(); ++i) ids[i] = recordId(db.runs[i]);
    std::stable_sort(u.order.begin(), u.order.end(), [&](std::size_t a, std::size_t b) { return ids[a] > ids[b]; });
    std::vector<Run> sorted;
    sorted.reserve(db.runs.size());
    for (std::size_t k : u.order) sorted.push_back(std::move(db.runs[k]));
    db.runs = std::move(sorted);
    return u;
}

// Needs the runs just as applyMerge left them, since the order is matched by position. With order
// 0, 2, 1 the list 9, 7, 5 returns to 9, 5, 7, and the cut to two runs drops the added 7.
void undoMerge(Database& db, MergeUndo&& u) {
    std::vector<Run> old(db.runs.size());
    for (std::size_t k = 0; k < u.order.size() && k < db.runs.size(); ++k) old[u.order[k]] = std::move(db.runs[k]);
    old.resize(u.runs);
    db.runs = std::move(old);
    // Cards were only appended, never sorted, so cutting the tail is enough.
    db.vehicles.resize(u.vehicles);
    db.next = u.next;
}

// Positions are those from before the removal, in ascending order, which putBack relies on. Taking
// ids 7 and 3 out of 9, 7, 5, 3 records positions 1 and 3.
RunRemoval withoutRuns(Database& db, const IdSet& ids) {
    RunRemoval r;
    if (ids.empty()) return r;
    std::vector<Run> kept;
    kept.reserve(db.runs.size());
    for (std::size_t i = 0; i < db.runs.size(); ++i) {
        if (ids.contains(recordId(db.runs[i])))
            r.taken.emplace_back(i, std::move(db.runs[i]));
        else
            kept.push_back(std::move(db.runs[i]));
    }
    db.runs = std::move(kept);
    return r;
}

void putBack(Database& db, RunRemoval&& r) {
    // Ascending positions: each insert lands where the run was, since all
    // runs before it are back already.
    for (auto& [pos, run] : r.taken) {
        // If the list has become shorter in the meantime, the run goes to its end.
        std::size_t at = std::min(pos, db.runs.size());
        db.runs.insert(db.runs.begin() + static_cast<std::ptrdiff_t>(at), std::move(run));
    }
    r.taken.clear();
}

Status persistArchive(DbStore& st, const std::function<void(Database&)>& undo) { return commit(st, undo); }

bool backupDue(WallTime now, const std::string& today, bool busy, const Json& settings, std::size_t runCount,
               const std::string& lastDay, WallTime retryAt) {
    if (busy || runCount == 0) return false;
    if (!isTrue(settings, "daily_backup")) return false;
    // Either record of the day is enough to hold the backup back: lastDay from the caller or
    // backup_day from the settings. Both are compared as text, so they must be written the same
    // way as today.
    if (today == lastDay) return false;
    const Json& day = get(settings, "backup_day");
    // The type is tested first because get throws on a value that is not a string.
    if (day.is_string() && day.get<std::string>() == today) return false;
    return now >= retryAt;
}

}  // namespace vt
