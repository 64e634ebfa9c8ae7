// The writer on its own thread: the same changes stored through it and
// through store() leave the same bytes on disk, a second store waits for the
// first, and a write that fails takes back exactly the changes that are not
// on disk, by id, whatever happened to the lists meanwhile.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "platform/files.h"
#include "store/archive_copy.h"
#include "store/database.h"
#include "store/db_format.h"
#include "store/store_plan.h"
#include "store/store_queue.h"
#include "support/testutil.h"

namespace vt {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const WallTime kNow = WallTime{} + 1709834709s;

Sample sampleAt(int k, int salt) {
    Sample s;
    s.setT(345600.0 + k * 0.04);
    s.setV(12 + k * 0.05 + salt * 0.001);
    s.setValid(k % 7 != 3);
    s.lat = 52.2297712 + k * 0.0000031;
    s.set(Sample::kLat);
    s.setSource("UBX");
    return s;
}

Json curveOf(int salt, int points) {
    Json c = Json::array();
    for (int k = 0; k < points; ++k) c.push_back(Json{{"rpm", 1500 + 50 * k}, {"hp", 60.5 + k * 0.3 + salt}});
    return c;
}

Samples samplesOf(int n, int salt) {
    Samples raw;
    for (int k = 0; k < n; ++k) raw.push_back(sampleAt(k, salt));
    return raw;
}

Database base() {
    Database db;
    db.vehicles.push_back(Json{{"id", 1}, {"name", "Golf"}, {"favorite", true}});
    db.vehicles.push_back(Json{{"id", 2}, {"name", "Passat"}});
    for (int id = 30; id > 10; --id) {
        Run r;
        r.fields = {{"id", id},
                    {"vehicle_id", id % 2 ? Json(1) : Json(2)},
                    {"created", "2024-03-07 18:05:09"},
                    {"label", id % 3 ? "MOD" : "BASE"},
                    {"demo", false},
                    {"profile", {{"mass", 1400 + id}, {"name", "Golf <GTI> & co"}}},
                    {"result", {{"peak_hp", 150.25 + id}, {"curve", curveOf(id, 30)}, {"warnings", {"Wiatr"}}}}};
        r.raw = samplesOf(40, id);
        db.runs.push_back(std::move(r));
    }
    db.next = 31;
    return db;
}

std::string textOf(const Database& db) {
    auto t = databaseText(db);
    EXPECT_TRUE(t) << t.error().message;
    return t ? *t : std::string();
}

// One change as the program makes it: in memory, then commit() with an
// undo that finds its records by id.
struct Op {
    int kind = 0;
    std::int64_t pick = 0;  // which run (an index into the list, taken modulo its length)
    int salt = 0;
};

std::int64_t runIdAt(const Database& db, std::int64_t pick) {
    if (db.runs.empty()) return 0;
    return recordId(db.runs[static_cast<std::size_t>(pick) % db.runs.size()]);
}

void apply(DbStore& st, const Op& op) {
    Database& db = st.db;
    switch (op.kind) {
        case 0: {  // a new run
            auto id = save(st, Json{{"id", 1}, {"mass", 1500 + op.salt}}, samplesOf(10 + op.salt % 7, op.salt),
                           Json{{"peak_hp", 99.5 + op.salt}, {"curve", curveOf(op.salt, 25)}}, "BASE", false, kNow);
            ASSERT_TRUE(id) << id.error().message;
            break;
        }
        case 1: {  // runs deleted
            IdSet ids{runIdAt(db, op.pick), runIdAt(db, op.pick + 3)};
            auto removal = std::make_shared<RunRemoval>(withoutRuns(db, ids));
            ASSERT_TRUE(persistArchive(st, [removal](Database& d) { putBack(d, std::move(*removal)); }));
            break;
        }
        case 2: {  // a run renamed
            std::int64_t id = runIdAt(db, op.pick);
            Run* r = find(db.runs, id);
            if (!r) return;
            Json before = r->fields["profile"];
            r->fields["profile"]["name"] = "Nazwa " + std::to_string(op.salt);
            ASSERT_TRUE(commit(st, [id, before](Database& d) {
                if (Run* x = find(d.runs, id)) x->fields["profile"] = before;
            }));
            break;
        }
        case 3: {  // a card's favourite mark
            std::int64_t card = 1 + op.salt % 2;
            Json* c = find(db.vehicles, card);
            bool was = isTrue(*c, "favorite");
            (*c)["favorite"] = !was;
            ASSERT_TRUE(commit(st, [card, was](Database& d) { (*find(d.vehicles, card))["favorite"] = was; }));
            break;
        }
        case 4: {  // a revision: a run's samples built and stored again as a new run
            const Run* r = find(db.runs, runIdAt(db, op.pick));
            if (!r) return;
            Samples raw = r->raw.get();
            Json profile = r->profile();
            profile["mass"] = 1300 + op.salt;
            profile["original_run_id"] = r->id();
            Json result = r->result();
            ASSERT_TRUE(save(st, profile, std::move(raw), result, r->label(), false, kNow));
            break;
        }
        case 5: {  // a run opened: its samples and curve built, nothing changed
            Run* r = find(db.runs, runIdAt(db, op.pick));
            if (!r) return;
            EXPECT_FALSE(r->raw.get().empty());
            EXPECT_TRUE(get(r->result(), "curve").is_array());
            break;
        }
        case 6: {  // samples changed in place
            std::int64_t id = runIdAt(db, op.pick);
            Run* r = find(db.runs, id);
            if (!r || r->raw.empty()) return;
            Samples before = r->raw.get();
            r->raw[0].setV(3.25 + op.salt);
            ASSERT_TRUE(commit(st, [id, before](Database& d) {
                if (Run* x = find(d.runs, id)) x->raw = before;
            }));
            break;
        }
    }
}

// Where two texts part, with a little of each around it (a whole database
// in a failure message says nothing).
std::string firstDifference(const std::string& a, const std::string& b) {
    if (a == b) return {};
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    std::size_t from = i > 80 ? i - 80 : 0;
    return "at " + std::to_string(i) + " of " + std::to_string(a.size()) + "/" + std::to_string(b.size()) + ":\n  " +
           a.substr(from, 160) + "\n  " + b.substr(from, 160);
}

class StoreQueueTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::string pathIn(const char* sub) const {
        fs::create_directories(dir.path() / sub);
        return utf8(dir.path() / sub / kDatabaseFile);
    }
    void load(DbStore& st, const std::string& path, const std::string& text) {
        test::writeFile(fsPath(path), text);
        auto l = loadDatabase(st, path);
        ASSERT_TRUE(l) << l.error().message;
    }
};

TEST_F(StoreQueueTest, TheSameChangesWriteTheSameBytesThroughEitherWay) {
    const std::string text = textOf(base());
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        std::mt19937 gen(seed);
        std::vector<Op> ops;
        for (int i = 0; i < 60; ++i)
            ops.push_back(Op{static_cast<int>(gen() % 7), static_cast<std::int64_t>(gen() % 1000), static_cast<int>(i)});

        DbStore sync, async;
        std::string syncPath = pathIn("sync"), asyncPath = pathIn("async");
        load(sync, syncPath, text);
        load(async, asyncPath, text);
        std::mutex lock;
        {
            StoreQueue queue(async, lock);
            std::vector<std::uint64_t> asked;
            for (std::size_t i = 0; i < ops.size(); ++i) {
                apply(sync, ops[i]);
                {
                    std::lock_guard<std::mutex> l(lock);
                    std::uint64_t before = queue.nextRequest();
                    apply(async, ops[i]);
                    for (std::uint64_t r = before; r < queue.nextRequest(); ++r) asked.push_back(r);
                }
                // Now and then the writer is let catch up, and both files are
                // the same at once; else the changes pile up while it writes.
                if (gen() % 5 == 0) {
                    queue.finish();
                    ASSERT_EQ(firstDifference(test::readFile(fsPath(asyncPath)), test::readFile(fsPath(syncPath))), "")
                        << "op " << i;
                }
            }
            queue.finish();
            std::lock_guard<std::mutex> l(lock);
            auto done = queue.take();
            ASSERT_EQ(done.size(), asked.size());
            for (std::size_t i = 0; i < done.size(); ++i) {
                EXPECT_EQ(done[i].request, asked[i]) << "in the order asked";
                EXPECT_TRUE(done[i].status) << done[i].status.error().message;
            }
        }
        EXPECT_EQ(async.writer, nullptr);
        std::string a = test::readFile(fsPath(asyncPath)), b = test::readFile(fsPath(syncPath));
        EXPECT_EQ(firstDifference(a, b), "");
        EXPECT_EQ(firstDifference(a, textOf(sync.db)), "");
        EXPECT_EQ(firstDifference(textOf(async.db), textOf(sync.db)), "");
        EXPECT_FALSE(fs::exists(fsPath(asyncPath + ".tmp")));
        // What the last write left is what a fresh start reads.
        DbStore again;
        ASSERT_TRUE(loadDatabase(again, asyncPath));
        EXPECT_EQ(firstDifference(textOf(again.db), textOf(sync.db)), "");
    }
}

TEST_F(StoreQueueTest, AFailedWriteUndoesTheRightRunsAfterTheListChanged) {
    const std::string text = textOf(base());
    DbStore st;
    std::string path = pathIn("fail");
    load(st, path, text);
    std::mutex lock;
    StoreQueue queue(st, lock);

    // Written: run 25 renamed.
    {
        std::lock_guard<std::mutex> l(lock);
        apply(st, Op{2, 5, 7});
        ASSERT_EQ(str(find(st.db.runs, 25)->profile(), "name"), "Nazwa 7");
    }
    queue.finish();
    const std::string written = test::readFile(fsPath(path));
    std::string memoryBefore;
    {
        std::lock_guard<std::mutex> l(lock);
        memoryBefore = textOf(st.db);
        ASSERT_EQ(firstDifference(written, memoryBefore), "");
        queue.take();
    }

    // Not written: the .tmp name is taken by a folder. Held under the lock
    // so all of it is asked for before the writer looks: run 22 renamed, a
    // run saved at the front (every position moves), run 24 and another
    // deleted, a run's samples changed, a revision saved.
    fs::create_directories(fsPath(path + ".tmp"));
    std::int64_t savedId = 0;
    {
        std::lock_guard<std::mutex> l(lock);
        apply(st, Op{2, 8, 9});
        savedId = st.db.next;
        apply(st, Op{0, 0, 3});
        ASSERT_NE(find(st.db.runs, savedId), nullptr);
        apply(st, Op{1, 7, 0});
        apply(st, Op{6, 2, 1});
        apply(st, Op{4, 11, 2});
        ASSERT_NE(textOf(st.db), memoryBefore);
    }
    queue.finish();
    {
        std::lock_guard<std::mutex> l(lock);
        auto done = queue.take();
        ASSERT_EQ(done.size(), 5u);
        for (const auto& o : done) {
            ASSERT_FALSE(o.status);
            EXPECT_NE(o.status.error().message.find(".tmp"), std::string::npos) << o.status.error().message;
        }
        EXPECT_EQ(firstDifference(textOf(st.db), memoryBefore), "") << "every change not on disk is taken back";
        EXPECT_EQ(find(st.db.runs, savedId), nullptr);
        EXPECT_EQ(st.db.next, savedId);
        EXPECT_EQ(str(find(st.db.runs, 25)->profile(), "name"), "Nazwa 7") << "a change on disk stays";
    }
    EXPECT_EQ(firstDifference(test::readFile(fsPath(path)), written), "");

    // The disk mended: the next change is written, from the file last written.
    fs::remove(fsPath(path + ".tmp"));
    {
        std::lock_guard<std::mutex> l(lock);
        apply(st, Op{0, 0, 4});
        EXPECT_EQ(find(st.db.runs, savedId)->label(), "BASE") << "the id handed back is handed out again";
    }
    queue.finish();
    std::lock_guard<std::mutex> l(lock);
    EXPECT_TRUE(queue.take().at(0).status);
    EXPECT_EQ(firstDifference(test::readFile(fsPath(path)), textOf(st.db)), "");
}

TEST_F(StoreQueueTest, ARunRefusedByAFileChangedUnderTheProgramGoesIntoThatFile) {
    DbStore st;
    std::string path = pathIn("changed");
    load(st, path, textOf(base()));
    std::mutex lock;
    StoreQueue queue(st, lock);
    // Another program writes the file: one run fewer, and a later "next".
    Database other = base();
    other.runs.erase(other.runs.begin());
    other.next = 90;
    test::writeFile(fsPath(path), textOf(other));
    const std::string changed = test::readFile(fsPath(path));
    std::int64_t id = 0;
    {
        std::lock_guard<std::mutex> l(lock);
        id = st.db.next;
        apply(st, Op{0, 0, 5});
        ASSERT_NE(find(st.db.runs, id), nullptr);
    }
    queue.finish();
    {
        std::lock_guard<std::mutex> l(lock);
        auto done = queue.take();
        ASSERT_EQ(done.size(), 1u);
        ASSERT_FALSE(done[0].status);
        EXPECT_EQ(done[0].status.error().message, kStaleDatabaseText);
        EXPECT_EQ(find(st.db.runs, id), nullptr) << "not in the database the program holds";
        ASSERT_EQ(st.unstored.size(), 1u);
        EXPECT_TRUE(sourceStale(st));
        EXPECT_EQ(test::readFile(fsPath(path)), changed) << "nothing written from a stale span";
        // The load of the file as it is now (the tick's) takes the run in.
        ASSERT_TRUE(loadDatabase(st, path));
        EXPECT_EQ(takeInUnstored(st), 1u);
        EXPECT_TRUE(st.unstored.empty());
        ASSERT_EQ(st.db.runs.front().id(), 90);
        EXPECT_EQ(st.db.runs.front().profile()["mass"], 1505);
    }
    queue.finish();
    std::lock_guard<std::mutex> l(lock);
    EXPECT_TRUE(queue.take().at(0).status);
    Database expect = std::move(other);
    expect.runs.insert(expect.runs.begin(), st.db.runs.front());
    expect.next = 91;
    EXPECT_EQ(firstDifference(test::readFile(fsPath(path)), textOf(expect)), "");
}

TEST_F(StoreQueueTest, APlanMadeInPiecesStartsAgainWhenTheDatabaseChangesBetweenThem) {
    Database db = base();
    while (db.runs.size() < 3 * kPlanRuns) {
        vt::Run r = db.runs.back();
        r.fields["id"] = db.next++;
        r.raw = samplesOf(3, static_cast<int>(db.next));
        db.runs.insert(db.runs.begin(), std::move(r));
    }
    DbStore st;
    std::string path = pathIn("pieces");
    load(st, path, textOf(db));
    int pauses = 0;
    auto plan = planStore(st, [&] {
        // What a command does while the lock is let go: a change and its
        // request, which raises the count of changes.
        if (++pauses == 1) {
            st.db.runs.back().fields["label"] = "MOD";
            st.db.runs.front().fields["label"] = "BASE";
            ++st.changes;
        }
    });
    ASSERT_TRUE(plan) << plan.error().message;
    EXPECT_EQ(pauses, 1 + 2) << "the first pass ends at its first pause, the second pauses twice";
    ASSERT_TRUE(writePlan(*plan));
    ASSERT_TRUE(renamePlan(*plan));
    adoptPlan(st, *plan);
    EXPECT_EQ(firstDifference(test::readFile(fsPath(path)), textOf(st.db)), "");
    EXPECT_NE(test::readFile(fsPath(path)), textOf(db));
}

TEST_F(StoreQueueTest, ASpanKeptAwayFromTheListIsReadFromTheFileItMovedTo) {
    // A run taken out (an undo holds it) keeps spans of the file it was
    // loaded from; once a store replaced that file they read from the new one.
    DbStore st;
    std::string path = pathIn("moved");
    load(st, path, textOf(base()));
    vt::Run held = st.db.runs[4];
    ASSERT_TRUE(held.raw.lazy());
    const Json before = runToJson(base().runs[4]);
    for (int i = 0; i < 2; ++i) {
        st.db.runs.erase(st.db.runs.begin());
        ASSERT_TRUE(store(st));
    }
    EXPECT_EQ(runToJson(held), before);
    st.db.runs.insert(st.db.runs.begin(), held);
    ASSERT_TRUE(store(st));
    Database expect = base();
    expect.runs.erase(expect.runs.begin(), expect.runs.begin() + 2);
    expect.runs.insert(expect.runs.begin(), base().runs[4]);
    EXPECT_EQ(firstDifference(test::readFile(fsPath(path)), textOf(expect)), "");
}

}  // namespace
}  // namespace vt
