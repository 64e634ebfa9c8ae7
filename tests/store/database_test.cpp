/*
 * Runs the measurement store against a temporary folder: load, save a run, write the file, read it
 * back and compare. Most tests load first, then save, then look at three things that must agree:
 * the runs in memory, the id counter and the bytes on disk. The failure tests check that a refused
 * save leaves those three as they were, with no .tmp file beside the database. Further tests cover
 * takeId and find on their own, and one large database whose file must match the text of the
 * one-thread writer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "model/json_io.h"
#include "platform/files.h"
#include "store/database.h"
#include "store/db_format.h"
#include "support/testutil.h"

namespace vt {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// 2024-03-07 18:05:09 UTC
const WallTime kNow = WallTime{} + 1709834709s;

// Times step by 0.04 and speeds by 0.1 from 10, so sample 1 has t 0.04 and v 10.1. The first test
// compares the file byte for byte with these numbers, so changing a step here breaks its expected
// text.
Samples someSamples(int n, const char* source = "UBX") {
    Samples raw;
    for (int i = 0; i < n; ++i) {
        Sample s;
        s.setT(i * 0.04);
        s.setV(10 + i * 0.1);
        s.setValid(true);
        s.setSource(source);
        raw.push_back(s);
    }
    return raw;
}

// SetUp loads from a folder with no database yet, and that must succeed: a missing file counts as
// an empty store, not as an error. The load also ties st to path(), which later saves write to.
// Members are destroyed in reverse order, so st goes before the folder it writes into.
class DatabaseTest : public ::testing::Test {
protected:
    test::TempDir dir;
    DbStore st;
    std::string path() const { return utf8(dir.path() / kDatabaseFile); }
    void SetUp() override { ASSERT_TRUE(loadDatabase(st, path())); }
    std::string fileText() const { return test::readFile(dir.path() / kDatabaseFile); }
};

TEST_F(DatabaseTest, FirstRunOnAnEmptyDatabase) {
    Json profile = {{"mass", 1450}};
    auto id = save(st, profile, someSamples(2), Json{{"peak_hp", 100}}, "BASE", false, kNow);
    ASSERT_TRUE(id) << id.error().message;
    EXPECT_EQ(*id, 1);
    EXPECT_EQ(st.db.next, 2);
    // The whole file is compared, so this pins the key order inside a run, the UTC text made from
    // kNow, the null vehicle_id for a profile without an id, and the short number forms such as 10
    // and 0.04.
    EXPECT_EQ(fileText(),
              R"({"vehicles":[],"runs":[{"created":"2024-03-07 18:05:09","demo":false,"id":1,"label":"BASE",)"
              R"("profile":{"mass":1450},"raw":[{"source":"UBX","t":0,"v":10,"valid":true},)"
              R"({"source":"UBX","t":0.04,"v":10.1,"valid":true}],"result":{"peak_hp":100},"vehicle_id":null}],"next":2})");
    // The new text goes to a file with .tmp added to the name, which is then renamed over the
    // database. After a good save the temporary name must be gone.
    EXPECT_FALSE(exists(path() + ".tmp"));
    // The next id goes to whatever comes next, a vehicle card included.
    EXPECT_EQ(st.db.next, 2);
}

TEST_F(DatabaseTest, RunsAreNewestFirstAndVehicleIdComesFromTheProfile) {
    ASSERT_TRUE(save(st, Json{{"id", 7}}, {}, Json::object(), "BASE", false, kNow));
    ASSERT_TRUE(save(st, Json{{"id", 7.0}}, {}, Json::object(), "MOD", false, kNow));
    ASSERT_EQ(st.db.runs.size(), 2u);
    // A new run goes to the front of the list, so index 0 is the run saved last, here the one
    // labelled MOD.
    EXPECT_EQ(st.db.runs[0].label(), "MOD");
    EXPECT_EQ(st.db.runs[0].fields["vehicle_id"], Json(7.0));
    EXPECT_EQ(st.db.runs[1].fields["vehicle_id"], Json(7));
    // Same second, same text: only the order tells them apart.
    EXPECT_EQ(st.db.runs[0].fields["created"], st.db.runs[1].fields["created"]);
}

TEST_F(DatabaseTest, DemoFlagFromCallerOrFromADemoSample) {
    Samples raw = someSamples(3);
    // One marked sample among three is enough: the caller passes false below and the run still
    // ends up flagged as demo.
    raw[1].setSource("DEMO");
    ASSERT_TRUE(save(st, Json::object(), raw, Json::object(), "BASE", false, kNow));
    EXPECT_TRUE(st.db.runs[0].demo());
    ASSERT_TRUE(save(st, Json::object(), someSamples(1), Json::object(), "BASE", true, kNow));
    EXPECT_TRUE(st.db.runs[0].demo());
    ASSERT_TRUE(save(st, Json::object(), someSamples(1, "NMEA"), Json::object(), "BASE", false, kNow));
    EXPECT_FALSE(st.db.runs[0].demo());
}

TEST_F(DatabaseTest, FailedStoreInsideSaveUndoesEverything) {
    ASSERT_TRUE(save(st, Json::object(), someSamples(1), Json::object(), "BASE", false, kNow));
    std::string before = fileText();
    Samples raw = someSamples(4);
    // NaN has no JSON form, so the store inside save fails after the run was prepared. The samples
    // are passed with std::move, yet the check on raw.size() below needs save to put them back
    // when it fails.
    auto bad = save(st, Json{{"mass", std::nan("")}}, std::move(raw), Json::object(), "MOD", false, kNow);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message, "json: unsupported value: NaN");
    EXPECT_EQ(st.db.runs.size(), 1u);
    // The counter is rolled back too. It stood at 2 after the first save, so the retry at the end
    // gets id 2 and the failed attempt leaves no gap.
    EXPECT_EQ(st.db.next, 2);
    EXPECT_EQ(raw.size(), 4u);  // handed back, not lost with the failed run
    EXPECT_EQ(fileText(), before);
    EXPECT_FALSE(exists(path() + ".tmp"));
    // The same id is handed out again.
    auto id = save(st, Json::object(), raw, Json::object(), "MOD", false, kNow);
    ASSERT_TRUE(id);
    EXPECT_EQ(*id, 2);
}

TEST_F(DatabaseTest, FailedRenameLeavesFileAndNoTemporary) {
    ASSERT_TRUE(save(st, Json::object(), someSamples(1), Json::object(), "BASE", false, kNow));
    // A folder where the database should be: the rename over it must fail.
    DbStore other;
    std::string blocked = utf8(dir.path() / "blocked.json");
    // The inner folder keeps blocked.json from being an empty directory, and it also shows
    // afterwards that the failed rename removed nothing.
    fs::create_directories(dir.path() / "blocked.json" / "inside");
    // Loading a missing file gives this store a successful load; only then is its path pointed at
    // the folder. Loading the folder directly would fail, and the test would never reach the
    // rename.
    ASSERT_TRUE(loadDatabase(other, utf8(dir.path() / "missing.json")));
    other.path = blocked;
    other.db = st.db;
    EXPECT_FALSE(store(other));
    EXPECT_FALSE(exists(blocked + ".tmp"));
    EXPECT_TRUE(fs::is_directory(dir.path() / "blocked.json" / "inside"));
}

TEST_F(DatabaseTest, StoreWithoutFolderFailsAndKeepsMemory) {
    // The path changes after SetUp has loaded, so the failure comes from writing and not from
    // loading. The run must leave the list again and the counter must stay at its first value, 1.
    st.path = utf8(dir.path() / "no-such-folder" / kDatabaseFile);
    auto r = save(st, Json::object(), someSamples(1), Json::object(), "BASE", false, kNow);
    EXPECT_FALSE(r);
    EXPECT_TRUE(st.db.runs.empty());
    EXPECT_EQ(st.db.next, 1);
}

TEST_F(DatabaseTest, LoadKeepsEverythingAndStoresItBackUnchanged) {
    // The text is already in the writer's own form: compact, with record keys in byte order. Only
    // then can the final comparison be byte for byte. The keys x_custom, old_key and gnss_extra
    // sit at three levels (card, run, sample) and must survive at each of them.
    std::string text =
        R"({"vehicles":[{"favorite":true,"id":1,"name":"Caddy","x_custom":[1,2]}],"runs":[{"created":"2024-03-07 18:05:09",)"
        R"("demo":false,"id":2,"label":"SERIA","old_key":{"a":1},"profile":{"mass":1500},)"
        R"("raw":[{"alt":100.5,"gnss_extra":7,"source":"UBX","t":1,"v":2.5,"valid":true}],"result":{"peak_hp":90},)"
        R"("vehicle_id":1}],"next":3})";
    test::writeFile(dir.path() / kDatabaseFile, text);
    DbStore fresh;
    std::string bytes;
    // The optional third argument receives the file's bytes exactly as read. The result also
    // carries a flag apart from success, and it is true here, where a file was found.
    auto loaded = loadDatabase(fresh, path(), &bytes);
    ASSERT_TRUE(loaded) << loaded.error().message;
    EXPECT_TRUE(*loaded);
    EXPECT_EQ(bytes, text);
    EXPECT_EQ(fresh.db.next, 3);
    ASSERT_TRUE(store(fresh));
    EXPECT_EQ(fileText(), text);
}

TEST_F(DatabaseTest, UnreadableDatabaseIsNeverOverwritten) {
    // The text stops in the middle of a run, as a half-written file would.
    std::string broken = R"({"vehicles":[],"runs":[{"id":1,)";
    test::writeFile(dir.path() / kDatabaseFile, broken);
    DbStore fresh;
    auto loaded = loadDatabase(fresh, path());
    ASSERT_FALSE(loaded);
    EXPECT_NE(loaded.error().message.find("nieprawidłowy JSON"), std::string::npos) << loaded.error().message;
    // After a failed load the store refuses to write. Otherwise this save would replace the user's
    // damaged but perhaps recoverable file with a nearly empty one.
    EXPECT_FALSE(save(fresh, Json::object(), {}, Json::object(), "BASE", false, kNow));
    EXPECT_FALSE(store(fresh));
    EXPECT_EQ(fileText(), broken);
}

TEST_F(DatabaseTest, ReadErrorOtherThanMissingStopsTheLoad) {
    // A folder stands where the file should be, so the path exists but cannot be read. Treating
    // that as a first run would start an empty database over something that is there.
    fs::create_directories(dir.path() / "dbdir" / kDatabaseFile);
    DbStore fresh;
    EXPECT_FALSE(loadDatabase(fresh, utf8(dir.path() / "dbdir" / kDatabaseFile)));
}

// Whatever counter the file carries, the next id is above every id already
// taken by a run or a vehicle, and a counter that cannot grow is refused
// before anything is written.
TEST_F(DatabaseTest, LoadedCounterNeverHandsOutATakenIdOrWraps) {
    // Counter and ids are kept as text because they are pasted into the JSON as they stand. That
    // allows literals such as 12.9 or 1e300, which an integer field could not hold.
    struct Case {
        const char* name;
        std::string next;
        std::string runId, vehicleId;
        std::int64_t expectNext;  // after the load; 0: a save must be refused
    };
    const std::string max64 = "9223372036854775807";
    // The expected value is the larger of the stored counter and the highest id plus one. Counter
    // 2 with ids 5 and 1 gives 6; counter 40 with ids 3 and 2 stays 40. A fractional id counts by
    // its whole part, so 12.9 gives 13. From 9007199254740992, which is 2 to the power 53, doubles
    // no longer hold every whole number, so the counter stops there.
    const Case cases[] = {
        {"counter below a run id", "2", "5", "1", 6},
        {"counter equal to a vehicle id", "9", "3", "9", 10},
        {"counter zero", "0", "4", "2", 5},
        {"counter negative", "-7", "1", "2", 3},
        {"counter ahead of everything", "40", "3", "2", 40},
        {"run id as a fraction", "1", "12.9", "2", 13},
        {"run id beyond the exact doubles", "3", "1e300", "2", 0},
        {"counter at the largest 64-bit integer", max64, "3", "2", 0},
        {"counter just past the last exact id", "9007199254740992", "3", "2", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = R"({"vehicles":[{"id":)" + c.vehicleId + R"(,"name":"A"}],"runs":[{"id":)" + c.runId +
                           R"(,"label":"BASE","profile":{},"raw":[],"result":{}}],"next":)" + c.next + "}";
        test::writeFile(dir.path() / kDatabaseFile, text);
        DbStore fresh;
        // The load succeeds even in the cases marked 0: an exhausted counter still lets the user
        // read the data, and the refusal comes at the save.
        ASSERT_TRUE(loadDatabase(fresh, path()));
        auto id = save(fresh, Json::object(), someSamples(1), Json::object(), "MOD", false, kNow);
        if (c.expectNext == 0) {
            ASSERT_FALSE(id);
            EXPECT_EQ(id.error().message, "Licznik identyfikatorów bazy pomiarów jest wyczerpany — nic nie zapisano");
            EXPECT_EQ(fresh.db.runs.size(), 1u);
            EXPECT_EQ(fileText(), text);
            continue;
        }
        ASSERT_TRUE(id) << id.error().message;
        EXPECT_EQ(*id, c.expectNext);
        EXPECT_EQ(fresh.db.next, c.expectNext + 1);
        // Stored and read back, the new run is the one found under its id.
        DbStore again;
        ASSERT_TRUE(loadDatabase(again, path()));
        // Inside a test body plain Run would name the member function of testing::Test, so the
        // type needs its namespace.
        const vt::Run* found = find(again.db.runs, *id);
        ASSERT_NE(found, nullptr);
        // The run that came with the file is labelled BASE, so MOD proves that the lookup found
        // the new one.
        EXPECT_EQ(found->label(), "MOD");
        EXPECT_EQ(again.db.next, c.expectNext + 1);
    }
}

TEST(TakeId, HandsOutTheLastExactIdThenRefuses) {
    Database db;
    db.next = kMaxId;
    auto last = takeId(db);
    ASSERT_TRUE(last);
    EXPECT_EQ(*last, kMaxId);
    EXPECT_FALSE(takeId(db));
    EXPECT_FALSE(takeId(db));
    // One past kMaxId is the resting state of a used-up counter. Refused calls leave it there, so
    // repeated calls cannot push it on towards overflow.
    EXPECT_EQ(db.next, kMaxId + 1);
}

TEST(Find, MatchesWholeNumberPartInListOrder) {
    std::vector<Json> list = {Json{{"id", "3"}}, Json{{"id", 3.7}, {"n", "a"}}, Json{{"id", 3}, {"n", "b"}},
                              Json{{"n", "no id"}}};
    const Json* hit = find(list, 3);
    ASSERT_NE(hit, nullptr);
    // Both 3.7 and 3 have the whole part 3, and the earlier entry wins. The text "3" at the front
    // is not taken as a number, or it would have been the hit.
    EXPECT_EQ(str(*hit, "n"), "a");
    EXPECT_EQ(find(list, 4), nullptr);
    EXPECT_EQ(find(list, 0), &list[0]);  // a text id reads as 0, like a missing one

    std::vector<vt::Run> runs(2);
    runs[0].fields["id"] = 5;
    runs[1].fields["id"] = 6.0;
    ASSERT_NE(find(runs, 6), nullptr);
    EXPECT_EQ(find(runs, 6), &runs[1]);
    EXPECT_EQ(find(runs, 7), nullptr);
}

}  // namespace
}  // namespace vt

namespace vt {
namespace {

// A database big enough that the writer cuts it into many blocks written
// while others are still being made: the file must be exactly the text the
// plain one-thread writer makes, and a NaN in the last run's samples must stop
// the write before the first byte.
TEST(DatabaseStream, ManyBlocksWriteTheSameTextAndRefuseANaNUpFront) {
    // The runs hold 900 to 1019 samples each, 115140 in all. The differing lengths keep block
    // borders from falling at the same place in each run.
    test::TempDir dir;
    DbStore st;
    std::string path = utf8(dir.path() / kDatabaseFile);
    ASSERT_TRUE(loadDatabase(st, path));
    // The characters <, > and & are written as escapes, so the vehicle part also checks that both
    // writers escape alike.
    st.db.vehicles.push_back(Json{{"id", 1}, {"name", "Golf <GTI> & co"}});
    for (int r = 0; r < 120; ++r) {
        vt::Run run;
        run.fields = Json{{"id", r + 2}, {"label", r % 2 ? "MOD" : "BASE"}, {"profile", {{"mass", 1400 + r}}},
                          {"result", {{"peak_hp", 100.25 + r}}}, {"zz_unknown", {1, 2}}};
        run.raw = someSamples(900 + r);
        st.db.runs.push_back(std::move(run));
    }
    // Runs are pushed straight into the list here, bypassing save, so the counter is set by hand.
    // It only has to lie above the highest id, 121.
    st.db.next = 200;
    ASSERT_TRUE(store(st));
    std::string text;  // the plain one-thread writer
    // appendDatabase and databaseText serve as references: store must leave the same bytes in the
    // file as both of them build in memory.
    ASSERT_TRUE(appendDatabase(text, st.db.vehicles, st.db.runs, st.db.next));
    EXPECT_EQ(test::readFile(fsPath(path)), text);
    auto joined = databaseText(st.db);
    ASSERT_TRUE(joined);
    EXPECT_EQ(*joined, text);

    std::string before = test::readFile(fsPath(path));
    // The bad value sits in the very last sample, so a writer that checked as it went would
    // already have put out most of the file before meeting it.
    st.db.runs.back().raw.back().setV(std::nan(""));
    auto bad = store(st);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message, "json: unsupported value: NaN");
    EXPECT_EQ(test::readFile(fsPath(path)), before);
    EXPECT_FALSE(exists(path + ".tmp"));
}

}  // namespace
}  // namespace vt
