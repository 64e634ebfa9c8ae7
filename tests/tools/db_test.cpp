#include <gtest/gtest.h>

#include "tools/cli_runner.h"

#include "cli/registry.h"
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

TEST(DbCheckCommand, ABrokenFileFailsWithItsErrorOnStderr) {
    test::TempDir dir;
    const char* broken[] = {R"({"vehicles":[],"runs":[{"id":1,)", R"({"runs":"x"})", R"({"next":2.5})"};
    for (const char* b : broken) {
        test::writeFile(dir.path() / kDatabaseFile, b);
        auto r = runCheck({dir.str()});
        EXPECT_EQ(r.status, 1) << b;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("nieprawidłow"), std::string::npos) << r.err;
    }
    EXPECT_EQ(runCheck({}).status, 2);
}

}  // namespace
}  // namespace vt
