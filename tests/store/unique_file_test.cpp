/*
 * Checks that uniqueFile creates a new file from a name pattern, hands it to a writer callback and
 * returns its path. The last star becomes digits, and a failed write or a refused pattern must
 * leave the folder as it was. Each test counts or reads the real entries of its own temporary
 * folder, not just the returned status.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "platform/files.h"
#include "store/database.h"
#include "support/testutil.h"

namespace vt {
namespace {

namespace fs = std::filesystem;

std::size_t entries(const fs::path& p) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(p), fs::directory_iterator()));
}

TEST(UniqueFile, WritesANewFileNamedByThePattern) {
    test::TempDir dir;
    std::set<std::string> names;
    for (int i = 0; i < 20; ++i) {
        auto p = uniqueFile(dir.str(), "Osiagi-*.csv", [](OutFile& f) { return f.write("a;b\r\n"); });
        ASSERT_TRUE(p) << p.error().message;
        std::string name = utf8(fsPath(*p).filename());
        EXPECT_TRUE(std::regex_match(name, std::regex("Osiagi-[0-9]+\\.csv"))) << name;
        EXPECT_EQ(fsPath(*p).parent_path(), dir.path());
        EXPECT_EQ(test::readFile(fsPath(*p)), "a;b\r\n");
        names.insert(name);
    }
    // The set drops duplicates, so 20 names from 20 calls with one pattern prove that no name was
    // given twice.
    EXPECT_EQ(names.size(), 20u);
}

TEST(UniqueFile, OnlyTheLastStarIsReplaced) {
#ifdef _WIN32
    GTEST_SKIP() << "a star cannot be part of a Windows file name";
#endif
    test::TempDir dir;
    auto p = uniqueFile(dir.str(), "a*b*.json", [](OutFile&) { return Status{}; });
    ASSERT_TRUE(p);
    // The first star stays in the name as a plain character, for example a*b17.json.
    EXPECT_TRUE(std::regex_match(utf8(fsPath(*p).filename()), std::regex("a\\*b[0-9]+\\.json")));
}

TEST(UniqueFile, AFailingWriterLeavesNoFile) {
    test::TempDir dir;
    auto p = uniqueFile(dir.str(), "Odzyskany-*.json", [](OutFile& f) -> Status {
        // Bytes are written before the failure, so the empty folder below shows that a started
        // file is removed as well.
        if (auto s = f.write("{\"half\":"); !s) return s;
        return fail("Brak danych");
    });
    ASSERT_FALSE(p);
    EXPECT_EQ(p.error().message, "Brak danych");
    EXPECT_EQ(entries(dir.path()), 0u);
}

TEST(UniqueFile, RefusesPatternsThatLeaveTheFolderAndMissingFolders) {
    test::TempDir dir;
    fs::create_directories(dir.path() / "sub");
    EXPECT_FALSE(uniqueFile(utf8(dir.path() / "sub"), "../x-*.csv", {}));
    // A backslash is an ordinary name character on POSIX, yet the pattern must be refused there
    // too.
    EXPECT_FALSE(uniqueFile(utf8(dir.path() / "sub"), "..\\x-*.csv", {}));
    // The one entry is sub itself; a file that climbed out of sub would be a second one.
    EXPECT_EQ(entries(dir.path()), 1u);
    EXPECT_FALSE(uniqueFile(utf8(dir.path() / "missing"), "x-*.csv", {}));
}

}  // namespace
}  // namespace vt
