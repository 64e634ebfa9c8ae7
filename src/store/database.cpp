#include "store/database.h"

#include <cmath>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/files.h"
#include "platform/in_file.h"
#include "platform/mapped_file.h"
#include "platform/out_file.h"
#include "store/db_format.h"

namespace vt {

DbStore& dbStore() {
    static DbStore st;
    return st;
}

namespace {

// The load once the file is read or seen: false for a missing one.
template <class Text>
Result<bool> loadFrom(DbStore& st, const std::string& path, FileStamp stamp, Result<Text>&& file, Text* bytes) {
    st.path = path;
    st.loaded = false;
    st.source.reset();
    ++st.changes;
    if (!file) {
        if (file.error().code != kNotFound) return std::unexpected(file.error());
        st.db = Database{};
        st.fileNext = 0;
        st.loaded = true;
        if (bytes) *bytes = Text{};
        return false;
    }
    std::string_view text = [&] {
        if constexpr (std::is_same_v<Text, MappedFile>) return file->text();
        else return std::string_view(*file);
    }();
    PagesDone pagesDone;
    if constexpr (std::is_same_v<Text, MappedFile>)
        pagesDone = [&](std::size_t off, std::size_t len) { file->dropPages(off, len); };
    auto source = std::make_shared<FileRunSource>(path, stamp);
    auto parsed = parseDatabaseLazy(text, source, 1, pagesDone);
    if (!parsed) return wrap("Plik bazy " + path + ": ", parsed.error());
    // The text seen is the file stamped only if nothing replaced it between
    // the stamp and the view: else the spans belong to no file there is.
    if (FileStamp now; !(stampOf(path, now) && now == stamp && now.size == text.size())) source->markStale();
    st.source = std::move(source);
    st.fileNext = parsed->hasNext ? parsed->db.next : 0;
    st.db = std::move(parsed->db);
    settleNext(st.db);
    st.sizeHint = text.size();
    st.loaded = true;
    if (bytes) *bytes = std::move(*file);
    return true;
}

}  // namespace

Result<bool> loadDatabase(DbStore& st, const std::string& path, MappedFile* bytes) {
    // Stamped before it is seen: a change after this is caught by the spans.
    FileStamp stamp;
    stampOf(path, stamp);
    return loadFrom(st, path, stamp, mapFile(path), bytes);
}

Result<bool> loadDatabase(DbStore& st, const std::string& path, std::string* bytes) {
    FileStamp stamp;
    stampOf(path, stamp);
    // Without bytes to hand back, the view is dropped before this returns.
    if (!bytes) return loadFrom(st, path, stamp, mapFile(path), static_cast<MappedFile*>(nullptr));
    return loadFrom(st, path, stamp, readFile(path), bytes);
}

bool sourceStale(const DbStore& st) { return st.source && st.source->stale(); }

Status nextIdUsable(const Database& db) {
    if (db.next < 1 || db.next > kMaxId)
        return fail("Licznik identyfikatorów bazy pomiarów jest wyczerpany — nic nie zapisano");
    return {};
}

Result<std::int64_t> takeId(Database& db) {
    if (auto ok = nextIdUsable(db); !ok) return std::unexpected(ok.error());
    // With next at 7 this returns 7 and leaves 8. Only memory changes, so a caller that then fails
    // to store must put the counter back, as saveRun does.
    return db.next++;
}

void settleNext(Database& db) {
    // Kept as a double until the end: an id of 1e300 must not be cast first.
    double highest = 0;
    auto see = [&](const Json& rec) {
        // Truncated as in the lookups, so 12.7 counts as 12. NaN passes neither test and is
        // ignored; positive infinity is taken as an id past the limit.
        double v = std::trunc(num(rec, "id"));
        if (std::isfinite(v) && v > highest) highest = v;
        else if (std::isinf(v) && v > 0) highest = static_cast<double>(kMaxId) + 1;
    };
    for (const Json& v : db.vehicles) see(v);
    for (const Run& r : db.runs) see(r.fields);
    std::int64_t floor = highest >= static_cast<double>(kMaxId) ? kMaxId + 1 : static_cast<std::int64_t>(highest) + 1;
    // The counter is only raised: one already ahead of the records stays, so ids of deleted runs
    // are not handed out again.
    if (db.next < floor) db.next = floor;
}

namespace {

template <class T>
bool idIs(const T& rec, std::int64_t id) {
    // Compared as doubles, so an id too large for an integer just fails to match and needs no
    // cast.
    double v = std::trunc(num(rec, "id"));
    return v == static_cast<double>(id);
}

const Json& fieldsOf(const Json& j) { return j; }
const Json& fieldsOf(const Run& r) { return r.fields; }

// The pointer is const when the list is, and it holds only until the list changes; inserting a run
// at the front, as saveRun does, makes earlier ones invalid.
template <class List>
auto findIn(List& list, std::int64_t id) -> decltype(&list[0]) {
    for (auto& rec : list)
        if (idIs(fieldsOf(rec), id)) return &rec;
    return nullptr;
}

// The undo of a new run stored through the writer: the run out again by
// its id, the counter back (every change after this one is undone before,
// so the counter is this one's again). A run refused because the file
// changed under the program is kept for the load of the file as it is now.
StoreUndo takeBackNewRun(DbStore& st, std::int64_t id) {
    DbStore* store = &st;
    return [store, id](Database& db) {
        for (auto it = db.runs.begin(); it != db.runs.end(); ++it)
            if (idIs(it->fields, id)) {
                if (sourceStale(*store)) store->unstored.push_back(std::move(*it));
                db.runs.erase(it);
                break;
            }
        db.next = id;
    };
}

// raw is moved into the run and, when the store fails, moved back.
Result<std::int64_t> saveRun(DbStore& st, const Json& profile, Samples& raw, const Json& result,
                             const std::string& label, bool demo, WallTime now) {
    auto taken = takeId(st.db);
    if (!taken) return std::unexpected(taken.error());
    std::int64_t id = *taken;
    if (!demo) {
        for (const Sample& s : raw)
            if (s.sourceText() == "DEMO") {
                demo = true;
                break;
            }
    }
    Run r;
    r.fields["id"] = id;
    r.fields["vehicle_id"] = has(profile, "id") ? get(profile, "id") : Json(nullptr);
    r.fields["created"] = dateTimeText(utcTime(now));
    r.fields["label"] = label;
    r.fields["demo"] = demo;
    r.fields["profile"] = profile;
    r.fields["result"] = result;
    r.raw = std::move(raw);
    st.db.runs.insert(st.db.runs.begin(), std::move(r));
    if (st.writer) {
        // The writer stores it; a failure takes the run out again, found by
        // its id, and hands the counter back (every change after this one is
        // undone before, so the counter is this one's again).
        (void)commit(st, takeBackNewRun(st, id));
        return id;
    }
    if (auto s = store(st); !s) {
        Run back = std::move(st.db.runs.front());
        st.db.runs.erase(st.db.runs.begin());
        st.db.next = id;
        // The file changed under the program: a new run is not lost for it.
        // It goes into the file as it is now, under that file's next id.
        DbStore fresh;
        if (sourceStale(st) && loadDatabase(fresh, st.path)) {
            if (auto again = takeId(fresh.db)) {
                back.fields["id"] = *again;
                fresh.db.runs.insert(fresh.db.runs.begin(), std::move(back));
                if (store(fresh)) {
                    st = std::move(fresh);
                    return *again;
                }
                back = std::move(fresh.db.runs.front());
            }
        }
        raw = back.raw.take();
        return std::unexpected(s.error());
    }
    return id;
}

}  // namespace

std::size_t takeInUnstored(DbStore& st) {
    std::vector<Run> runs = std::exchange(st.unstored, {});
    std::size_t in = 0;
    // Oldest first, so the newest ends at the front as it would have.
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
        auto id = takeId(st.db);
        if (!id) break;
        it->fields["id"] = *id;
        st.db.runs.insert(st.db.runs.begin(), std::move(*it));
        ++in;
        if (st.writer) {
            (void)commit(st, takeBackNewRun(st, *id));
        } else if (!store(st)) {
            // Kept for the next load, as the writer's undo keeps it.
            st.unstored.insert(st.unstored.begin(), std::move(st.db.runs.front()));
            st.db.runs.erase(st.db.runs.begin());
            st.db.next = *id;
            --in;
        }
    }
    return in;
}

const Json* find(const std::vector<Json>& list, std::int64_t id) { return findIn(list, id); }
Json* find(std::vector<Json>& list, std::int64_t id) { return findIn(list, id); }
const Run* find(const std::vector<Run>& list, std::int64_t id) { return findIn(list, id); }
Run* find(std::vector<Run>& list, std::int64_t id) { return findIn(list, id); }

Result<std::int64_t> save(DbStore& st, const Json& profile, const Samples& raw, const Json& result,
                          const std::string& label, bool demo, WallTime now) {
    // saveRun empties the samples it is given, so this form hands it a copy and the caller's stay
    // untouched.
    Samples copy = raw;
    return saveRun(st, profile, copy, result, label, demo, now);
}

Result<std::int64_t> save(DbStore& st, const Json& profile, Samples&& raw, const Json& result,
                          const std::string& label, bool demo, WallTime now) {
    return saveRun(st, profile, raw, result, label, demo, now);
}

}  // namespace vt
