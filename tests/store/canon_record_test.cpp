// The check reads the samples of a list the writer wrote with a short way
// for plain records, one that remembers the keys of the record before; any
// record it does not take goes the long way. Whichever way a list goes, it
// must be kept in the file exactly when its text is the writer's own, and a
// fault must be the one the building reader names, at the same byte.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "store/db_format.h"
#include "store/db_source.h"

namespace vt {
namespace {

struct Case {
    const char* raw;  // the text of a run's "raw" list
    bool kept;        // left in the file (the writer's own text), when it reads
};

const Case kCases[] = {
    // The writer's own text: kept, whatever the keys of the record before.
    {R"([{"alt":112.4,"source":"UBX","t":345600.04,"v":12,"valid":true},{"alt":112.5,"source":"UBX","t":345600.08,"v":12.05,"valid":false}])", true},
    {R"([{"alt":1,"t":2},{"alt":1,"tt":2},{"alt":1,"t":2}])", true},
    {R"([{"alt":1,"sv":2},{"alt":1,"svx":2},{"alt":1}])", true},
    {R"([{"alt":1},{"alt":1,"b":2,"c":3},{"alt":1,"b":2}])", true},
    {R"([{},{"a":1},{}])", true},
    {R"([{"a_key_longer_than_sixteen":1,"b":2},{"a_key_longer_than_sixteen":1,"b":2}])", true},
    {R"([{"a":true,"b":false,"c":null},{"a":true,"b":false,"c":null}])", true},
    {R"([{"a":{"b":1},"c":[1,2]},{"a":{"b":1},"c":[1,2]}])", true},
    {R"([{"h":0.46401000000000003,"l":52.231407999999995,"t":345621.16000000003}])", true},
    {R"([{"a":-12.5,"b":0,"c":0.00001,"d":1e-7}])", true},
    // Not the writer's text: read, but built.
    {R"([{"a":1,"b":2},{"b":1,"a":2}])", false},
    {R"([{"a":1,"b":2},{"a":1,"a":2}])", false},
    {R"([{"a":1,"b":2},{"a":1,"b":2,"b":3}])", false},
    {R"([{"a":1},{"a": 1}])", false},
    {R"([{"a":1},{"a":1} ])", false},
    {R"([{"a":1},{"a\u0062":1}])", false},
    {R"([{"s":"x"},{"s":"a<b"}])", false},
    {R"([{"a":1},{"a":1.50}])", false},
    {R"([{"a":1},{"a":1e5}])", false},
    {R"([{"a":1},{"a":1.0}])", false},
    {R"([{"a":1},{"a":0.46401000000000004}])", false},
    {R"([{"a":1},{"a":0.1000000000000000055511151231257827}])", false},
    // The writer's text too, but where it might not be, left to the writer.
    {R"([{"s":"x"},{"s":"Łódź"}])", false},
    {R"([{"a":1},{"a":-0}])", false},
    {R"([{"a":1},{"a":1234567890123456}])", false},
};

// Faults, each in a record after one whose keys the short way remembers.
const char* const kFaults[] = {
    R"([{"a":1,"b":2},{"a":1,"b"2}])",   R"([{"a":1,"b":2},{"a":1"b":2}])",  R"([{"a":1,"b":2},{"a":1,"b":}])",
    R"([{"a":1,"b":2},{"a":1,"b":tru}])", R"([{"a":1,"b":2},{"a":1,"b":nul}])", R"([{"a":1,"b":2},{"a":1,"b":2,}])",
    R"([{"a":1,"b":2},{"a":1,"b":00}])",  R"([{"a":1,"b":2},{"a":1,"b":-}])",   R"([{"a":1,"b":2},{"a":1,"b":1.}])",
    R"([{"a":1,"b":2},{"a":1,"b":"x)",  R"([{"a":1,"b":2},{"a":1,"b)",        R"([{"a":1,"b":2},{"a":1,"b":2)",
    R"([{"a":1,"b":2},{"a":1,"b":2}x])",  R"([{"a":1,"b":2},{"a":1,"b":"\q"}])",
};

std::string fileWith(const std::string& raw) {
    return R"({"vehicles":[],"runs":[{"id":1,"raw":)" + raw + R"(}],"next":2})";
}

std::shared_ptr<const RunSource> source() { return std::make_shared<FileRunSource>("database.json", FileStamp{}); }

TEST(CanonRecords, AListIsKeptExactlyWhenItIsTheWritersText) {
    for (const Case& c : kCases) {
        std::string text = fileWith(c.raw);
        auto lazy = parseDatabaseLazy(text, source(), 1);
        auto whole = parseDatabase(text, 1);
        ASSERT_TRUE(lazy) << c.raw << ": " << lazy.error().message;
        ASSERT_TRUE(whole) << c.raw;
        ASSERT_EQ(lazy->db.runs.size(), 1u);
        // What is kept is copied into the next file as it stands: it must
        // be what the writer itself makes of it.
        auto written = databaseText(whole->db);
        ASSERT_TRUE(written);
        if (c.kept) {
            EXPECT_EQ(*written, text) << c.raw;
        }
        EXPECT_EQ(lazy->db.runs[0].raw.lazy(), c.kept) << c.raw;
        EXPECT_EQ(lazy->db.runs[0].raw.count(), whole->db.runs[0].raw.count()) << c.raw;
    }
}

TEST(CanonRecords, AFaultIsNamedAsTheBuildingReaderNamesIt) {
    for (const char* raw : kFaults) {
        std::string text = fileWith(raw);
        auto lazy = parseDatabaseLazy(text, source(), 1);
        auto checked = checkDatabase(text, 1);
        auto whole = parseDatabase(text, 1);
        ASSERT_FALSE(whole) << raw;
        ASSERT_FALSE(lazy) << raw;
        ASSERT_FALSE(checked) << raw;
        EXPECT_EQ(lazy.error().message, whole.error().message) << raw;
        EXPECT_EQ(checked.error().message, whole.error().message) << raw;
    }
}

}  // namespace
}  // namespace vt
