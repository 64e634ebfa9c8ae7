#include <gtest/gtest.h>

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
