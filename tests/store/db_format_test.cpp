/*
 * Pins down the database's text form from both sides: what databaseText writes, and what
 * parseDatabase and checkDatabase accept. Many tests go in a circle, from text to a Database and
 * back to text, and ask for the same bytes, since a value that changed on the way would drift with
 * each load and store. parseDatabase builds the records, while checkDatabase gives back only the
 * counter, and the two have to agree on which texts are valid. The second argument of both is the
 * counter's value when the text has none. checkStorable refuses, before writing, records nested
 * too deeply. The tests share no state; several start from the run that sampleRun builds.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "model/json_io.h"
#include "store/db_format.h"
#include "support/testutil.h"

namespace vt {
namespace {

// A run keeps its samples apart from its other fields: the JSON goes into fields, and raw is
// filled by hand. The unknown key zz_unknown is there to show that a run's unfamiliar keys
// survive.
Run sampleRun() {
    Run r;
    r.fields = Json::parse(R"({"id":1,"vehicle_id":null,"created":"2024-03-07 18:05:09","label":"BASE",
        "demo":false,"profile":{"mass":1450,"cda":0.62},"result":{"peak_hp":101.25,"curve":[{"rpm":3000,"hp":80.5}]},
        "zz_unknown":"kept"})");
    Sample s;
    s.setT(12.04);
    s.setV(27.5);
    s.setValid(true);
    s.setSource("UBX");
    // The member is assigned directly, so its presence has to be marked as well; without the flag
    // the sample would not count as having a fix.
    s.fix = 3;
    s.set(Sample::kFix);
    r.raw.push_back(s);
    // Copied before the phase is set, so the first sample has no phase and the second has
    // everything the first has and more.
    Sample c = s;
    c.setPhase("coast");
    // A key kept as plain JSON beside the sample's own members. The writer has to merge the two in
    // key order, which puts gspeed_raw between fix and phase.
    c.extra = Json{{"gspeed_raw", 12345}};
    r.raw.push_back(c);
    return r;
}

TEST(DbFormat, WritesTopLevelInFileOrderAndRecordKeysInByteOrder) {
    Database db;
    db.runs.push_back(sampleRun());
    // The keys are given out of order on purpose. In byte order a capital comes before the small
    // letters, so Zeta is written first, ahead of favorite. The vehicles come before the runs in
    // the text although they were added later.
    db.vehicles.push_back(Json{{"name", "Golf"}, {"id", 2}, {"favorite", true}, {"Zeta", 1}});
    db.next = 3;
    auto text = databaseText(db);
    ASSERT_TRUE(text) << text.error().message;
    EXPECT_EQ(*text,
              R"({"vehicles":[{"Zeta":1,"favorite":true,"id":2,"name":"Golf"}],"runs":[{"created":"2024-03-07 18:05:09",)"
              R"("demo":false,"id":1,"label":"BASE","profile":{"cda":0.62,"mass":1450},)"
              R"("raw":[{"fix":3,"source":"UBX","t":12.04,"v":27.5,"valid":true},)"
              R"({"fix":3,"gspeed_raw":12345,"phase":"coast","source":"UBX","t":12.04,"v":27.5,"valid":true}],)"
              R"("result":{"curve":[{"hp":80.5,"rpm":3000}],"peak_hp":101.25},"vehicle_id":null,"zz_unknown":"kept"}],"next":3})");
}

TEST(DbFormat, VerticalVelocityIsKeptAndOlderSamplesStayWithoutIt) {
    Database db;
    db.runs.push_back(sampleRun());
    // An eighth has an exact binary form, so the value read back can be compared with plain
    // equality. The flag is set on the first sample only, and the second must stay without the
    // key.
    db.runs[0].raw[0].vd = -0.125;
    db.runs[0].raw[0].set(Sample::kVd);
    auto text = databaseText(db);
    ASSERT_TRUE(text) << text.error().message;
    EXPECT_NE(text->find(R"("t":12.04,"v":27.5,"valid":true,"vd":-0.125})"), std::string::npos) << *text;
    auto back = parseDatabase(*text, 1);
    ASSERT_TRUE(back) << back.error().message;
    const vt::Run& r = back->db.runs.at(0);
    ASSERT_TRUE(r.raw.at(0).has(Sample::kVd));
    EXPECT_EQ(r.raw[0].vd, -0.125);
    EXPECT_FALSE(r.raw.at(1).has(Sample::kVd));
    // Writing what was read must not add vd to the sample that had none.
    EXPECT_EQ(*databaseText(back->db), *text);
    // A non-number under the key is kept aside, not read as a velocity.
    auto odd = parseDatabase(R"({"vehicles":[],"runs":[{"id":1,"raw":[{"t":1,"vd":"up"}]}],"next":2})", 1);
    ASSERT_TRUE(odd) << odd.error().message;
    EXPECT_FALSE(odd->db.runs.at(0).raw.at(0).has(Sample::kVd));
    EXPECT_NE(databaseText(odd->db)->find(R"("vd":"up")"), std::string::npos);
    // The flag set above is still on, so the writer meets the NaN, for which JSON has no form, and
    // has to refuse the whole database.
    db.runs[0].raw[0].vd = std::nan("");
    EXPECT_FALSE(databaseText(db));
}

TEST(DbFormat, EmptyDatabaseStillHasBothLists) {
    auto text = databaseText(Database{});
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, R"({"vehicles":[],"runs":[],"next":1})");
}

TEST(DbFormat, RoundTripIsByteExact) {
    Database db;
    db.runs.push_back(sampleRun());
    db.runs.push_back(sampleRun());
    // Whichever number type the reader picks for this id, the second text must have the same bytes
    // as the first.
    db.runs[1].fields["id"] = 2.0;  // read back from an old file as a double
    db.vehicles.push_back(Json{{"name", "Ż<ółw>&"}, {"id", 4}, {"s", "\xE2\x80\xA8"}});
    db.next = 5;
    auto first = databaseText(db);
    ASSERT_TRUE(first);
    auto parsed = parseDatabase(*first, 1);
    ASSERT_TRUE(parsed) << parsed.error().message;
    auto second = databaseText(parsed->db);
    ASSERT_TRUE(second);
    EXPECT_EQ(*first, *second);
    // Makes sure that the escapes are really in the text, as the comparison above would also hold
    // if both writes left them out.
    EXPECT_NE(first->find("\\u003c"), std::string::npos);
    EXPECT_NE(first->find("\\u2028"), std::string::npos);
}

TEST(DbFormat, WhatWasWrittenReadsBackToTheSameText) {
    // Each of these once changed between a first and a second write.
    const char* texts[] = {
        R"({"runs":[{"a":-0,"b":-0.0,"c":[-0e5],"raw":[{"t":-0,"x":-0}]}],"next":2})",
        R"({"runs":[{"a":1e21,"b":1E-7,"c":123456789012345678,"d":0.1e1,"raw":[{"v":1e400}]}],"next":2})",
    };
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        auto first = parseDatabase(t, 1);
        if (!first) continue;  // out of range is an error, not a change
        auto w1 = databaseText(first->db);
        ASSERT_TRUE(w1);
        auto second = parseDatabase(*w1, 1);
        ASSERT_TRUE(second) << second.error().message;
        EXPECT_EQ(*databaseText(second->db), *w1);
    }
    auto p = parseDatabase(texts[0], 1);
    ASSERT_TRUE(p);
    // The spellings -0, -0.0 and -0e5 all end as -0: the sign is kept, the rest of the spelling is
    // not. The list of vehicles, absent from the input, is written as empty.
    EXPECT_EQ(*databaseText(p->db), R"({"vehicles":[],"runs":[{"a":-0,"b":-0,"c":[-0],"raw":[{"t":-0,"x":-0}]}],"next":2})");
}

TEST(DbFormat, NonFiniteNumbersAreRefused) {
    const double bad[] = {std::nan(""), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};
    // The bad value goes into three places that are stored differently: a vehicle's JSON, a member
    // of a sample, and a point deep in a run's fields. Each has its own database, so a refusal can
    // come only from that one value.
    for (double x : bad) {
        Database a;
        a.vehicles.push_back(Json{{"mass", x}});
        EXPECT_FALSE(databaseText(a)) << x;
        Database b;
        b.runs.push_back(sampleRun());
        b.runs[0].raw[1].v = x;
        EXPECT_FALSE(databaseText(b)) << x;
        Database c;
        c.runs.push_back(sampleRun());
        c.runs[0].fields["result"]["curve"][0]["hp"] = x;
        EXPECT_FALSE(databaseText(c)) << x;
    }
}

// A run without "raw" reads back with an empty list; everything else must
// be as the generic reader has it.
Json asGeneric(const Run& r, const Json& generic) {
    // Takes away the empty list only when the generic tree has no raw at all. If the reader lost
    // or invented samples, the list would still differ and the comparison would fail. Elements
    // that are not objects, such as a null run, pass through unchanged.
    Json j = runToJson(r);
    if (generic.is_object() && !generic.contains("raw") && j.is_object() && j.contains("raw") && j["raw"].empty())
        j.erase("raw");
    return j;
}

// The streaming reader must agree with a generic JSON reader on everything
// it keeps: the runs it builds, turned back into JSON, equal the generic tree.
TEST(DbFormat, ReaderAgreesWithGenericParser) {
    // The expected values come from Json::parse and not from hand-written results. Several texts
    // repeat a key; the generic parser keeps the last value, so the reader must let go of the
    // first one even if it had another type, as with "fast" followed by 3. The id
    // 12345678901234567890 does not fit a signed 64-bit number but does fit an unsigned one.
    const char* texts[] = {
        R"({"vehicles":[{"id":1,"name":"A","x":[1,2,{"y":null}]}],"runs":[],"next":2})",
        R"({"next":9,"runs":[{"id":3,"raw":[{"t":1e2,"v":-0.5E-3,"valid":true,"fix":"3","sv":7,"extra":{"a":[true]}}],"profile":{}}],"vehicles":[]})",
        R"({"vehicles":[],"runs":[{"id":1,"raw":[{"source":"NMEA","source":5}]}],"next":2})",
        R"({"vehicles":[],"runs":[{"id":1,"raw":[{"v":"fast","v":3}]}],"next":2})",
        R"({"vehicles":[],"runs":[{"id":1,"raw":[{"t":1},2,"x"]}],"next":2})",
        R"({"vehicles":[],"runs":[{"id":1,"raw":{"not":"a list"}}],"next":2})",
        R"({"vehicles":[],"runs":[{"id":1,"raw":null}],"next":2})",
        R"({"vehicles":[],"runs":[{"id":1,"raw":[{"t":1}],"raw":[{"t":2},{"t":3}]}],"next":2})",
        R"({"vehicles":[],"runs":[{"id":1,"raw":[1],"raw":[{"t":2}]}],"next":2})",
        R"({"vehicles":[],"runs":[{"label":"a\"b\\c\/d\b\f\n\r\t\u0041\u00f3\ud83d\ude00"}],"next":2})",
        R"( { "vehicles" : [ ] , "runs" : [ { "id" : 12345678901234567890 , "big" : 1.5e300 , "tiny": 1e-320 } ] , "next" : 2 } )",
        R"({"vehicles":[],"runs":[{"id":1,"raw":[{"phase":"coast","t":0.1,"v":20.000000000000004,"lat":52.2297700000001}]}],"next":2})",
    };
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        auto parsed = parseDatabase(t, 1);
        ASSERT_TRUE(parsed) << parsed.error().message;
        Json generic = Json::parse(t);
        // Stops the test on a different count, because the loop below uses one index for both
        // lists.
        ASSERT_EQ(parsed->db.runs.size(), generic["runs"].size());
        for (std::size_t i = 0; i < parsed->db.runs.size(); ++i) EXPECT_EQ(asGeneric(parsed->db.runs[i], generic["runs"][i]), generic["runs"][i]);
        ASSERT_EQ(parsed->db.vehicles.size(), generic["vehicles"].size());
        for (std::size_t i = 0; i < parsed->db.vehicles.size(); ++i)
            EXPECT_EQ(parsed->db.vehicles[i], generic["vehicles"][i]);
        // Writing what was read gives the same records once more.
        auto text = databaseText(parsed->db);
        ASSERT_TRUE(text) << text.error().message;
        auto again = parseDatabase(*text, 1);
        ASSERT_TRUE(again);
        // Compared with the tree of the first text and not with the first reading, so a mistake
        // made in both readings would still show.
        for (std::size_t i = 0; i < again->db.runs.size(); ++i)
            EXPECT_EQ(asGeneric(again->db.runs[i], generic["runs"][i]), generic["runs"][i]);
    }
}

TEST(DbFormat, UnknownTopLevelMembersAreDroppedAndListsDefault) {
    // Unlike an unknown key inside a run, an unknown member at the top is not kept. The flags tell
    // a missing list from an empty one, a difference that the written text no longer shows.
    auto p = parseDatabase(R"({"schema":7,"extra":{"deep":[1,2]},"next":4})", 1);
    ASSERT_TRUE(p) << p.error().message;
    EXPECT_FALSE(p->hasRuns);
    EXPECT_FALSE(p->hasVehicles);
    EXPECT_TRUE(p->hasNext);
    EXPECT_EQ(p->db.next, 4);
    EXPECT_EQ(*databaseText(p->db), R"({"vehicles":[],"runs":[],"next":4})");
}

TEST(DbFormat, NullValuesKeepDefaults) {
    // A null member counts as missing: the flag stays false and the counter keeps the starting
    // value of 1. A null inside the list of runs is different, since the list itself is there.
    struct Case {
        const char* text;
        std::int64_t next;
        bool hasRuns;
    } cases[] = {
        {"null", 1, false},
        {" null \n", 1, false},
        {R"({"vehicles":null,"runs":null,"next":null})", 1, false},
        {R"({"runs":[null,{"id":1}],"next":3})", 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto p = parseDatabase(c.text, 1);
        ASSERT_TRUE(p) << p.error().message;
        EXPECT_EQ(p->db.next, c.next);
        EXPECT_EQ(p->hasRuns, c.hasRuns);
    }
    // A null run stays a null element: nothing is invented for it.
    auto p = parseDatabase(R"({"runs":[null,{"id":1}],"next":3})", 1);
    // The run that is an object gains an empty raw list when written; the null one gains nothing.
    EXPECT_EQ(*databaseText(p->db), R"({"vehicles":[],"runs":[null,{"id":1,"raw":[]}],"next":3})");
}

TEST(DbFormat, CounterMustBeAWholeNumber) {
    // It is the value that counts, not the spelling: 7.0 and 7e0 are taken as 7. The number 1e19
    // is whole as well, but is refused because a signed 64-bit counter ends near 9.22e18.
    struct Case {
        const char* next;
        bool ok;
        std::int64_t value;
    } cases[] = {
        {"7", true, 7},    {"7.0", true, 7},    {"7e0", true, 7},   {"-3", true, -3},
        {"2.5", false, 0}, {"\"7\"", false, 0}, {"true", false, 0}, {"[7]", false, 0},
        {"1e19", false, 0}, {"99999999999999999999", false, 0},
    };
    for (const auto& c : cases) {
        std::string text = std::string(R"({"vehicles":[],"runs":[],"next":)") + c.next + "}";
        SCOPED_TRACE(text);
        auto p = parseDatabase(text, 1);
        EXPECT_EQ(bool(p), c.ok) << (p ? "" : p.error().message);
        if (p && c.ok) {
            EXPECT_EQ(p->db.next, c.value);
        }
        // Starts from 0 where the other reader started from 1. The accepted values are 7 and -3,
        // so a reader that fell back to its starting value would be noticed.
        auto n = checkDatabase(text, 0);
        EXPECT_EQ(bool(n), c.ok);
        if (n && c.ok) {
            EXPECT_EQ(*n, c.value);
        }
    }
}

TEST(DbFormat, InvalidTextsAreRefusedByBothReaders) {
    // Covers texts that are not JSON and texts that are JSON but no database, such as a list at
    // the top or a run that is a string. The label with a control character is pieced together,
    // since a raw literal does not interpret \x01; in the entry after it the backslash and the x
    // are meant to stay as they are.
    const char* bad[] = {
        "",
        "{",
        "[]",
        "42",
        R"("db")",
        R"({"vehicles":[],"runs":[],"next":2} x)",
        R"({"vehicles":[],"runs":[],"next":2,})",
        R"({"vehicles":[1],"runs":[]})",
        R"({"vehicles":[],"runs":["run"]})",
        R"({"vehicles":{},"runs":[]})",
        R"({"runs":[{"id":01}]})",
        R"({"runs":[{"id":1.}]})",
        R"({"runs":[{"id":-}]})",
        R"({"runs":[{"id":+1}]})",
        R"({"runs":[{"id":1e}]})",
        R"({"runs":[{"id":1e999}]})",
        R"({"runs":[{"id":1,"raw":[{"t":1e999}]}]})",
        R"({"runs":[{"label":"a)" "\x01" R"("}]})",
        R"({"runs":[{"label":"\x"}]})",
        R"({"runs":[{"label":"\u12"}]})",
        R"({"runs":[{"label":"open}]})",
        R"({"runs":[{"demo":tru}]})",
        R"({"runs":[{"raw":[{"t":1,}]}]})",
        R"({"runs":[{"raw":[{"t" 1}]}]})",
        R"({"runs":[{"raw":[{"t":1}}]})",
        R"({"runs":[{"raw":[{"t":1},]}]})",
        R"({'runs':[]})",
        R"({"next":NaN})",
        R"({"next":Infinity})",
    };
    for (const char* t : bad) {
        SCOPED_TRACE(t);
        auto p = parseDatabase(t, 1);
        EXPECT_FALSE(p);
        if (!p) {
            EXPECT_FALSE(p.error().message.empty());
        }
        EXPECT_FALSE(checkDatabase(t, 1));
    }
}

// The reader's shortcut for short decimals must give the very double a full
// parser gives, or values would drift by an ulp at every load and store.
TEST(DbFormat, NumbersReadExactlyAsAFullParserReadsThem) {
    // A fixed seed, and plain remainders in place of the library's distributions, give the same
    // literals on every platform, so a failure can be repeated.
    std::mt19937_64 gen(7);
    std::string text = R"({"runs":[{"n":[)";
    // Begins with the bracket that closes the list n. Both strings grow side by side in the loop,
    // and joined after it they make a single run with the same literals in n and in raw.
    std::string raw = "],\"raw\":[";
    std::vector<std::string> literals;
    for (int i = 0; i < 20000; ++i) {
        // Up to 17 digits, which goes past the 15 that a double always holds exactly, so both
        // short and long decimals come up.
        int digits = 1 + static_cast<int>(gen() % 17);
        std::string d;
        for (int k = 0; k < digits; ++k) d += static_cast<char>('0' + gen() % 10);
        while (d.size() > 1 && d[0] == '0') d.erase(0, 1);
        // The point may fall anywhere, both ends included. For the digits 1234, position 0 gives
        // 0.1234, position 1 gives 1.234, and position 4 gives the whole number 1234.
        std::size_t point = gen() % (d.size() + 1);
        std::string lit = (gen() % 2 ? "-" : "") + (point == 0 ? "0" : d.substr(0, point));
        if (point < d.size()) lit += "." + d.substr(point);
        // About one literal in four gets an exponent, from -25 to 24.
        if (gen() % 4 == 0) lit += "e" + std::to_string(static_cast<int>(gen() % 50) - 25);
        literals.push_back(lit);
        text += (i ? "," : "") + lit;
        // The same literal is also the time of a sample, because a run's fields and its samples
        // are kept in different forms and both must hold the same double.
        raw += std::string(i ? "," : "") + "{\"t\":" + lit + "}";
    }
    text += raw + "]}]}";
    auto p = parseDatabase(text, 1);
    ASSERT_TRUE(p) << p.error().message;
    const Json& n = p->db.runs[0].fields["n"];
    ASSERT_EQ(n.size(), literals.size());
    for (std::size_t i = 0; i < literals.size(); ++i) {
        double want = 0;
        // from_chars rounds correctly to the nearest double and serves as the reference.
        std::from_chars(literals[i].data(), literals[i].data() + literals[i].size(), want);
        double a = num(n[i]), b = p->db.runs[0].raw[i].t;
        // The bytes are compared, so a difference in the last bit is enough to fail. Zeros are let
        // through separately, because -0 and 0 are equal but differ in their sign bit.
        EXPECT_EQ(std::memcmp(&a, &want, sizeof a) == 0 || (a == 0 && want == 0), true) << literals[i];
        EXPECT_EQ(std::memcmp(&b, &want, sizeof b) == 0 || (b == 0 && want == 0), true) << literals[i];
    }
}

// A big list of runs is read on several threads; it must give what the
// one-thread check gives, faults included, with the same message.
TEST(DbFormat, ManyRunsReadOnThreadsAsInOrder) {
    Database db;
    for (int i = 0; i < 64; ++i) {
        vt::Run r = sampleRun();
        r.fields["id"] = i + 1;
        // Repeats the two original samples in turn, which makes 2 + 2100 = 2102 in each of the 64
        // runs.
        for (int k = 0; k < 2100; ++k) r.raw.push_back(r.raw[k % 2]);
        db.runs.push_back(r);
    }
    db.next = 65;
    auto text = databaseText(db);
    ASSERT_TRUE(text);
    // 9u << 20 is 9 MiB. If the sample text ever became shorter, this would fail instead of
    // letting the test go on with a text too small for its purpose.
    ASSERT_GT(text->size(), 9u << 20);
    auto p = parseDatabase(*text, 1);
    ASSERT_TRUE(p) << p.error().message;
    ASSERT_EQ(p->db.runs.size(), 64u);
    EXPECT_EQ(p->db.runs[63].id(), 64);
    EXPECT_EQ(p->db.runs[10].raw.size(), 2102u);
    EXPECT_EQ(*databaseText(p->db), *text);
    // Two faults in different runs: the first in the text is the one named.
    std::string broken = *text;
    std::size_t late = broken.find("\"id\":50,");
    std::size_t early = broken.find("\"id\":20,");
    ASSERT_NE(late, std::string::npos);
    // "id": takes five characters, so an offset of 6 is the second digit: 50 becomes 5@, and 20
    // becomes 2# on the next line. The later fault is spoiled first, but the order in the text is
    // what decides.
    broken[late + 6] = '@';
    broken[early + 6] = '#';
    auto bad = parseDatabase(broken, 1);
    auto checked = checkDatabase(broken, 1);
    ASSERT_FALSE(bad);
    ASSERT_FALSE(checked);
    EXPECT_EQ(bad.error().message, checked.error().message);
    // The message must give the byte of the earlier fault, counted from the start of the whole
    // text and not from the start of its run.
    EXPECT_NE(bad.error().message.find(std::to_string(early + 6)), std::string::npos) << bad.error().message;
    // A fault between runs is found by the plain reader.
    std::string noComma = *text;
    // As created is the first key of a written run, this pattern is found where one run ends and
    // the next begins. Blanking the comma leaves every run valid by itself and breaks only the
    // list around them.
    std::size_t between = noComma.find("},{\"created\"", noComma.size() / 2);
    noComma[between + 1] = ' ';
    EXPECT_FALSE(parseDatabase(noComma, 1));
    EXPECT_FALSE(checkDatabase(noComma, 1));
}

TEST(DbFormat, TinyNumbersUnderflowToZeroInsteadOfFailing) {
    // The smallest double above zero is about 4.9e-324, so 1e-400 has no closer value than zero. A
    // number too large is refused instead, as 1e999 is above. The sign of the zero is not checked,
    // since -0.0 equals 0.0.
    auto p = parseDatabase(R"({"runs":[{"a":1e-400,"raw":[{"t":-1e-400}]}]})", 1);
    ASSERT_TRUE(p) << p.error().message;
    EXPECT_EQ(num(p->db.runs[0].fields, "a"), 0.0);
    EXPECT_EQ(p->db.runs[0].raw[0].t, 0.0);
}

TEST(DbFormat, BrokenUtf8AndLoneSurrogatesBecomeReplacementCharacters) {
    std::string text = std::string(R"({"runs":[{"a":"x)") + "\xFF" + R"(y","b":"\ud800z","c":"\udc00"}]})";
    auto p = parseDatabase(text, 1);
    ASSERT_TRUE(p) << p.error().message;
    EXPECT_EQ(str(p->db.runs[0].fields, "a"), "x\xEF\xBF\xBDy");
    EXPECT_EQ(str(p->db.runs[0].fields, "b"), "\xEF\xBF\xBDz");
    EXPECT_EQ(str(p->db.runs[0].fields, "c"), "\xEF\xBF\xBD");
}

// A record may nest kMaxJsonDepth levels (a run's braces are its frame and
// do not count). Older versions wrote deeper ones; such a database still
// loads, its deep part kept as the text it was and written back unchanged,
// whether the runs are read in order or each on a thread (a big file).
TEST(DbFormat, AValueNestedPastTheLimitIsKeptAsItWas) {
    constexpr int L = kMaxJsonDepth;
    for (bool big : {false, true}) {
        for (int depth : {L, L + 1, 100000}) {
            SCOPED_TRACE(std::to_string(depth) + (big ? " big" : ""));
            // All three values are sized to reach the same depth. The profile takes one level, so
            // its value has depth - 1; the list of samples and the sample itself take two, so e
            // has depth - 2. In the vehicle below, its own braces take one.
            std::string run = R"({"id":1,"profile":{"x":)" + test::nestedJson(depth - 1, true) + R"(},"raw":[{"e":)" +
                              test::nestedJson(depth - 2) + R"(,"t":1}]})";
            std::string text = R"({"vehicles":[{"name":"a","x":)" + test::nestedJson(depth - 1) + "}],\"runs\":[" + run;
            // Adds 40 runs of about 250,000 bytes each, some 10 MB together, to get the big file;
            // with the first one that makes 41.
            if (big)
                for (int i = 2; i < 42; ++i)
                    text += R"(,{"id":)" + std::to_string(i) + R"(,"pad":")" + std::string(250000, 'x') + R"(","raw":[]})";
            text += R"(],"next":50})";
            auto parsed = parseDatabase(text, 1);
            ASSERT_TRUE(parsed) << parsed.error().message;
            EXPECT_EQ(*checkDatabase(text, 0), 50);
            ASSERT_EQ(parsed->db.runs.size(), big ? 41u : 1u);
            EXPECT_EQ(parsed->db.runs[0].raw.size(), 1u);
            // A part kept as text does not count as too deep, or a database that had just been
            // loaded could not be saved again.
            EXPECT_TRUE(checkStorable(parsed->db));
            auto back = databaseText(parsed->db);
            ASSERT_TRUE(back) << back.error().message;
            // Compared inside EXPECT_TRUE, so a failure does not print both texts, which run to
            // megabytes in the big case.
            EXPECT_TRUE(*back == text);
            // Broken deep inside is still no database, and said so.
            std::string broken = text;
            // Puts a comma before a closing brace, which JSON does not allow. Keeping a deep part
            // as text must not mean that its syntax goes unchecked.
            broken.replace(broken.find(R"("a":1})"), 6, R"("a":1,})");
            // Both entries of the list need one type, hence the Error built from the second
            // result. Searching with rfind from position 0 tests that the message begins with
            // these words; the byte number after them is left open.
            for (auto err : {parseDatabase(broken, 1).error(), Error{checkDatabase(broken, 0).error()}}) {
                EXPECT_EQ(err.code, kNotJsonText);
                EXPECT_EQ(err.message.rfind("nieprawidłowy JSON (bajt ", 0), 0u) << err.message;
            }
        }
    }
}

TEST(DbFormat, NothingDeeperThanTheReaderTakesIsStored) {
    Database db;
    db.runs.push_back(sampleRun());
    Json deep = Json::parse(test::nestedJson(kMaxJsonDepth));
    // The profile is level 1 and the value adds 500 more, so the total is 501.
    db.runs[0].fields["profile"]["x"] = deep;  // the profile one level past the limit
    auto refused = checkStorable(db);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "zbyt głębokie zagnieżdżenie (ponad 500 poziomów)");
    EXPECT_FALSE(databaseText(db));
    // Takes the first fault away, so that the refusals below can come only from the sample.
    db.runs[0].fields["profile"]["x"] = 1;
    // A sample sits in the run's list of samples: its own keys are on level 3.
    db.runs[0].raw[1].extra["deep"] = Json::parse(test::nestedJson(kMaxJsonDepth - 1));
    EXPECT_FALSE(checkStorable(db));
    EXPECT_FALSE(databaseText(db));
    // With the list and the sample as two levels, 498 more reach exactly 500 and are accepted,
    // while the 499 tried before made 501.
    db.runs[0].raw[1].extra["deep"] = Json::parse(test::nestedJson(kMaxJsonDepth - 2));
    EXPECT_TRUE(checkStorable(db));
    auto text = databaseText(db);
    ASSERT_TRUE(text);
    // The limit has to be the same on both sides: what the writer accepts at the very edge must
    // load again.
    EXPECT_TRUE(parseDatabase(*text, 1));
}

TEST(DbFormat, MissingCounterKeepsTheStartingValue) {
    // Different starting values show that the result is the caller's own and not a fixed default.
    EXPECT_EQ(*checkDatabase(R"({"vehicles":[],"runs":[]})", 0), 0);
    EXPECT_EQ(parseDatabase(R"({"vehicles":[],"runs":[]})", 1)->db.next, 1);
}

}  // namespace
}  // namespace vt
