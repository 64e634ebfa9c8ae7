/*
 * Checks database copies on a small in-memory database: reading one back, writing one to disk,
 * merging it into a live database, taking runs out and putting them back, and deciding when a
 * daily copy is due. Cards and runs share one id counter, and the decoding, writing and merging
 * tests all rest on that. Merging takes two steps, a plan from mergeArchive and the change by
 * applyMerge, whose result undoMerge needs to go back. Databases are compared as text from dbText,
 * so order and counter matter as well as contents.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "platform/files.h"
#include "store/archive_copy.h"
#include "support/archive_fixture.h"
#include "support/testutil.h"

namespace vt {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::archiveCard;
using test::archiveRun;
using test::dbText;

const WallTime kNow = WallTime{} + 1709834709s;  // 2024-03-07 18:05:09 UTC

// Cards 1 and 2, runs 3 (card 1), 4 (card 2), 5 (no card); next 6.
Database sample() {
    // Runs stand with the highest id first, cards with the lowest first. The ids 1 to 5 are used
    // once across both lists and next is above them all, which a copy must satisfy to be accepted.
    Database db;
    db.vehicles = {archiveCard(1, "Golf"), archiveCard(2, "Octavia")};
    db.runs = {archiveRun(5, 0, "2024-03-07 10:00:00", "MOD", "Bez karty"),
               archiveRun(4, 2, "2024-03-06 10:00:00", "BASE", "Octavia"),
               archiveRun(3, 1, "2024-03-05 10:00:00", "BASE", "Golf")};
    db.next = 6;
    return db;
}

// Ids come in stored order, unsorted, so comparing the result also checks the order of the runs.
std::vector<std::int64_t> runIds(const Database& db) {
    std::vector<std::int64_t> ids;
    for (const Run& r : db.runs) ids.push_back(recordId(r));
    return ids;
}

std::vector<std::int64_t> cardIds(const Database& db) {
    std::vector<std::int64_t> ids;
    for (const Json& v : db.vehicles) ids.push_back(recordId(v));
    return ids;
}

TEST(DecodeArchive, RefusesWhatCannotBeRestored) {
    const std::string good = R"({"vehicles":[{"id":1,"name":"A"}],"runs":[{"id":2,"profile":{},"result":{}}],"next":3})";
    struct Case {
        const char* what;
        std::string text;
        const char* error;  // nullptr: accepted
    };
    // Both lists and a positive next must be there, or the copy as a whole is invalid. Each id
    // must be a whole number from 1 to next - 1, and a card and a run may not share one: with next
    // 5, both 5 and 2.5 fail, while an id written as 2.0 counts as 2. A run also needs profile and
    // result, and an empty list does not pass for a result.
    const Case cases[] = {
        {"a good copy", good, nullptr},
        {"ids as doubles", R"({"vehicles":[{"id":1.0}],"runs":[{"id":2.0,"profile":{},"result":{}}],"next":3.0})", nullptr},
        {"runs null", R"({"vehicles":[],"runs":null,"next":3})", "Nieprawidłowa kopia bazy"},
        {"runs missing", R"({"vehicles":[],"next":3})", "Nieprawidłowa kopia bazy"},
        {"vehicles missing", R"({"runs":[],"next":3})", "Nieprawidłowa kopia bazy"},
        {"next missing", R"({"vehicles":[],"runs":[]})", "Nieprawidłowa kopia bazy"},
        {"next zero", R"({"vehicles":[],"runs":[],"next":0})", "Nieprawidłowa kopia bazy"},
        {"id equal to next", R"({"vehicles":[],"runs":[{"id":5,"profile":{},"result":{}}],"next":5})",
         "Nieprawidłowy identyfikator w kopii"},
        {"id 2.5", R"({"vehicles":[],"runs":[{"id":2.5,"profile":{},"result":{}}],"next":5})",
         "Nieprawidłowy identyfikator w kopii"},
        {"id 0", R"({"vehicles":[{"id":0}],"runs":[],"next":5})", "Nieprawidłowy identyfikator w kopii"},
        {"id negative", R"({"vehicles":[{"id":-1}],"runs":[],"next":5})", "Nieprawidłowy identyfikator w kopii"},
        {"id as text", R"({"vehicles":[{"id":"2"}],"runs":[],"next":5})", "Nieprawidłowy identyfikator w kopii"},
        {"no id", R"({"vehicles":[{"name":"A"}],"runs":[],"next":5})", "Nieprawidłowy identyfikator w kopii"},
        {"a null card", R"({"vehicles":[null],"runs":[],"next":5})", "Nieprawidłowy identyfikator w kopii"},
        {"a run with a card's id", R"({"vehicles":[{"id":2}],"runs":[{"id":2,"profile":{},"result":{}}],"next":5})",
         "Nieprawidłowy identyfikator w kopii"},
        {"a run without result", R"({"vehicles":[],"runs":[{"id":2,"profile":{}}],"next":5})", "Niepełny pomiar w kopii"},
        {"a result that is no record", R"({"vehicles":[],"runs":[{"id":2,"profile":{},"result":[]}],"next":5})",
         "Niepełny pomiar w kopii"},
        {"a run without profile", R"({"vehicles":[],"runs":[{"id":2,"result":{}}],"next":5})", "Niepełny pomiar w kopii"},
    };
    for (const Case& c : cases) {
        auto db = decodeArchive(c.text);
        if (!c.error) {
            EXPECT_TRUE(db) << c.what << ": " << db.error().message;
        } else {
            ASSERT_FALSE(db) << c.what;
            EXPECT_EQ(db.error().message, c.error) << c.what;
        }
    }
    // Cut anywhere, a copy never reads as a smaller good one.
    for (std::size_t n = 0; n < good.size(); ++n) EXPECT_FALSE(decodeArchive(good.substr(0, n))) << n;
}

TEST(ArchiveBackup, WritesACheckedCopyNamedByTheLocalTime) {
    test::TempDir dir;
    // Neither folder level exists yet and both names have Polish letters, so the writer must
    // create the whole path and handle UTF-8.
    std::string folder = utf8(dir.path() / "Kopie pomiarów" / "głęboko");
    Database db = sample();
    auto path = archiveBackup(folder, db, kNow);
    ASSERT_TRUE(path) << path.error().message;
    // The expected stamp comes from localTime too, so the test holds in whatever time zone it
    // runs. The digits after the stamp are left open in the pattern, as the time alone cannot tell
    // two copies of one second apart.
    CivilTime lt = localTime(kNow);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d_%02d-%02d-%02d", lt.year, lt.month, lt.day, lt.hour, lt.minute,
                  lt.second);
    std::string name = utf8(fsPath(*path).filename());
    EXPECT_TRUE(std::regex_match(name, std::regex(std::string("Pomiary-") + stamp + "-[0-9]+\\.json"))) << name;
    EXPECT_EQ(fs::path(fsPath(*path)).parent_path(), fsPath(folder));
    // The copy is the database as its file holds it, and reads back whole.
    std::string bytes = test::readFile(fsPath(*path));
    EXPECT_EQ(bytes, dbText(db));
    auto back = decodeArchive(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(dbText(*back), dbText(db));
#ifndef _WIN32
    EXPECT_EQ(fs::status(fsPath(folder)).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(fsPath(*path)).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
#endif
    // Two copies in one second get two names.
    auto second = archiveBackup(folder, db, kNow);
    ASSERT_TRUE(second);
    EXPECT_NE(*second, *path);
}

TEST(ArchiveBackup, NothingIsWrittenForADatabaseThatCouldNotBeRestored) {
    test::TempDir dir;
    std::string folder = utf8(dir.path() / "kopie");
    struct Case {
        const char* what;
        void (*spoil)(Database&);
        const char* error;
    };
    // In turn, run 5 meets a counter of 5, run 5 takes the id of card 1, run 4 loses its result,
    // and run 4 gets a number JSON cannot express. For the last one only the failure is checked,
    // not its message.
    const Case cases[] = {
        {"an id at the counter", [](Database& db) { db.next = 5; }, "Nieprawidłowy identyfikator w kopii"},
        {"a duplicate id", [](Database& db) { db.runs[0].fields["id"] = 1; }, "Nieprawidłowy identyfikator w kopii"},
        {"an incomplete run", [](Database& db) { db.runs[1].fields.erase("result"); }, "Niepełny pomiar w kopii"},
        {"a NaN", [](Database& db) { db.runs[1].fields["result"]["peak_hp"] = std::nan(""); }, nullptr},
    };
    for (const Case& c : cases) {
        Database db = sample();
        c.spoil(db);
        auto path = archiveBackup(folder, db, kNow);
        ASSERT_FALSE(path) << c.what;
        if (c.error) {
            EXPECT_EQ(path.error().message, c.error) << c.what;
        }
        // The folder may have been created, as long as it holds nothing. exists comes first
        // because is_empty throws for a missing path.
        EXPECT_FALSE(fs::exists(fsPath(folder)) && !fs::is_empty(fsPath(folder))) << c.what;
    }
}

TEST(ArchiveBackup, AFolderThatCannotBeMadeFailsWithoutAFile) {
    test::TempDir dir;
    // A file where the copies folder should be.
    test::writeFile(dir.path() / "Kopie pomiarów", "x");
    auto path = archiveBackup(utf8(dir.path() / "Kopie pomiarów"), sample(), kNow);
    EXPECT_FALSE(path);
    // The file in the way must keep its contents and not give way to a folder.
    EXPECT_EQ(test::readFile(dir.path() / "Kopie pomiarów"), "x");
}

TEST(ArchiveDir, BesideTheProgramFile) {
    const fs::path folder = fs::temp_directory_path() / "vt";  // absolute on every system
    auto d = archiveDirFor(utf8(folder / "velTRACK.exe"));
    ASSERT_TRUE(d);
    EXPECT_EQ(fsPath(*d), folder / fsPath("Kopie pomiarów"));
    EXPECT_FALSE(archiveDirFor("."));
    EXPECT_FALSE(archiveDirFor(""));
    EXPECT_TRUE(archiveDir()) << "the test program knows where it is";
}

TEST(MergeArchive, ASameCopyAddsNothingAndChangesNothing) {
    Database db = sample();
    std::string before = dbText(db);
    // Each run of the copy is already stored under the same id, so the plan stays empty.
    auto m = mergeArchive(db, sample());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->added, 0u);
    EXPECT_TRUE(m->runs.empty());
    EXPECT_TRUE(m->vehicles.empty());
    EXPECT_EQ(dbText(db), before);
}

TEST(MergeArchive, RestoresDeletedRunsInIdOrderWithTheirCards) {
    Database copy = sample();
    copy.next = 9;  // the copy was made by a database that counted further
    Database db;
    db.vehicles = {archiveCard(1, "Golf")};  // card 2 is gone with its runs
    db.runs = {archiveRun(7, 1, "2024-03-08 10:00:00", "MOD", "Golf")};
    db.next = 8;
    // The plan takes runs 3, 4 and 5, all missing here, and the higher of the two counters, 9 over
    // 8. Run 4 brings card 2 along; run 5 has no card and run 3 finds card 1 in place.
    auto m = mergeArchive(db, copy);
    ASSERT_TRUE(m) << m.error().message;
    EXPECT_EQ(m->added, 3u);
    EXPECT_EQ(m->next, 9);
    std::string before = dbText(db);
    // applyMerge takes over the copy and hands back what undoMerge needs. The restored runs go in
    // by falling id behind run 7. Undoing must also return the counter from 9 to 8, or the text
    // comparison would fail.
    MergeUndo u = applyMerge(db, std::move(copy), *m);
    EXPECT_EQ(runIds(db), (std::vector<std::int64_t>{7, 5, 4, 3}));
    EXPECT_EQ(cardIds(db), (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(db.next, 9);
    undoMerge(db, std::move(u));
    EXPECT_EQ(dbText(db), before);
}

TEST(MergeArchive, CardsOnlyForRunsThatNeedThemAndStoredOnesWin) {
    Database copy = sample();
    copy.vehicles.push_back(archiveCard(6, "Nieużywana"));
    // The name differs from the stored card's, so the check below can tell which of the two
    // survived.
    copy.vehicles[0]["name"] = "Golf z kopii";
    copy.next = 7;
    Database db;
    db.vehicles = {archiveCard(1, "Golf")};
    db.runs = {archiveRun(3, 1, "2024-03-05 10:00:00", "BASE", "Golf")};
    db.next = 6;
    auto m = mergeArchive(db, copy);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->added, 2u);  // runs 5 and 4
    applyMerge(db, std::move(copy), *m);
    EXPECT_EQ(cardIds(db), (std::vector<std::int64_t>{1, 2}));  // card 6 serves no run
    EXPECT_EQ(str(db.vehicles[0], "name"), "Golf");
    EXPECT_EQ(db.next, 7);
}

// An id that is a card in one database and a run in the other cannot come from the same counter,
// so no plan is made. In the first block the copy's run 2 meets card 2. In the second, run 7 is
// free, but the card it needs, 5, is a run here.
TEST(MergeArchive, ConflictsOfACopyFromAnotherDatabaseRefuseEverything) {
    {
        Database db = sample();
        Database copy;
        copy.runs = {archiveRun(2, 0, "2024-01-01 00:00:00", "MOD", "Obcy")};  // 2 is a card here
        copy.next = 3;
        auto m = mergeArchive(db, copy);
        ASSERT_FALSE(m);
        EXPECT_EQ(m.error().message, "Konflikt ID 2 — kopia z innej bazy?");
    }
    {
        Database db = sample();
        Database copy;
        copy.vehicles = {archiveCard(5, "Obcy")};  // 5 is a run here
        copy.runs = {archiveRun(7, 5, "2024-01-01 00:00:00", "MOD", "Obcy")};
        copy.next = 8;
        auto m = mergeArchive(db, copy);
        ASSERT_FALSE(m);
        EXPECT_EQ(m.error().message, "Konflikt pojazdu ID 5");
    }
}

TEST(WithoutRuns, TakesOutAndPutsBackExactly) {
    Database db = sample();
    std::string before = dbText(db);
    // Id 99 matches no run and is ignored, so two are counted. Runs 5 and 3 stood on either side
    // of run 4, so putBack has to return each to its old place and not just append them. The
    // counter stays at 6, so the ids taken out are not handed out again.
    RunRemoval r = withoutRuns(db, IdSet{5, 3, 99});
    EXPECT_EQ(r.removed(), 2u);
    EXPECT_EQ(runIds(db), (std::vector<std::int64_t>{4}));
    EXPECT_EQ(cardIds(db), (std::vector<std::int64_t>{1, 2}));  // cards stay
    EXPECT_EQ(db.next, 6);
    putBack(db, std::move(r));
    EXPECT_EQ(dbText(db), before);
    EXPECT_EQ(withoutRuns(db, {}).removed(), 0u);
}

TEST(PersistArchive, AFailedWriteUndoesTheChange) {
    test::TempDir dir;
    DbStore st;
    ASSERT_TRUE(loadDatabase(st, utf8(dir.path() / kDatabaseFile)));
    st.db = sample();
    ASSERT_TRUE(store(st));
    std::string file = test::readFile(dir.path() / kDatabaseFile), before = dbText(st.db);
    // A folder where the temporary file must go: the write fails on every system.
    fs::create_directory(dir.path() / "database.json.tmp");
    RunRemoval r = withoutRuns(st.db, IdSet{4});
    // The run is already gone from memory when this is called; persistArchive tries to save and
    // calls the undo function when that fails. The lambda moves r out, so it can serve only once.
    // Memory and file must both end as they were.
    Status s = persistArchive(st, [&](Database& db) { putBack(db, std::move(r)); });
    EXPECT_FALSE(s);
    EXPECT_EQ(dbText(st.db), before);
    EXPECT_EQ(test::readFile(dir.path() / kDatabaseFile), file);
}

TEST(BackupDue, EveryConditionMatters) {
    const WallTime now = kNow;
    const Json on = {{"daily_backup", true}, {"backup_day", "2024-03-06"}};
    struct Case {
        const char* what;
        bool busy;
        Json settings;
        std::size_t runs;
        std::string lastDay;
        WallTime retry;
        bool due;
    };
    // The first row is due and the others vary one condition from there. A copy made today blocks
    // from either place, the lastDay argument or the saved backup_day, but a backup_day that is
    // not text counts as no copy. daily_backup must be a real true, not the word. The retry time
    // is inclusive: one second ahead still waits, exactly now is due.
    const Case cases[] = {
        {"due", false, on, 3, "", WallTime{}, true},
        {"measuring", true, on, 3, "", WallTime{}, false},
        {"no runs", false, on, 0, "", WallTime{}, false},
        {"switched off", false, Json{{"backup_day", "2024-03-06"}}, 3, "", WallTime{}, false},
        {"not a bool", false, Json{{"daily_backup", "true"}}, 3, "", WallTime{}, false},
        {"copied today by this run", false, on, 3, "2024-03-07", WallTime{}, false},
        {"copied today before a restart", false, Json{{"daily_backup", true}, {"backup_day", "2024-03-07"}}, 3, "",
         WallTime{}, false},
        {"a day that is no text", false, Json{{"daily_backup", true}, {"backup_day", 20240307}}, 3, "", WallTime{}, true},
        {"waiting to retry", false, on, 3, "", now + 1s, false},
        {"retry time reached", false, on, 3, "", now, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(backupDue(now, "2024-03-07", c.busy, c.settings, c.runs, c.lastDay, c.retry), c.due) << c.what;
}

}  // namespace
}  // namespace vt
