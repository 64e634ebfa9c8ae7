/*
 * Runs the "db check" subcommand in-process on databases written into temporary folders, and
 * compares its exit status, the one-line JSON on stdout and the Polish text on stderr. Status 0
 * means the database could be opened, 1 that the folder or a file was refused, and 2 that the
 * command line was incomplete. The table test sets a database beside a release copy, and also
 * proves that checking changes nothing in the folder.
 */
#include <gtest/gtest.h>

#include "tools/cli_runner.h"

#include <filesystem>
#include <optional>

#include "cli/registry.h"
#include "model/json_io.h"
#include "platform/files.h"
#include "store/database.h"
#include "support/testutil.h"

namespace vt {
namespace {


vt::test::CliRun runCheck(const vt::cli::Args& args) { return vt::test::runCommand("db check", args); }

TEST(DbCheckCommand, SummarisesAValidDatabase) {
    test::TempDir dir;
    // The samples inside a run are not counted: one vehicle and two runs are expected, and "next"
    // is reported as stored, one above the highest id.
    test::writeFile(dir.path() / kDatabaseFile,
                    R"({"vehicles":[{"id":1,"name":"A"}],"runs":[{"id":2,"raw":[{"t":0}]},{"id":3}],"next":4})");
    auto r = runCheck({dir.str()});
    EXPECT_EQ(r.status, 0);
    // The whole text is compared, so the order of the keys and the single closing newline are
    // fixed as well.
    EXPECT_EQ(r.out, "{\"next\":4,\"runs\":2,\"vehicles\":1}\n");
    EXPECT_EQ(r.err, "");
}

TEST(DbCheckCommand, AMissingFileIsTheEmptyDatabase) {
    test::TempDir dir;
    auto r = runCheck({dir.str()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "{\"next\":1,\"runs\":0,\"vehicles\":0}\n");
}

TEST(DbCheckCommand, AFolderThatIsNotThereFails) {
    test::TempDir dir;
    std::string missing = vt::utf8(dir.path() / "brak");
    auto r = runCheck({missing});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Nie ma folderu " + missing + "\n");
    auto j = parseJson(r.out);
    ASSERT_TRUE(j) << r.out;
    EXPECT_EQ(str(*j, "error"), "Nie ma folderu " + missing);
    // The check must not create the folder it has just reported as missing.
    EXPECT_FALSE(std::filesystem::exists(vt::fsPath(missing)));

    // A path that exists but is a plain file has its own message.
    test::writeFile(dir.path() / "plik", "x");
    r = runCheck(vt::cli::Args{vt::utf8(dir.path() / "plik")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("nie jest folderem"), std::string::npos) << r.err;
}

TEST(DbCheckCommand, ABrokenFileFailsWithItsErrorOnStderrAndInTheJson) {
    test::TempDir dir;
    // Three ways to be broken: text that stops midway, a list replaced by a string, and a counter
    // that is not a whole number.
    const char* broken[] = {R"({"vehicles":[],"runs":[{"id":1,)", R"({"runs":"x"})", R"({"next":2.5})"};
    for (const char* b : broken) {
        test::writeFile(dir.path() / kDatabaseFile, b);
        auto r = runCheck({dir.str()});
        EXPECT_EQ(r.status, 1) << b;
        // The word is cut before its ending, so its inflected forms match too.
        EXPECT_NE(r.err.find("nieprawidłow"), std::string::npos) << r.err;
        auto j = parseJson(r.out);
        ASSERT_TRUE(j) << r.out;
        EXPECT_EQ(str(*j, "error") + "\n", r.err);
    }
    EXPECT_EQ(runCheck({}).status, 2);
}

// The check runs every check of the start, the one-time copy's included,
// with the start's messages, and leaves the folder exactly as it was.
TEST(DbCheckCommand, ChecksTheOneTimeCopyAsTheStartDoesAndWritesNothing) {
    const std::string db = R"({"vehicles":[],"runs":[{"id":1}],"next":2})";
    const std::string backupFailed = "Nie można wykonać kopii bazy przed pierwszym uruchomieniem 1.0.0: ";
    struct Case {
        const char* name;
        std::string database;
        std::optional<std::string> copy;
        int status;
        std::string err;  // %c stands for the copy's path
    } cases[] = {
        {"no copy yet", db, std::nullopt, 0, ""},
        {"intact copy", db, db, 0, ""},
        {"negative counter", R"({"vehicles":[],"runs":[],"next":-5})", std::nullopt, 1,
         backupFailed + "invalid database sequence"},
        {"negative counter, copy there", R"({"vehicles":[],"runs":[],"next":-5})", db, 1,
         backupFailed + "invalid database sequence"},
        {"copy of another shape", db, R"({"vehicles":[]})", 1, backupFailed + "istniejąca kopia jest uszkodzona: %c"},
        {"torn copy", db, db.substr(0, 17), 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        std::string copy = vt::utf8(dir.path() / kReleaseBackupFile);
        test::writeFile(dir.path() / kDatabaseFile, c.database);
        // A case without a copy leaves the file out altogether, which differs from an empty one.
        if (c.copy) test::writeFile(copy, *c.copy);
        auto r = runCheck({dir.str()});
        EXPECT_EQ(r.status, c.status);
        std::string err = c.err;
        // The temporary path is known only here, so the two characters of the placeholder are
        // swapped for it now.
        if (auto at = err.find("%c"); at != std::string::npos) err.replace(at, 2, copy);
        EXPECT_EQ(r.err, err.empty() ? "" : err + "\n");
        auto j = parseJson(r.out);
        ASSERT_TRUE(j) << r.out;
        // Only the torn copy gets here: it passes with status 0 although its 17 characters differ
        // from the database.
        if (c.status == 0 && c.copy && *c.copy != db)
            EXPECT_EQ(str(*j, "notice"), releaseCopyNotice(ReleaseCopy::Torn, utf8(dir.path() / kDatabaseFile), false));
        else
            EXPECT_FALSE(j->contains("notice"));
        // Nothing written: the copy as it was (or still none), nothing new.
        EXPECT_EQ(std::filesystem::exists(copy), c.copy.has_value());
        if (c.copy) {
            EXPECT_EQ(test::readFile(copy), *c.copy);
        }
        // Each regular file adds 1: the database alone gives 1, with a copy 2, so a leftover
        // temporary file would show.
        std::size_t files = 0;
        for (auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
        EXPECT_EQ(files, c.copy ? 2u : 1u);
    }
}

TEST(DbCheckCommand, AParseErrorNamesTheDatabaseFile) {
    test::TempDir dir;
    test::writeFile(dir.path() / kDatabaseFile, R"({"runs":[{"id":1,)");
    auto r = runCheck({dir.str()});
    EXPECT_EQ(r.status, 1);
    // rfind from position 0 is a prefix test; the byte offset after it stays open.
    EXPECT_EQ(r.err.rfind("Plik bazy " + vt::utf8(dir.path() / kDatabaseFile) + ": nieprawidłowy JSON (bajt ", 0), 0u)
        << r.err;
}

}  // namespace
}  // namespace vt
