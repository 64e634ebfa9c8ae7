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
        std::string bytes;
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
    test::writeFile(dir.path() / kReleaseBackupFile, R"({"runs":[)");
    auto st = run();
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error().message, "istniejąca kopia jest uszkodzona: " + copy());
    test::writeFile(dir.path() / kReleaseBackupFile, kDb);
    test::writeFile(dir.path() / kDatabaseFile, R"({"vehicles":[],"runs":[]})");
    st = run();
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error().message, "invalid database sequence");
}

TEST_F(ProgramStart, AMissingDatabaseMakesNoCopy) {
    ASSERT_TRUE(run());
    EXPECT_FALSE(exists(copy()));
    EXPECT_TRUE(db.loaded);
}

}  // namespace
}  // namespace vt
