/*
 * Checks the JSON text that goes in and out of the model layer, mostly against exact strings, so a
 * change in key order, number format, escaping or error wording fails here. Samples are read with
 * sampleFromJson and written with appendSample, and their output has to match the generic toJson
 * byte for byte. The depth tests drive reader and writer with the same nested texts, so that both
 * stop at one limit. No state passes from one test to another.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "model/json_io.h"
#include "model/sample.h"
#include "support/testutil.h"

using vt::Json;

TEST(JsonWriter, CompactSortedAndShortestNumbers) {
    // Keys go in as b, a, A and come out as A, a, b: the order is by byte, so capitals come first.
    // Among the numbers, 2.0 loses its fraction, -0.0 keeps its sign, and 1e20 is written out in
    // full while 1e21 gets an exponent.
    Json j{{"b", 1},
           {"a", Json::array({1.5, 2.0, -0.0, 1e21, 1e-7, 0.1, 123456789.0, 1e20, -999999999999999.0, 1e15, -3.0})},
           {"A", nullptr}};
    auto s = vt::toJson(j);
    ASSERT_TRUE(s);
    EXPECT_EQ(*s,
              R"({"A":null,"a":[1.5,2,-0,1e+21,1e-7,0.1,123456789,100000000000000000000,-999999999999999,)"
              R"(1000000000000000,-3],"b":1})");
}

TEST(JsonWriter, NumbersReadBackExactly) {
    // The list includes the smallest normal double, the largest finite one and the smallest
    // subnormal (5e-324). The comparison is exact, since a tolerance would hide a lost digit.
    for (double x : {0.1, 1.0 / 3, 2.2250738585072014e-308, 1.7976931348623157e308, 5e-324, 47.123456789012345,
                     -123.456e-9}) {
        std::string out;
        ASSERT_TRUE(vt::appendJsonNumber(out, x));
        EXPECT_EQ(std::strtod(out.c_str(), nullptr), x) << out;
    }
}

TEST(JsonWriter, EscapesMarkupAndSeparators) {
    // The bytes E2 80 A8 and E2 80 A9 are U+2028 and U+2029. FF can't occur in UTF-8, so it comes
    // out as the replacement character U+FFFD, and the text read back can't equal the input.
    Json j = std::string("<a&b>\"\\\n\x01 \xE2\x80\xA8\xE2\x80\xA9 zażółć \xFF");
    auto s = vt::toJson(j);
    ASSERT_TRUE(s);
    EXPECT_EQ(*s, "\"\\u003ca\\u0026b\\u003e\\\"\\\\\\n\\u0001 \\u2028\\u2029 zażółć \\ufffd\"");
    auto back = vt::parseJson(*s);
    ASSERT_TRUE(back);
}

TEST(JsonWriter, RefusesNanAndInfinity) {
    for (double bad : {NAN, INFINITY, -INFINITY}) {
        // The bad number sits in an object inside an array, so a check of the top level alone
        // would miss it.
        auto s = vt::toJson(Json{{"ok", 1}, {"deep", Json::array({Json{{"x", bad}}})}});
        ASSERT_FALSE(s);
        EXPECT_NE(s.error().message.find("unsupported value"), std::string::npos);
    }
}

TEST(SampleRecord, RoundTripKeepsUnknownAndOddKeys) {
    Json in = Json::parse(R"({"t":12.5,"v":"fast","valid":true,"sv":9,"source":"UBX","zz":[1,2],"phase":"coast","alt":3})");
    vt::Sample s = vt::sampleFromJson(in);
    EXPECT_EQ(s.t, 12.5);
    EXPECT_FALSE(s.has(vt::Sample::kV));  // a string is kept aside and reads as 0
    EXPECT_EQ(s.v, 0);
    std::string out;
    ASSERT_TRUE(vt::appendSample(out, s));
    // "v" comes back as "fast" although s.v reads as 0, so the writer has to use the text kept
    // aside and not the numeric field.
    EXPECT_EQ(out, R"({"alt":3,"phase":"coast","source":"UBX","sv":9,"t":12.5,"v":"fast","valid":true,"zz":[1,2]})");
}

TEST(SampleRecord, FastPathMatchesGenericWriter) {
    Json in = Json::parse(
        R"({"t":1.2,"v":3.4,"valid":false,"fix":3,"sv":12,"sacc":0.25,"lat":52.1,"lon":21.0,"heading":90.5,"headacc":1.5,"alt":100.25,"vacc":0.5,"source":"UBX"})");
    std::string fast;
    ASSERT_TRUE(vt::appendSample(fast, vt::sampleFromJson(in)));
    EXPECT_EQ(fast, *vt::toJson(in));
    // The vertical velocity sorts last, after "valid".
    in["vd"] = -0.375;
    // appendSample adds to the end of the string; without clearing, the first record would still
    // stand in front of the second.
    fast.clear();
    ASSERT_TRUE(vt::appendSample(fast, vt::sampleFromJson(in)));
    EXPECT_EQ(fast, *vt::toJson(in));
    EXPECT_TRUE(fast.ends_with(R"("valid":false,"vd":-0.375})")) << fast;
    vt::Sample bad = vt::sampleFromJson(in);
    bad.vd = NAN;
    EXPECT_FALSE(vt::appendSample(fast, bad));
}

TEST(SampleRecord, QualityRules) {
    auto q = [](const char* text) { return vt::quality(vt::sampleFromJson(Json::parse(text))); };
    EXPECT_TRUE(q(R"({"t":1,"v":1,"valid":true,"source":"NMEA"})"));
    // Both bounds are inclusive: 6 satellites with sacc 0.15 pass, while 0.151 or 5 satellites
    // fail. The NMEA and DEMO records pass without either field.
    EXPECT_TRUE(q(R"({"t":1,"v":1,"valid":true,"source":"UBX","sv":6,"sacc":0.15})"));
    EXPECT_FALSE(q(R"({"t":1,"v":1,"valid":true,"source":"UBX","sv":6,"sacc":0.151})"));
    EXPECT_FALSE(q(R"({"t":1,"v":1,"valid":true,"source":"UBX","sv":5,"sacc":0.05})"));
    EXPECT_FALSE(q(R"({"t":1,"v":-0.1,"valid":true,"source":"NMEA"})"));
    EXPECT_FALSE(q(R"({"t":1,"v":1,"valid":"true","source":"NMEA"})"));
    EXPECT_FALSE(q(R"({"t":1,"v":1,"source":"NMEA"})"));
    EXPECT_TRUE(q(R"({"t":1,"v":1,"valid":true,"source":"DEMO"})"));
}

// One limit for every value read or written: a record may nest
// kMaxJsonDepth levels; a run's own braces are a frame and do not count.
// Each case sits at the limit and just past it; ASan runs these too, so a
// walk over the deepest accepted value must fit the stack.
TEST(JsonDepth, ReaderAndWriterAgreeAtTheLimit) {
    constexpr int L = vt::kMaxJsonDepth;
    struct Case {
        int depth;
        int frames;
        bool mixed;
        bool accepted;
    } cases[] = {
        {L, 0, false, true},      {L + 1, 0, false, false}, {L, 0, true, true},
        {L + 1, 0, true, false},  {L + 1, 1, false, true},  {L + 2, 1, false, false},
        {1, 0, false, true},      {200000, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.depth) + " frames " + std::to_string(c.frames));
        std::string text = vt::test::nestedJson(c.depth, c.mixed);
        EXPECT_EQ(vt::jsonDepth(text), c.depth);
        auto j = vt::parseJson(text, c.frames);
        ASSERT_EQ(j.has_value(), c.accepted) << (j ? "" : j.error().message);
        if (!c.accepted) {
            // The reader reports the depth after taking off the frames: L + 2 levels with one
            // frame are reported as L + 1.
            EXPECT_EQ(j.error().message, "zbyt głębokie zagnieżdżenie (" + std::to_string(c.depth - c.frames) +
                                             " poziomów, najwyżej " + std::to_string(L) + ")");
            continue;
        }
        // What was read can be copied, compared and written back as it was.
        vt::Json copy = *j;
        EXPECT_EQ(copy, *j);
        auto back = vt::toJson(copy, c.frames);
        ASSERT_TRUE(back) << back.error().message;
        EXPECT_EQ(*back, vt::toJson(vt::Json::parse(text), c.frames).value());
        EXPECT_TRUE(vt::checkWritable(copy, c.frames));
        // Only cases exactly at the limit go on. For depth 1, one more level gives 2, which is
        // still allowed.
        if (c.depth - c.frames < L) continue;
        // One level more in memory than the reader accepts is refused by the
        // writer too, so no file can hold what a later read refuses.
        vt::Json deeper = c.mixed ? vt::Json::array({copy}) : vt::Json{{"a", copy}};
        auto refused = vt::toJson(deeper, c.frames);
        ASSERT_FALSE(refused);
        // The literal 500 ties this test to the value of kMaxJsonDepth, so changing the limit
        // means changing this text too.
        EXPECT_EQ(refused.error().message, "zbyt głębokie zagnieżdżenie (ponad 500 poziomów)");
        EXPECT_FALSE(vt::checkWritable(deeper, c.frames));
    }
}

TEST(JsonDepth, BracketsInsideStringsAreText) {
    // Depth 2 is the outer object plus [1]. The escaped quote doesn't end the string, so the
    // brackets after it don't count either.
    EXPECT_EQ(vt::jsonDepth(R"({"a":"[[[{{\"[[","b":[1]})"), 2);
    EXPECT_TRUE(vt::parseJson("\"" + std::string(100000, '[') + "\""));
}

TEST(JsonReader, FaultsArePolishAndNameTheByte) {
    // Counted from zero, the text up to the comma fills bytes 0 to 6, and the closing brace is
    // byte 7.
    auto bad = vt::parseJson(R"({"a":1,})");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message, "nieprawidłowy JSON (bajt 7): nieoczekiwany znak");
    auto cut = vt::parseJson(R"({"a":[1,)");
    ASSERT_FALSE(cut);
    EXPECT_EQ(cut.error().message, "nieprawidłowy JSON: tekst urywa się przed końcem");
}

TEST(JsonWriter, AKeptTextIsWrittenBackByteForByte) {
    // Three times the limit would be refused as parsed JSON, but a kept text passes the depth
    // check and is copied out unparsed.
    std::string deep = vt::test::nestedJson(3 * vt::kMaxJsonDepth, true);
    vt::Json rec{{"x", vt::keptJson(deep)}, {"y", 2}};
    EXPECT_TRUE(vt::checkWritable(rec));
    EXPECT_EQ(vt::toJson(rec).value(), R"({"x":)" + deep + R"(,"y":2})");
    vt::Json copy = rec;
    EXPECT_TRUE(vt::isKeptJson(copy["x"]));
}
