#include <gtest/gtest.h>

#include <cmath>

#include "model/json_io.h"
#include "model/sample.h"

using vt::Json;

TEST(JsonWriter, CompactSortedAndShortestNumbers) {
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
    for (double x : {0.1, 1.0 / 3, 2.2250738585072014e-308, 1.7976931348623157e308, 5e-324, 47.123456789012345,
                     -123.456e-9}) {
        std::string out;
        ASSERT_TRUE(vt::appendJsonNumber(out, x));
        EXPECT_EQ(std::strtod(out.c_str(), nullptr), x) << out;
    }
}

TEST(JsonWriter, EscapesMarkupAndSeparators) {
    Json j = std::string("<a&b>\"\\\n\x01 \xE2\x80\xA8\xE2\x80\xA9 zażółć \xFF");
    auto s = vt::toJson(j);
    ASSERT_TRUE(s);
    EXPECT_EQ(*s, "\"\\u003ca\\u0026b\\u003e\\\"\\\\\\n\\u0001 \\u2028\\u2029 zażółć \\ufffd\"");
    auto back = vt::parseJson(*s);
    ASSERT_TRUE(back);
}

TEST(JsonWriter, RefusesNanAndInfinity) {
    for (double bad : {NAN, INFINITY, -INFINITY}) {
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
    EXPECT_TRUE(q(R"({"t":1,"v":1,"valid":true,"source":"UBX","sv":6,"sacc":0.15})"));
    EXPECT_FALSE(q(R"({"t":1,"v":1,"valid":true,"source":"UBX","sv":6,"sacc":0.151})"));
    EXPECT_FALSE(q(R"({"t":1,"v":1,"valid":true,"source":"UBX","sv":5,"sacc":0.05})"));
    EXPECT_FALSE(q(R"({"t":1,"v":-0.1,"valid":true,"source":"NMEA"})"));
    EXPECT_FALSE(q(R"({"t":1,"v":1,"valid":"true","source":"NMEA"})"));
    EXPECT_FALSE(q(R"({"t":1,"v":1,"source":"NMEA"})"));
    EXPECT_TRUE(q(R"({"t":1,"v":1,"valid":true,"source":"DEMO"})"));
}

namespace vt {
namespace {

TEST(ParseJson, AFaultIsSaidInPolishWithItsPlace) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"[1,2", "Nieprawidłowy JSON (wiersz 1, kolumna 5)"},
        {"{\n  \"a\": tru\n}", "Nieprawidłowy JSON (wiersz 2, kolumna 11)"},
        {"{\"ż\": x}", "Nieprawidłowy JSON (wiersz 1, kolumna 7)"},  // a letter is one column, not two bytes
    };
    for (const Case& c : cases) {
        auto r = parseJson(c.text);
        ASSERT_FALSE(r) << c.text;
        EXPECT_EQ(r.error().message, c.message) << c.text;
    }
    EXPECT_TRUE(parseJson("{\"a\":1}"));
}

}  // namespace
}  // namespace vt
