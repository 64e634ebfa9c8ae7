/*
 * Exercises releaseBackup through the one file it leaves beside the database: the first call
 * creates the copy, later calls read it back, and bad text or a bad copy makes the call fail. Each
 * test has its own temporary folder, so the test alone decides whether a copy already exists. The
 * database file is never written here; its text goes in as the second argument.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"
#include "store/database.h"
#include "support/testutil.h"

namespace vt {
namespace {

namespace fs = std::filesystem;

class ReleaseBackupTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::string db() const { return utf8(dir.path() / kDatabaseFile); }
    fs::path copy() const { return dir.path() / kReleaseBackupFile; }
};

TEST_F(ReleaseBackupTest, FirstStartCopiesTheBytesUnchanged) {
    // Deliberately not in the writer's form: the copy is of the file as found.
    std::string bytes = "{ \"runs\": [], \"vehicles\": [], \"next\": 4.0 }\n";
    ASSERT_TRUE(releaseBackup(db(), bytes));
    EXPECT_EQ(test::readFile(copy()), bytes);
#ifndef _WIN32
    // The mask leaves the nine access bits, so equality means exactly 0600: nothing for group or
    // others.
    EXPECT_EQ(fs::status(copy()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
#endif
}

TEST_F(ReleaseBackupTest, LaterStartsOnlyCheckTheCopy) {
    std::string first = R"({"vehicles":[],"runs":[],"next":2})";
    ASSERT_TRUE(releaseBackup(db(), first));
    // This text is valid too and differs only in the counter, 9 for 2, so an overwritten copy
    // would show below.
    ASSERT_TRUE(releaseBackup(db(), R"({"vehicles":[],"runs":[],"next":9})"));
    EXPECT_EQ(test::readFile(copy()), first);
}

TEST_F(ReleaseBackupTest, ADamagedCopyStopsTheStart) {
    // A text cut off in the middle, valid JSON without a counter, and a counter of zero.
    const char* damaged[] = {"{\"next\":", "{\"vehicles\":[],\"runs\":[]}", "{\"next\":0}"};
    for (const char* d : damaged) {
        SCOPED_TRACE(d);
        test::writeFile(copy(), d);
        auto s = releaseBackup(db(), R"({"next":2})");
        ASSERT_FALSE(s);
        EXPECT_EQ(s.error().message, "istniejąca kopia jest uszkodzona: " + utf8(copy()));
        EXPECT_EQ(test::readFile(copy()), d);
    }
}

TEST_F(ReleaseBackupTest, TheDatabaseItselfMustBeValidWithAPositiveCounter) {
    auto bad = releaseBackup(db(), "{\"runs\":[");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message.rfind("invalid database: ", 0), 0u) << bad.error().message;
    const char* noCounter[] = {R"({"vehicles":[],"runs":[]})", R"({"next":0})", R"({"next":-2})", "null"};
    for (const char* t : noCounter) {
        auto s = releaseBackup(db(), t);
        ASSERT_FALSE(s) << t;
        EXPECT_EQ(s.error().message, "invalid database sequence");
    }
    // Checked after all five refusals: none of them may leave a copy that a later start would
    // accept.
    EXPECT_FALSE(fs::exists(copy()));
}

TEST_F(ReleaseBackupTest, ACopyThatCannotBeReadIsReturnedAsItIs) {
    // The folder is not empty, so it can neither be read as a file nor be replaced by a plain
    // rename.
    fs::create_directories(copy() / "x");
    auto s = releaseBackup(db(), R"({"next":2})");
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().message.find("istniejąca kopia"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(copy()));
}

}  // namespace
}  // namespace vt
