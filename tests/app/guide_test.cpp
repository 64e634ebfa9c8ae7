/*
 * Writes the guide into a temporary folder and checks the file by content, by write time and by
 * what is left beside it. One test covers the first write, the unchanged page and the replacement;
 * the other covers the two failures.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/guide.h"
#include "support/testutil.h"

namespace vt {
namespace {

namespace fs = std::filesystem;

TEST(Guide, IsWrittenOnceAndReplacedWhenItsBytesDiffer) {
    test::TempDir dir;
    auto first = writeGuide(dir.str(), "<html>v1</html>");
    ASSERT_TRUE(first) << first.error().message;
    EXPECT_EQ(fs::path(*first), dir.path() / kGuideFile);
    EXPECT_EQ(test::readFile(*first), "<html>v1</html>");

    // The same page again leaves the file as it is.
    auto before = fs::last_write_time(*first);
    ASSERT_TRUE(writeGuide(dir.str(), "<html>v1</html>"));
    EXPECT_EQ(fs::last_write_time(*first), before);

    // A newer program's guide, or a page cut short, is replaced whole.
    for (const char* page : {"<html>v2 dłuższa strona</html>", "<html>"}) {
        // The second page is shorter than the first, so leftover bytes of the longer one would
        // show.
        auto again = writeGuide(dir.str(), page);
        ASSERT_TRUE(again);
        EXPECT_EQ(test::readFile(*again), page);
    }
    EXPECT_FALSE(fs::exists(dir.path() / "instrukcja.html.tmp"));
}

TEST(Guide, AMissingPageOrFolderIsAPolishError) {
    test::TempDir dir;
    auto empty = writeGuide(dir.str(), "");
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().message, "Instrukcja nie jest dołączona do tego programu");
    auto nowhere = writeGuide((dir.path() / "brak" / "folderu").string(), "<html></html>");
    ASSERT_FALSE(nowhere);
    // Only the start is compared, because the reason after it depends on the system.
    EXPECT_EQ(nowhere.error().message.rfind("Nie udało się zapisać instrukcji: ", 0), 0u) << nowhere.error().message;
}

}  // namespace
}  // namespace vt
