// A loaded database keeps its runs' samples and curves in the file until
// they are used, and a store copies them from there. What the file holds
// after any sequence of changes must be what a database built whole in
// memory writes, whatever the file looked like when it was loaded.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "store/archive_copy.h"
#include "store/database.h"
#include "store/db_format.h"
#include "support/testutil.h"

namespace vt {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const WallTime kNow = WallTime{} + 1709834709s;

Sample sampleAt(int k) {
    Sample s;
    s.setT(345600.0 + k * 0.04);  // 345600.04 and the like: 16 or 17 digits once summed
    s.setV(12 + k * 0.05);
    s.setValid(k % 7 != 3);
    s.lat = 52.2297712 + k * 0.0000031;
    s.set(Sample::kLat);
    s.alt = k == 2 ? 1e-7 : 112.4;  // the writer's exponent form
    s.set(Sample::kAlt);
    s.setSource("UBX");
    if (k > 3) s.setPhase("coast");
    return s;
}

Json curveOf(int i, int points) {
    Json c = Json::array();
    for (int k = 0; k < points; ++k)
        c.push_back(Json{{"rpm", 1500 + 50 * k}, {"hp", 60.5 + k * 0.3 + i}, {"load_source", k % 2 ? "coast" : "model"}});
    return c;
}

Run runOf(int id, int samples) {
    Run r;
    r.fields = {{"id", id},
                {"vehicle_id", id % 3 ? Json(1) : Json(nullptr)},
                {"created", "2024-03-07 18:05:09"},
                {"label", id % 2 ? "MOD" : "BASE"},
                {"demo", false},
                {"profile", {{"mass", 1450 + id}, {"name", "Škoda <Octavia> & co"}}},
                {"result",
                 {{"peak_hp", 150.25 + id},
                  // Records that look like runs where the reader guesses runs begin.
                  {"a_log", {{{"created", "2024-03-07 18:05:09"}}, {{"created", "2024-03-08 10:00:00"}}}},
                  {"curve", curveOf(id, 12)},
                  {"curve_before_rpm_filter", curveOf(id + 1, 20)},
                  {"warnings", {"Wiatr"}}}}};
    Samples raw;
    for (int k = 0; k < samples; ++k) raw.push_back(sampleAt(k));
    r.raw = std::move(raw);
    return r;
}

// Runs of every shape the reader knows: plain ones, samples with keys kept
// aside, a raw list that is no list of records, no raw at all, a result that
// is no record, a null element.
Database shapes(int plain, int samples) {
    Database db;
    db.vehicles.push_back(Json{{"id", 1}, {"name", "Golf"}, {"favorite", true}});
    for (int i = 0; i < plain; ++i) db.runs.push_back(runOf(100 - i, samples));
    Run odd = runOf(20, 4);
    Samples raw = odd.raw.get();
    raw[1].extra = Json{{"zz_note", "ręcznie"}, {"a", {1, 2}}};
    odd.raw = std::move(raw);
    db.runs.push_back(std::move(odd));
    Run untyped = runOf(19, 0);
    untyped.rawTyped = false;
    untyped.fields["raw"] = Json::array({1, "x", nullptr});
    db.runs.push_back(std::move(untyped));
    Run bare = runOf(18, 0);
    bare.fields["result"] = Json::array({1, 2});
    db.runs.push_back(std::move(bare));
    Run none;
    none.fields = nullptr;
    db.runs.push_back(std::move(none));
    db.next = 200;
    return db;
}

std::string textOf(const Database& db) {
    auto t = databaseText(db);
    EXPECT_TRUE(t) << t.error().message;
    return t ? *t : std::string();
}

// Replaces the first occurrence after `from` (or fails the test).
std::string edit(std::string s, const std::string& what, const std::string& with, std::size_t from = 0) {
    std::size_t at = s.find(what, from);
    EXPECT_NE(at, std::string::npos) << what;
    if (at != std::string::npos) s.replace(at, what.size(), with);
    return s;
}

// Files the writer would not have made, each fault in its own run: every
// one must be read, built and written back exactly as a whole parse would.
std::string unusual(const std::string& canonical) {
    std::string s = canonical;
    std::size_t runs = s.find("\"runs\":[");
    std::size_t second = s.find("{\"created\"", s.find("{\"created\"", runs) + 1);
    std::size_t third = s.find("{\"created\"", second + 1);
    std::size_t fourth = s.find("{\"created\"", third + 1);
    s = edit(s, "\"v\":12.05", "\"v\":12.050", runs);                    // a trailing zero
    s = edit(s, "\"rpm\":1550", "\"rpm\":1.55e3", second);               // an exponent in a curve
    s = edit(s, "{\"alt\":112.4,", "{ \"alt\" : 112.4 ,", third);        // white space in a sample
    s = edit(s, "\"source\":\"UBX\"", "\"source\":\"\\u0055BX\"", fourth);  // an escape
    return s;
}

std::string unusualKeys(const std::string& canonical) {
    std::string s = canonical;
    std::size_t runs = s.find("\"runs\":[");
    std::size_t second = s.find("{\"created\"", s.find("{\"created\"", runs) + 1);
    // Keys out of order in a sample, and a repeated key in a curve point.
    s = edit(s, "{\"alt\":112.4,\"lat\"", "{\"lat\":52.2297712,\"alt\":112.4,\"lat\"", second);
    s = edit(s, "{\"hp\":", "{\"hp\":1,\"hp\":", second);
    return s;
}

class LazyRuns : public ::testing::Test {
protected:
    test::TempDir dir;
    std::string lazyPath() const { return utf8(dir.path() / "lazy" / kDatabaseFile); }
    std::string wholePath() const { return utf8(dir.path() / "whole" / kDatabaseFile); }

    // The same text loaded twice: as the program loads it (spans kept in
    // the file) and parsed whole into memory, as before spans existed.
    void loadBoth(const std::string& text, DbStore& lazy, DbStore& whole) {
        fs::create_directories(fsPath(lazyPath()).parent_path());
        fs::create_directories(fsPath(wholePath()).parent_path());
        test::writeFile(fsPath(lazyPath()), text);
        auto l = loadDatabase(lazy, lazyPath());
        ASSERT_TRUE(l) << l.error().message;
        auto parsed = parseDatabase(text, 1);
        ASSERT_TRUE(parsed) << parsed.error().message;
        whole.db = std::move(parsed->db);
        settleNext(whole.db);
        whole.path = wholePath();
        whole.loaded = true;
    }

    // Both stores' files after the same change, byte for byte.
    void same(DbStore& lazy, DbStore& whole, const char* step) {
        std::string a = test::readFile(fsPath(lazyPath())), b = test::readFile(fsPath(wholePath()));
        ASSERT_EQ(a.size(), b.size()) << step;
        EXPECT_TRUE(a == b) << step;
        EXPECT_EQ(a, textOf(whole.db)) << step;
        (void)lazy;
    }
};

TEST_F(LazyRuns, EveryChangeWritesWhatTheWholeDatabaseWrites) {
    const Database base = shapes(6, 9);
    const std::string canonical = textOf(base);
    struct Input {
        const char* what;
        std::string text;
    };
    const Input inputs[] = {
        {"as the writer makes it", canonical},
        {"numbers and white space of other writers", unusual(canonical)},
        {"keys out of order and repeated", unusualKeys(canonical)},
    };
    for (const Input& in : inputs) {
        SCOPED_TRACE(in.what);
        DbStore lazy, whole;
        loadBoth(in.text, lazy, whole);
        if (in.text == canonical) {
            // Nothing of the plain runs was built by the load.
            for (std::size_t i = 0; i < 6; ++i) {
                EXPECT_TRUE(lazy.db.runs[i].raw.lazy()) << i;
                // Both curves; the short list of warnings is built.
                ASSERT_EQ(lazy.db.runs[i].kept.size(), 2u) << i;
                EXPECT_EQ(lazy.db.runs[i].kept[1].key, "curve_before_rpm_filter");
                EXPECT_TRUE(lazy.db.runs[i].summary().contains("warnings"));
                EXPECT_FALSE(lazy.db.runs[i].summary().contains("curve"));
            }
        }
        // What the runs hold is what the whole parse holds.
        ASSERT_EQ(lazy.db.runs.size(), whole.db.runs.size());
        for (std::size_t i = 0; i < lazy.db.runs.size(); ++i) {
            EXPECT_EQ(runToJson(lazy.db.runs[i]), runToJson(whole.db.runs[i])) << i;
            lazy.db.runs[i].drop();
        }

        const std::pair<const char*, std::function<void(DbStore&)>> steps[] = {
            {"stored unchanged", [](DbStore& st) { ASSERT_TRUE(store(st)); }},
            {"a run saved",
             [](DbStore& st) {
                 Samples raw;
                 for (int k = 0; k < 5; ++k) raw.push_back(sampleAt(k));
                 ASSERT_TRUE(save(st, Json{{"id", 1}, {"mass", 1500}}, std::move(raw),
                                  Json{{"peak_hp", 99.5}, {"curve", curveOf(3, 4)}}, "BASE", false, kNow));
             }},
            {"two runs deleted",
             [](DbStore& st) {
                 RunRemoval removed = withoutRuns(st.db, IdSet{99, 97});
                 ASSERT_EQ(removed.removed(), 2u);
                 ASSERT_TRUE(persistArchive(st, {}));
             }},
            {"a run renamed and assigned",
             [](DbStore& st) {
                 vt::Run* r = find(st.db.runs, 98);
                 ASSERT_NE(r, nullptr);
                 r->fields["profile"]["custom_run_name"] = "Po zmianach";
                 r->fields["vehicle_id"] = 1;
                 ASSERT_TRUE(store(st));
             }},
            {"a run opened (samples and curve built) and stored",
             [](DbStore& st) {
                 vt::Run* r = find(st.db.runs, 96);
                 ASSERT_NE(r, nullptr);
                 EXPECT_EQ(r->raw.size(), 9u);
                 EXPECT_EQ(get(r->result(), "curve").size(), 12u);
                 ASSERT_TRUE(store(st));
             }},
            {"samples changed in place",
             [](DbStore& st) {
                 vt::Run* r = find(st.db.runs, 95);
                 ASSERT_NE(r, nullptr);
                 r->raw[0].setV(3.25);
                 ASSERT_TRUE(store(st));
             }},
        };
        for (const auto& [what, change] : steps) {
            change(lazy);
            change(whole);
            same(lazy, whole, what);
        }
        // Restoring the deleted runs from a copy made before (a copy holds
        // complete runs only).
        Database complete = base;
        complete.runs.resize(6);
        auto copy = decodeArchive(textOf(complete));
        ASSERT_TRUE(copy);
        for (DbStore* st : {&lazy, &whole}) {
            Database c = *copy;
            auto m = mergeArchive(st->db, c);
            ASSERT_TRUE(m) << m.error().message;
            EXPECT_EQ(m->added, 2u);
            applyMerge(st->db, std::move(c), *m);
            ASSERT_TRUE(persistArchive(*st, {}));
        }
        same(lazy, whole, "two runs restored");
        // And a fresh load of what was written reads the same again.
        DbStore again;
        ASSERT_TRUE(loadDatabase(again, lazyPath()));
        EXPECT_EQ(textOf(again.db), textOf(whole.db));
    }
}

TEST_F(LazyRuns, AFileInTheWritersFormIsStoredAsItWas) {
    // Big enough for the runs to be read on several threads, in batches.
    const std::string text = textOf(shapes(120, 800));
    ASSERT_GT(text.size(), std::size_t{8} << 20);
    DbStore lazy, whole;
    loadBoth(text, lazy, whole);
    std::size_t kept = 0;
    for (const vt::Run& r : lazy.db.runs) kept += r.raw.lazy();
    // The plain runs; the one with a Polish text among its samples' keys is
    // built, as any text the writer might escape.
    EXPECT_EQ(kept, 120u);
    ASSERT_TRUE(store(lazy));
    EXPECT_TRUE(test::readFile(fsPath(lazyPath())) == text);
    // The spans now point into the new file and still read.
    EXPECT_EQ(runToJson(lazy.db.runs[5]), runToJson(whole.db.runs[5]));

    // A fault far into the file, where the runs are found piece by piece,
    // is named with its position; so is one that breaks the brackets.
    std::size_t at = text.find("\"v\":", text.size() * 3 / 5) + 4;
    std::string bad = text;
    bad[at] = ';';
    std::string unbalanced = text;
    unbalanced.erase(text.find("},{\"alt\"", text.size() / 2), 1);
    for (const std::string* t : {&bad, &unbalanced}) {
        test::writeFile(fsPath(lazyPath()), *t);
        DbStore st;
        auto l = loadDatabase(st, lazyPath());
        ASSERT_FALSE(l);
        EXPECT_FALSE(st.loaded);
        std::string where = t == &bad ? "bajt " + std::to_string(at) + ")" : std::string("nieprawidłowy JSON (bajt ");
        EXPECT_NE(l.error().message.find(where), std::string::npos) << l.error().message;
    }
}

TEST_F(LazyRuns, AFaultInsideSamplesIsFoundAtStartWithItsPosition) {
    std::string text = textOf(shapes(3, 5));
    const char* faults[] = {"\"v\":12.05,", "\"t\":345600,"};
    for (const char* f : faults) {
        std::string bad = edit(text, f, std::string(f).substr(0, std::string(f).size() - 1) + ";");
        DbStore st;
        fs::create_directories(fsPath(lazyPath()).parent_path());
        test::writeFile(fsPath(lazyPath()), bad);
        auto l = loadDatabase(st, lazyPath());
        ASSERT_FALSE(l) << f;
        auto whole = parseDatabase(bad, 1);
        ASSERT_FALSE(whole);
        EXPECT_EQ(l.error().message, "Plik bazy " + lazyPath() + ": " + whole.error().message) << f;
        EXPECT_NE(l.error().message.find("bajt " + std::to_string(bad.find(';'))), std::string::npos)
            << l.error().message;
    }
}

TEST(DatabaseCheck, ANumberIsJudgedAsTheBuildingReaderJudgesIt) {
    // The check alone reads simple numbers from their characters: every
    // text must still pass or fail, with the same words, as a full read.
    const std::string numbers[] = {"0",    "-0",   "12",    "-12.5",  "0.000001", "1.5e3", "1E-400", "1e999",
                             "-1e999", "01", "-",     "1.",     ".5",       "1e",    "1.e5",   "2.5x",
                             "-01.5", "00",  "1.5.2", "123456789012345678901234567890",
                             std::string(400, '9'), "0." + std::string(400, '0') + "1"};
    for (const std::string& n : numbers) {
        std::string text = std::string(R"({"vehicles":[],"runs":[{"id":1,"raw":[{"t":)") + n + R"(}]}],"next":2})";
        auto checked = checkDatabase(text, 1);
        auto parsed = parseDatabase(text, 1);
        ASSERT_EQ(static_cast<bool>(checked), static_cast<bool>(parsed)) << n;
        if (!parsed) {
            EXPECT_EQ(checked.error().message, parsed.error().message) << n;
        }
    }
}

TEST_F(LazyRuns, AFileChangedUnderTheProgramIsNeverReadNorWrittenFrom) {
    const std::string text = textOf(shapes(4, 6));
    struct Change {
        const char* what;
        std::function<void(const fs::path&)> apply;
    };
    const Change changes[] = {
        {"replaced by a smaller file", [](const fs::path& p) { test::writeFile(p, R"({"vehicles":[],"runs":[],"next":5})"); }},
        {"rewritten in place, same size, later time",
         [&](const fs::path& p) {
             std::string other = text;
             other[other.find("\"v\":12.1") + 5] = '9';
             auto t = fs::last_write_time(p);
             test::writeFile(p, other);
             fs::last_write_time(p, t + 2s);
         }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        (void)takeLazyReadFailure();
        fs::create_directories(fsPath(lazyPath()).parent_path());
        test::writeFile(fsPath(lazyPath()), text);
        DbStore st;
        ASSERT_TRUE(loadDatabase(st, lazyPath()));
        EXPECT_FALSE(sourceStale(st));
        c.apply(fsPath(lazyPath()));
        std::string theirs = test::readFile(fsPath(lazyPath()));
        // Opening a run: nothing is read, the refusal is told.
        vt::Run copy = st.db.runs[1];
        EXPECT_TRUE(copy.raw.empty());
        EXPECT_FALSE(get(copy.result(), "curve").is_array());
        auto told = takeLazyReadFailure();
        ASSERT_TRUE(told);
        EXPECT_EQ(told->message, kStaleDatabaseText);
        EXPECT_TRUE(sourceStale(st));
        // A store refuses and leaves the other program's file alone.
        auto s = store(st);
        ASSERT_FALSE(s);
        EXPECT_EQ(s.error().message, kStaleDatabaseText);
        EXPECT_EQ(test::readFile(fsPath(lazyPath())), theirs);
        EXPECT_FALSE(exists(lazyPath() + ".tmp"));
        // Loaded again, the database is the file as it is now.
        ASSERT_TRUE(loadDatabase(st, lazyPath()));
        EXPECT_FALSE(sourceStale(st));
        EXPECT_EQ(textOf(st.db), textOf(parseDatabase(theirs, 1)->db));
    }
}

}  // namespace
}  // namespace vt
