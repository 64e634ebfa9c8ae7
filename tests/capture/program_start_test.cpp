#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "app/app_state.h"
#include "capture/program_start.h"
#include "platform/files.h"
#include "store/database.h"
#include "support/testutil.h"
#include "weather/weather_acquire.h"

namespace vt {
namespace {

// The program's loads as start-up calls them: the database, then the
// one-time copy, whose check of an existing copy runs beside the load.
struct ProgramStart : ::testing::Test {
    test::TempDir dir;
    AppState app;
    DbStore db;
    WeatherState weather;
    std::string path() const { return utf8(dir.path() / kDatabaseFile); }
    std::string copy() const { return utf8(dir.path() / kReleaseBackupFile); }
    Status run() {
        StartupServices s = startupServices(app, db, weather);
        std::string_view bytes;
        auto loaded = s.loadDatabase(path(), &bytes);
        if (!loaded) return std::unexpected(loaded.error());
        if (!*loaded) return {};
        return s.releaseBackup(path(), bytes);
    }
};

const char* kDb = R"({"vehicles":[],"runs":[{"id":1}],"next":2})";

TEST_F(ProgramStart, TheFirstStartWritesTheCopyAndLaterStartsOnlyCheckIt) {
    test::writeFile(dir.path() / kDatabaseFile, kDb);
    ASSERT_TRUE(run());
    EXPECT_EQ(test::readFile(dir.path() / kReleaseBackupFile), kDb);
    EXPECT_EQ(db.db.runs.size(), 1u);
    // A later start with a changed database keeps the copy as it was.
    test::writeFile(dir.path() / kDatabaseFile, R"({"vehicles":[],"runs":[],"next":5})");
    ASSERT_TRUE(run());
    EXPECT_EQ(test::readFile(dir.path() / kReleaseBackupFile), kDb);
    EXPECT_EQ(db.db.next, 5);
}

TEST_F(ProgramStart, ADamagedCopyOrADatabaseWithoutCounterFails) {
    test::writeFile(dir.path() / kDatabaseFile, kDb);
    test::writeFile(dir.path() / kReleaseBackupFile, R"({"runs":[]})");
    auto st = run();
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error().message, "istniejąca kopia jest uszkodzona: " + copy());
    // A torn one is made again, and the start says what it found.
    test::writeFile(dir.path() / kReleaseBackupFile, R"({"runs":[)");
    ASSERT_TRUE(run());
    EXPECT_EQ(test::readFile(dir.path() / kReleaseBackupFile), kDb);
    EXPECT_EQ(app.startupNotice, releaseCopyNotice(ReleaseCopy::Torn, path(), true));
    // With a good copy the database's own counter is still checked, as
    // the file has it and not as the load settled it.
    test::writeFile(dir.path() / kReleaseBackupFile, kDb);
    for (const char* text : {R"({"vehicles":[],"runs":[]})", R"({"vehicles":[],"runs":[{"id":4}],"next":null})",
                             R"({"runs":[{"id":4}],"next":0})", R"({"runs":[],"next":-3})", R"({"next":-1.0})"}) {
        test::writeFile(dir.path() / kDatabaseFile, text);
        st = run();
        ASSERT_FALSE(st) << text;
        EXPECT_EQ(st.error().message, "invalid database sequence") << text;
    }
    // Without a copy the same database is refused before one is written.
    (void)removeFile(copy());
    test::writeFile(dir.path() / kDatabaseFile, R"({"runs":[{"id":4}],"next":0})");
    st = run();
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error().message, "invalid database sequence");
    EXPECT_FALSE(exists(copy()));
}

// A copy a check has found whole is not read again while its stamp holds;
// one that changed since (torn, replaced, of another shape) is checked in
// full and found as before.
TEST_F(ProgramStart, ACopyFoundWholeIsNotReadAgainUntilItChanges) {
    namespace fs = std::filesystem;
    test::writeFile(dir.path() / kDatabaseFile, kDb);
    ASSERT_TRUE(run());  // first start: the copy made, its stamp kept
    std::string stampFile = releaseStampPath(path());
    auto stamp = releaseCopyStamp(path());
    ASSERT_TRUE(stamp);
    EXPECT_EQ(test::readFile(stampFile), *stamp);
    // Bytes changed in place with size and time put back, as no writer
    // does: the stamp holds only while the ends match too.
    auto time = fs::last_write_time(copy());
    std::string same = kDb;
    same.replace(same.find("next"), 4, "nexq");  // whole JSON, no counter
    test::writeFile(copy(), same);
    fs::last_write_time(copy(), time);
    auto st = run();
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error().message, "istniejąca kopia jest uszkodzona: " + copy());
    test::writeFile(copy(), kDb);
    ASSERT_TRUE(run());  // checked in full, found whole, stamp kept again
    auto again = releaseCopyStamp(path());
    ASSERT_TRUE(again);
    EXPECT_EQ(test::readFile(stampFile), *again);
    // Unchanged: the stamp answers. The middle of a copy longer than the
    // hashed ends could only change unseen with its size and time put back.
    struct Case {
        const char* name;
        std::string copy;
        bool ok;
    } cases[] = {
        {"torn (shorter)", std::string(kDb).substr(0, 20), true},
        {"another shape", R"({"vehicles":[]})", false},
        {"longer, not JSON", std::string(kDb) + "x", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::writeFile(copy(), kDb);
        ASSERT_TRUE(run());
        test::writeFile(copy(), c.copy);
        st = run();
        EXPECT_EQ(static_cast<bool>(st), c.ok);
        if (c.ok) {
            EXPECT_EQ(test::readFile(copy()), kDb);  // made again from the database
            EXPECT_EQ(app.startupNotice, releaseCopyNotice(ReleaseCopy::Torn, path(), true));
        } else {
            EXPECT_EQ(st.error().message, "istniejąca kopia jest uszkodzona: " + copy());
        }
        app.startupNotice.clear();
    }
    // What the stamp trusts: a copy longer than its hashed ends, changed in
    // the middle with its size and time put back, is not read again.
    std::string big = R"({"vehicles":[],"runs":[{"id":1,"notes":")" + std::string(300 * 1024, 'a') + R"("}],"next":2})";
    // (A whole second: not every system's std::filesystem sets a finer time.)
    time = std::chrono::floor<std::chrono::seconds>(fs::last_write_time(copy())) - std::chrono::seconds(10);
    test::writeFile(copy(), big);
    fs::last_write_time(copy(), time);
    ASSERT_TRUE(run());
    ASSERT_TRUE(releaseCopyKnown(path(), *releaseCopyStamp(path())));
    big[big.size() / 2] = '"';  // no longer JSON
    test::writeFile(copy(), big);
    fs::last_write_time(copy(), time);
    EXPECT_TRUE(run());
    EXPECT_EQ(test::readFile(copy()), big);
    // A stamp file of someone else's making is only a mismatch.
    test::writeFile(copy(), kDb);
    test::writeFile(stampFile, "kopia 1 garbage\n");
    ASSERT_TRUE(run());
    EXPECT_EQ(test::readFile(stampFile), *releaseCopyStamp(path()));
}

// The load beside the window is the load in place: the same database, the
// same copy made or kept, the same failures, told apart as the start tells
// them (the one-time copy's, or the load's own).
TEST_F(ProgramStart, TheLoadBesideTheWindowIsTheLoadInPlace) {
    struct Case {
        const char* name;
        std::optional<std::string> database, copy;
    } cases[] = {
        {"first start", kDb, std::nullopt},
        {"intact copy", kDb, kDb},
        {"torn copy", kDb, std::string(kDb).substr(0, 9)},
        {"copy of another shape", kDb, R"({"runs":[]})"},
        {"no counter", R"({"vehicles":[],"runs":[]})", kDb},
        {"not JSON", R"({"runs":[{"id":1,)", std::nullopt},
        {"no database", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct Seen {
            bool ok = false;
            std::string error, notice, copy;
            std::size_t runs = 0;
            std::int64_t next = 0;
            bool backupFailed = false, loaded = false;
        } seen[2];
        for (int besideWindow = 0; besideWindow < 2; ++besideWindow) {
            (void)removeFile(path());
            (void)removeFile(copy());
            (void)removeFile(releaseStampPath(path()));
            if (c.database) test::writeFile(dir.path() / kDatabaseFile, *c.database);
            if (c.copy) test::writeFile(dir.path() / kReleaseBackupFile, *c.copy);
            app = AppState{};
            db = DbStore{};
            Seen& s = seen[besideWindow];
            Status st;
            if (besideWindow) {
                StartupServices svc = startupServices(app, db, weather);
                // What the window reads of the database beside it sees the
                // database taken over, and only one that loaded.
                std::optional<std::size_t> prepared;
                svc.beginDatabaseLoad(path(), [&prepared](const Database& d) { prepared = d.runs.size(); });
                std::optional<StartupServices::LoadOutcome> out;
                while (!(out = svc.finishDatabaseLoad())) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                st = out->status;
                s.backupFailed = out->backupFailed;
                EXPECT_EQ(prepared.has_value(), static_cast<bool>(st));
                if (prepared && st) EXPECT_EQ(*prepared, db.db.runs.size());
            } else {
                StartupServices svc = startupServices(app, db, weather);
                std::string_view bytes;
                auto loaded = svc.loadDatabase(path(), &bytes);
                if (!loaded) st = std::unexpected(loaded.error());
                else if (*loaded) s.backupFailed = !(st = svc.releaseBackup(path(), bytes));
            }
            s.ok = static_cast<bool>(st);
            if (!st) s.error = st.error().message;
            s.notice = app.startupNotice;
            s.copy = exists(copy()) ? test::readFile(copy()) : "(none)";
            if (st) {
                s.loaded = db.loaded;
                s.runs = db.db.runs.size();
                s.next = db.db.next;
            }
        }
        EXPECT_EQ(seen[1].ok, seen[0].ok);
        EXPECT_EQ(seen[1].error, seen[0].error);
        EXPECT_EQ(seen[1].backupFailed, seen[0].backupFailed);
        EXPECT_EQ(seen[1].notice, seen[0].notice);
        EXPECT_EQ(seen[1].copy, seen[0].copy);
        EXPECT_EQ(seen[1].loaded, seen[0].loaded);
        EXPECT_EQ(seen[1].runs, seen[0].runs);
        EXPECT_EQ(seen[1].next, seen[0].next);
    }
}

TEST_F(ProgramStart, AnEmptyOrNullDatabaseFileIsRefusedLikeAnyTextWithoutCounter) {
    test::writeFile(dir.path() / kReleaseBackupFile, kDb);
    for (const char* text : {"null", "{}"}) {
        test::writeFile(dir.path() / kDatabaseFile, text);
        auto st = run();
        ASSERT_FALSE(st) << text;
        EXPECT_EQ(st.error().message, "invalid database sequence") << text;
        EXPECT_TRUE(db.loaded) << text;
    }
}

TEST_F(ProgramStart, AMissingDatabaseMakesNoCopy) {
    ASSERT_TRUE(run());
    EXPECT_FALSE(exists(copy()));
    EXPECT_TRUE(db.loaded);
}

}  // namespace
}  // namespace vt
