/*
 * These tests pin down the one-time copy of the database kept beside it: when it is written, when
 * it is only checked, and when it blocks the start. The database goes in as text and no file is
 * ever created at db(), whose path only locates the copy and its messages. What decides the
 * outcome is the state of the copy: absent, intact, torn, or whole JSON of the wrong shape. Each
 * test sets up that state, calls releaseBackup or checkReleaseBackup, then reads the copy back
 * from disk.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"
#include "store/database.h"
#include "support/testutil.h"

namespace vt {
namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so a copy left by one test is not seen by the
// next.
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
    // The equality also fails on any group or other bit, so the copy must be private to its owner.
    EXPECT_EQ(fs::status(copy()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
#endif
}

TEST_F(ReleaseBackupTest, LaterStartsOnlyCheckTheCopy) {
    std::string first = R"({"vehicles":[],"runs":[],"next":2})";
    ASSERT_TRUE(releaseBackup(db(), first));
    // The second text differs in "next" (9 against 2), so a copy written over would show in the
    // comparison below.
    ASSERT_TRUE(releaseBackup(db(), R"({"vehicles":[],"runs":[],"next":9})"));
    EXPECT_EQ(test::readFile(copy()), first);
}

// A copy that is whole JSON but no database was put there by someone: the
// start stops and leaves it alone.
TEST_F(ReleaseBackupTest, ACopyOfAnotherShapeStopsTheStart) {
    // All four parse; they fail on a missing counter, a zero counter, or a top level that is not
    // an object.
    const char* damaged[] = {"{\"vehicles\":[],\"runs\":[]}", "{\"next\":0}", "[1,2]", "\"x\""};
    for (const char* d : damaged) {
        SCOPED_TRACE(d);
        test::writeFile(copy(), d);
        for (bool checkOnly : {true, false}) {
            Status s;
            if (checkOnly) {
                auto r = checkReleaseBackup(db(), R"({"next":2})");
                if (!r) s = std::unexpected(r.error());
            } else {
                s = releaseBackup(db(), R"({"next":2})");
            }
            ASSERT_FALSE(s);
            EXPECT_EQ(s.error().message, "istniejąca kopia jest uszkodzona: " + utf8(copy()));
            EXPECT_EQ(test::readFile(copy()), d);
        }
    }
}

// A copy whose writing never finished (killed, power cut) is not whole
// JSON: it is made again from the intact database, and the start says so.
// The check alone finds the same and writes nothing.
TEST_F(ReleaseBackupTest, ATornCopyIsMadeAgainFromTheDatabase) {
    std::string bytes = R"({"vehicles":[],"runs":[{"id":1}],"next":2})";
    // Cutting at 20 bytes ends inside the key "runs", before its closing quote; the zero bytes
    // then follow. The third text lacks just the final brace.
    const std::string torn[] = {"", "{\"next\":", bytes.substr(0, bytes.size() - 1), std::string(12, '\0'),
                                bytes.substr(0, 20) + std::string(8, '\0')};
    for (const std::string& t : torn) {
        SCOPED_TRACE(t);
        test::writeFile(copy(), t);
        auto found = checkReleaseBackup(db(), bytes);
        ASSERT_TRUE(found) << found.error().message;
        EXPECT_EQ(*found, ReleaseCopy::Torn);
        EXPECT_EQ(test::readFile(copy()), t);
        // With false the notice announces a copy still to be made; the one from releaseBackup
        // below reports it as done.
        EXPECT_EQ(releaseCopyNotice(*found, db(), false),
                  "Kopia bazy sprzed pierwszego uruchomienia 1.0.0 jest niepełna (" + utf8(copy()) +
                      "); start programu wykona ją ponownie z bazy");
        std::string notice;
        ASSERT_TRUE(releaseBackup(db(), bytes, &notice));
        EXPECT_EQ(test::readFile(copy()), bytes);
        EXPECT_EQ(notice, "Kopia bazy sprzed pierwszego uruchomienia 1.0.0 była niepełna (" + utf8(copy()) +
                              "); wykonano ją ponownie z bazy");
        EXPECT_FALSE(fs::exists(utf8(copy()) + ".tmp"));
        // From then on the copy is intact and only checked.
        notice.clear();
        // Clearing first matters: otherwise the earlier notice could still be there if the call
        // leaves the string alone.
        ASSERT_TRUE(releaseBackup(db(), R"({"next":7})", &notice));
        EXPECT_EQ(notice, "");
        EXPECT_EQ(test::readFile(copy()), bytes);
        EXPECT_EQ(*checkReleaseBackup(db(), bytes), ReleaseCopy::Intact);
    }
    fs::remove(copy());
    EXPECT_EQ(*checkReleaseBackup(db(), bytes), ReleaseCopy::Missing);
}

TEST_F(ReleaseBackupTest, TheDatabaseItselfMustBeValidWithAPositiveCounter) {
    auto bad = releaseBackup(db(), "{\"runs\":[");
    ASSERT_FALSE(bad);
    // rfind with position 0 is a prefix test, leaving the rest of the message open.
    EXPECT_EQ(bad.error().message.rfind("invalid database: ", 0), 0u) << bad.error().message;
    const char* noCounter[] = {R"({"vehicles":[],"runs":[]})", R"({"next":0})", R"({"next":-2})", "null"};
    for (const char* t : noCounter) {
        auto s = releaseBackup(db(), t);
        ASSERT_FALSE(s) << t;
        EXPECT_EQ(s.error().message, "invalid database sequence");
    }
    EXPECT_FALSE(fs::exists(copy()));
}

TEST_F(ReleaseBackupTest, ACopyThatCannotBeReadIsReturnedAsItIs) {
    // Creating the child makes the copy's own path a non-empty directory, which cannot be read as
    // a file.
    fs::create_directories(copy() / "x");
    auto s = releaseBackup(db(), R"({"next":2})");
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().message.find("istniejąca kopia"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(copy()));
}

}  // namespace
}  // namespace vt
