// The start-up reads the database in place; what it sees and how it fails
// must be what a plain read gives.
#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "platform/mapped_file.h"
#include "support/testutil.h"

namespace vt {
namespace {

TEST(MappedFile, SeesTheBytesOfTheFileAsAReadGivesThem) {
    test::TempDir dir;
    std::string big(3 * 65536 + 17, 'x');
    for (std::size_t i = 0; i < big.size(); i += 97) big[i] = static_cast<char>(i % 256);
    const std::string texts[] = {"", "{\"next\":1}", std::string("a\0b\r\nc", 6), big};
    for (const std::string& t : texts) {
        auto p = dir.path() / "f.json";
        test::writeFile(p, t);
        auto m = mapFile(utf8(p));
        ASSERT_TRUE(m) << m.error().message;
        EXPECT_EQ(m->text(), t);
        // Moved, the view goes along. A store by rename while it is seen
        // replaces the file (POSIX) or is refused (Windows); the view never
        // changes. Released, the file can be replaced everywhere.
        MappedFile kept = std::move(*m);
        EXPECT_TRUE(m->text().empty());
        (void)writeFileAtomic(utf8(p), "other");
        EXPECT_EQ(kept.text(), t);
        kept.reset();
        EXPECT_TRUE(kept.text().empty());
        ASSERT_TRUE(writeFileAtomic(utf8(p), "again"));
        EXPECT_EQ(test::readFile(p), "again");
    }
}

TEST(MappedFile, FailsAsReadFileDoes) {
    test::TempDir dir;
    for (const std::string& path : {utf8(dir.path() / "missing.json"), utf8(dir.path())}) {
        auto m = mapFile(path);
        auto r = readFile(path);
        ASSERT_FALSE(m) << path;
        ASSERT_FALSE(r) << path;
        EXPECT_EQ(m.error().message, r.error().message);
        EXPECT_EQ(m.error().code, r.error().code);
    }
    EXPECT_EQ(mapFile(utf8(dir.path() / "missing.json")).error().code, kNotFound);
}

}  // namespace
}  // namespace vt
