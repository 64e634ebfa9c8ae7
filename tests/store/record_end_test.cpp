// The span finder of the parallel database reader must end every record
// exactly where a byte-by-byte bracket match ends it, whatever falls on the
// edges of its 64-byte blocks.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "store/record_end.h"

namespace vt {
namespace {

// The byte-by-byte matcher the reader used before: the reference.
const char* slowEnd(const char* q, const char* end, int maxDepth) {
    int depth = 0;
    while (q < end) {
        char c = *q++;
        if (c == '"') {
            while (q < end && *q != '"') q += *q == '\\' ? 2 : 1;
            if (q >= end) return nullptr;
            ++q;
        } else if (c == '{' || c == '[') {
            if (++depth > maxDepth) return nullptr;
        } else if ((c == '}' || c == ']') && --depth == 0) {
            return q;
        }
    }
    return nullptr;
}

long endAt(const std::string& s, int maxDepth = 500) {
    const char* e = recordEnd(s.data(), s.data() + s.size(), maxDepth);
    return e ? e - s.data() : -1;
}
long slowAt(const std::string& s, int maxDepth = 500) {
    const char* e = slowEnd(s.data(), s.data() + s.size(), maxDepth);
    return e ? e - s.data() : -1;
}

TEST(RecordEnd, EndsWhereTheBracketsCloseOutsideStrings) {
    struct Case {
        std::string text;
        long end;
    };
    std::string pad(70, 'x');
    const Case cases[] = {
        {"{}", 2},
        {"{},{}", 2},
        {R"({"a":[1,{"b":2}]} tail)", 17},
        {R"({"s":"}]{["})", 12},
        {R"({"s":"a\"}"})", 12},
        {R"({"s":"a\\"})", 11},
        {"{\"" + pad + "}\"}", 75},
        {"{\"" + pad + "\"}", 74},
        {"{", -1},
        {R"({"open)", -1},
        {R"({"a\)", -1},
        {"[" + std::string(200, '[') + std::string(201, ']'), 402},
        {"{\\}", 3},  // a backslash outside a string means nothing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(endAt(c.text), c.end) << c.text;
        EXPECT_EQ(slowAt(c.text), c.end) << c.text;
    }
    std::string deep = std::string(10, '[') + std::string(10, ']');
    EXPECT_EQ(endAt(deep, 10), 20);
    EXPECT_EQ(endAt(deep, 9), -1);
}

TEST(RecordEnd, EscapesAndBracketsOnEveryBlockEdgeAgreeWithTheByteMatcher) {
    // A backslash, quote or bracket at each offset around the 64-byte edges,
    // and random texts made of the bytes that matter.
    for (int at = 0; at < 200; ++at) {
        for (const char* piece : {"\\\"", "\\\\", "\"", "}", "{\"a\":\"]\"}", "\\"}) {
            std::string s = "{\"k\":\"";
            s += std::string(static_cast<std::size_t>(at), 'a');
            s += piece;
            s += "\",\"z\":[1,2]}" + std::string(90, ' ') + "}";
            ASSERT_EQ(endAt(s), slowAt(s)) << at << " " << piece;
        }
    }
    // Escapes everywhere, and escapes so rare that most blocks have none
    // (those blocks are matched without looking at each quote).
    std::mt19937 gen(7);
    const std::string dense = "{}[]\"\\a, ", sparse = "{}[]\"\"\"\"aaaaaaaaaaaa, ";
    for (int n = 0; n < 6000; ++n) {
        bool rare = n % 2;
        const std::string& alphabet = rare ? sparse : dense;
        std::string s = "{";
        std::size_t len = gen() % (rare ? 2000 : 400);
        for (std::size_t i = 0; i < len; ++i)
            s += rare && gen() % 300 == 0 ? '\\' : alphabet[gen() % alphabet.size()];
        ASSERT_EQ(endAt(s), slowAt(s)) << s;
        ASSERT_EQ(endAt(s, 3), slowAt(s, 3)) << s;
        ASSERT_EQ(endAt(s, 40), slowAt(s, 40)) << s;
    }
}

}  // namespace
}  // namespace vt
