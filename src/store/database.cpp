#include "store/database.h"

#include <cmath>
#include <type_traits>
#include <utility>

#include "platform/files.h"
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
Result<bool> loadFrom(DbStore& st, const std::string& path, Result<Text>&& file, Text* bytes) {
    st.path = path;
    st.loaded = false;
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
    auto parsed = parseDatabase(text, 1);
    if (!parsed) return wrap("Plik bazy " + path + ": ", parsed.error());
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
    return loadFrom(st, path, mapFile(path), bytes);
}

Result<bool> loadDatabase(DbStore& st, const std::string& path, std::string* bytes) {
    // Without bytes to hand back, the view is dropped before this returns.
    if (!bytes) return loadFrom(st, path, mapFile(path), static_cast<MappedFile*>(nullptr));
    return loadFrom(st, path, readFile(path), bytes);
}

Status store(DbStore& st) {
    if (!st.loaded || st.path.empty())
        return fail("Baza pomiarów nie została wczytana — zapis wstrzymany, aby nie nadpisać pliku");
    // A power cut must leave the old or the new database, never a torn one:
    // the text goes to the .tmp file, which is flushed to disk before it is
    // renamed (write-through on Windows) over database.json. A failed write
    // leaves no .tmp behind.
    if (auto s = checkStorable(st.db); !s) return s;
    std::string tmp = st.path + ".tmp";
    auto file = createTruncate(tmp);
    if (!file) return std::unexpected(file.error());
    Status s = writeDatabase(st.db, *file);
    if (s) s = file->sync();
    Status closed = file->close();
    if (s && !closed) s = closed;
    if (s) s = replaceFile(tmp, st.path, true);
    if (!s) {
        (void)removeFile(tmp);
        return s;
    }
    return {};
}

Status nextIdUsable(const Database& db) {
    if (db.next < 1 || db.next > kMaxId)
        return fail("Licznik identyfikatorów bazy pomiarów jest wyczerpany — nic nie zapisano");
    return {};
}

Result<std::int64_t> takeId(Database& db) {
    if (auto ok = nextIdUsable(db); !ok) return std::unexpected(ok.error());
    return db.next++;
}

void settleNext(Database& db) {
    // Kept as a double until the end: an id of 1e300 must not be cast first.
    double highest = 0;
    auto see = [&](const Json& rec) {
        double v = std::trunc(num(rec, "id"));
        if (std::isfinite(v) && v > highest) highest = v;
        else if (std::isinf(v) && v > 0) highest = static_cast<double>(kMaxId) + 1;
    };
    for (const Json& v : db.vehicles) see(v);
    for (const Run& r : db.runs) see(r.fields);
    std::int64_t floor = highest >= static_cast<double>(kMaxId) ? kMaxId + 1 : static_cast<std::int64_t>(highest) + 1;
    if (db.next < floor) db.next = floor;
}

namespace {

template <class T>
bool idIs(const T& rec, std::int64_t id) {
    double v = std::trunc(num(rec, "id"));
    return v == static_cast<double>(id);
}

const Json& fieldsOf(const Json& j) { return j; }
const Json& fieldsOf(const Run& r) { return r.fields; }

template <class List>
auto findIn(List& list, std::int64_t id) -> decltype(&list[0]) {
    for (auto& rec : list)
        if (idIs(fieldsOf(rec), id)) return &rec;
    return nullptr;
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
    if (auto s = store(st); !s) {
        raw = std::move(st.db.runs.front().raw);
        st.db.runs.erase(st.db.runs.begin());
        st.db.next = id;
        return std::unexpected(s.error());
    }
    return id;
}

}  // namespace

const Json* find(const std::vector<Json>& list, std::int64_t id) { return findIn(list, id); }
Json* find(std::vector<Json>& list, std::int64_t id) { return findIn(list, id); }
const Run* find(const std::vector<Run>& list, std::int64_t id) { return findIn(list, id); }
Run* find(std::vector<Run>& list, std::int64_t id) { return findIn(list, id); }

Result<std::int64_t> save(DbStore& st, const Json& profile, const Samples& raw, const Json& result,
                          const std::string& label, bool demo, WallTime now) {
    Samples copy = raw;
    return saveRun(st, profile, copy, result, label, demo, now);
}

Result<std::int64_t> save(DbStore& st, const Json& profile, Samples&& raw, const Json& result,
                          const std::string& label, bool demo, WallTime now) {
    return saveRun(st, profile, raw, result, label, demo, now);
}

}  // namespace vt
