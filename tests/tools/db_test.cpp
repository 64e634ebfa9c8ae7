/*
 * Runs the db check command on temporary folders and compares its status, its JSON summary and its
 * error text. An absent database file counts as an empty database, while an absent folder, or a
 * file in its place, is an error.
 */
#include <gtest/gtest.h>

#include "tools/cli_runner.h"

#include <filesystem>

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
    test::writeFile(dir.path() / kDatabaseFile,
                    R"({"vehicles":[{"id":1,"name":"A"}],"runs":[{"id":2,"raw":[{"t":0}]},{"id":3}],"next":4})");
    auto r = runCheck({dir.str()});
    EXPECT_EQ(r.status, 0);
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
    // The check must not create the folder it was asked about.
    EXPECT_FALSE(std::filesystem::exists(vt::fsPath(missing)));

    test::writeFile(dir.path() / "plik", "x");
    r = runCheck(vt::cli::Args{vt::utf8(dir.path() / "plik")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("nie jest folderem"), std::string::npos) << r.err;
}

TEST(DbCheckCommand, ABrokenFileFailsWithItsErrorOnStderrAndInTheJson) {
    test::TempDir dir;
    // One text breaks off in the middle, one gives runs the wrong type and one has a fractional
    // next number.
    const char* broken[] = {R"({"vehicles":[],"runs":[{"id":1,)", R"({"runs":"x"})", R"({"next":2.5})"};
    for (const char* b : broken) {
        test::writeFile(dir.path() / kDatabaseFile, b);
        auto r = runCheck({dir.str()});
        EXPECT_EQ(r.status, 1) << b;
        // The word is cut before its ending so that differently inflected Polish messages match.
        EXPECT_NE(r.err.find("nieprawidłow"), std::string::npos) << r.err;
        auto j = parseJson(r.out);
        ASSERT_TRUE(j) << r.out;
        EXPECT_EQ(str(*j, "error") + "\n", r.err);
    }
    // Leaving out the folder is a usage error, unlike the failures above, which give 1.
    EXPECT_EQ(runCheck({}).status, 2);
}

}  // namespace
}  // namespace vt
