/*
 * Plays a day of ticks into DailyCopy with made-up times and checks when it makes a copy, when it
 * waits and what it remembers. The outcome of one step decides the next: a failure sets retryAt, a
 * success stores the day in lastDay and in the saved workspace. The calls must therefore stay in
 * time order.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/app_state.h"
#include "capture/daily_copy.h"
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

// The next id, 4, lies above the run id 3, the highest in use.
Database sample() {
    Database db;
    db.vehicles = {archiveCard(1, "Golf")};
    db.runs = {archiveRun(3, 1, "2024-03-05 10:00:00", "BASE", "Golf")};
    db.next = 4;
    return db;
}

TEST(DailyCopy, OncePerDayRetriedAMinuteAfterAFailure) {
    test::TempDir dir;
    AppState app;
    app.dataDir = utf8(dir.path());
    app.workspace = Json{{"daily_backup", true}};
    DbStore st;
    st.db = sample();
    std::string folder = utf8(dir.path() / "kopie");
    DailyCopy daily;
    std::vector<std::string> said;
    daily.status = [&](const std::string& t) { said.push_back(t); };
    daily.folder = [&]() -> Result<std::string> { return folder; };

    // The folder cannot be made: a failure, said once, and quiet for a minute.
    test::writeFile(dir.path() / "kopie", "x");
    EXPECT_EQ(daily.step(app, st, kNow, false), "");
    EXPECT_EQ(said, std::vector<std::string>{kDailyCopyFailed});
    EXPECT_EQ(daily.retryAt, kNow + 60s);
    EXPECT_EQ(daily.step(app, st, kNow + 59s, false), "");
    EXPECT_EQ(said.size(), 1u);
    std::string log = test::readFile(dir.path() / "crash-1.0.0.log");
    EXPECT_NE(log.find("backup: "), std::string::npos) << log;

    fs::remove(dir.path() / "kopie");
    // The retry is due at this time, but the last argument holds it back. The refusal uses nothing
    // up: the next call, at the same time, makes the copy.
    EXPECT_EQ(daily.step(app, st, kNow + 60s, true), "") << "never while measuring";
    std::string path = daily.step(app, st, kNow + 60s, false);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(test::readFile(fsPath(path)), dbText(st.db));
    // The day is taken in local time, so the expected text must be too.
    std::string today = dateText(localTime(kNow + 60s));
    EXPECT_EQ(str(app.workspace, "backup_day"), today);
    EXPECT_EQ(daily.lastDay, today);
    auto settings = Json::parse(test::readFile(dir.path() / "workspace.json"));
    EXPECT_EQ(str(settings, "backup_day"), today);
    EXPECT_EQ(daily.step(app, st, kNow + 120s, false), "") << "one copy a day";
    // The first tick of the next day makes the next copy.
    EXPECT_FALSE(daily.step(app, st, kNow + 24h, false).empty());
    // Counts directory entries: two copies under different names and no leftover temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(fsPath(folder)), fs::directory_iterator()), 2);
}

}  // namespace
}  // namespace vt
