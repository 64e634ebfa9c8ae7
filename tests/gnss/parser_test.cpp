/*
 * Pins down how the stream parser turns raw receiver bytes into records: binary UBX frames, NMEA
 * sentences, and noise mixed with both. Most tests build a byte string with a fixture or with
 * sentence(), feed it to a fresh parser, and compare the records that come out and the bytes still
 * pending. A parser keeps state between feeds (the unfinished tail, the week count, whether UBX
 * was seen), so tests about splitting, rollover or precedence reuse one parser on purpose. The
 * last tests cover the rule for a good sample, the count of rejected frames and the GGA time of
 * day.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>

#include "gnss/gga.h"
#include "gnss/nmea.h"
#include "gnss/parser.h"
#include "gnss/ubx_fixture.h"
#include "model/json_io.h"

using vt::Parser;
using vt::Sample;
using vt::test::Pvt;
using vt::test::pvtFrame;
using vt::test::samples;

namespace {

// Frames a body as an NMEA sentence. The checksum is the XOR of the characters between "$" and
// "*", so the body must hold neither sign. The result is six bytes longer than the body: "$", "*",
// two hex digits, CR and LF. The tests that damage a checksum digit count back from the end and
// rely on that layout.
std::string sentence(const std::string& body, bool lowerHex = false) {
    unsigned x = 0;
    for (char c : body) x ^= static_cast<unsigned char>(c);
    char ck[8];
    std::snprintf(ck, sizeof ck, lowerHex ? "%02x" : "%02X", x);
    return "$" + body + "*" + ck + "\r\n";
}

// The 67-character body that most NMEA tests share: 12:35:19.50 on 23 March 1994 at 22.4 knots. It
// has no "$" and no checksum, so each test can frame it correctly or wrongly.
const std::string kRmc = "GPRMC,123519.50,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W";

}  // namespace

TEST(ParserUbx, NavPvtFieldsAndScaling) {
    Parser p;
    auto recs = p.feed(pvtFrame(Pvt{}));
    ASSERT_EQ(recs.size(), 1u);
    // std::get throws when the record is of another kind, so a wrong record type fails the test
    // here.
    const Sample& s = std::get<Sample>(recs[0]);
    EXPECT_DOUBLE_EQ(s.t, 100.0);
    EXPECT_DOUBLE_EQ(s.v, 12.345);
    EXPECT_TRUE(s.valid);
    EXPECT_EQ(s.fix, 3);
    EXPECT_EQ(s.sv, 12);
    EXPECT_DOUBLE_EQ(s.sacc, 0.08);
    EXPECT_DOUBLE_EQ(s.lat, -45.8775286);
    EXPECT_DOUBLE_EQ(s.lon, 170.5001306);
    EXPECT_DOUBLE_EQ(s.heading, 217.87649);
    EXPECT_DOUBLE_EQ(s.headacc, 12.34567);
    EXPECT_DOUBLE_EQ(s.alt, 27.443);
    EXPECT_DOUBLE_EQ(s.vacc, 1.25);
    EXPECT_DOUBLE_EQ(s.vd, -1.234);
    EXPECT_EQ(s.source, "UBX");
    // The thirteen keys and the vertical velocity, never the phase.
    std::string line;
    ASSERT_TRUE(vt::appendRecord(line, recs[0]));
    auto j = vt::parseJson(line);
    ASSERT_TRUE(j);
    // The keys are joined and compared as one string, so an additional key fails as surely as a
    // missing one.
    std::string keys;
    for (auto it = j->begin(); it != j->end(); ++it) keys += it.key() + " ";
    EXPECT_EQ(keys, "alt fix headacc heading lat lon sacc source sv t v vacc valid vd ");
    EXPECT_FALSE(s.has(Sample::kPhase));
    EXPECT_EQ(p.pending(), 0u);
}

// Negative raw values must be read as signed. Taken as an unsigned 32-bit number, a speed of -5
// mm/s would become 4294967.291 m/s instead of -0.005. The parser passes the negative speed on
// unchanged; turning it down is left to vt::quality.
TEST(ParserUbx, NegativeFieldsKeepTheirSign) {
    Pvt f;
    f.gspeed = -5;
    f.head = -1;
    f.hmsl = -12'000;
    f.veld = 2'500;  // descending
    auto s = samples(Parser().feed(pvtFrame(f)));
    ASSERT_EQ(s.size(), 1u);
    EXPECT_DOUBLE_EQ(s[0].vd, 2.5);
    EXPECT_DOUBLE_EQ(s[0].v, -0.005);
    EXPECT_DOUBLE_EQ(s[0].heading, -1e-5);
    EXPECT_DOUBLE_EQ(s[0].alt, -12.0);
}

TEST(ParserUbx, ValidNeedsFixOkAndA3dFix) {
    struct Case {
        std::uint8_t fix, flags;
        bool valid;
    };
    // Two conditions must hold together: bit 0 of the flags is set and the fix type is 3 or 4.
    // 0xFE has every bit but that one, so it fails, while 0xFF passes. An invalid fix still yields
    // a sample, with its raw fix type kept.
    const Case cases[] = {{0, 1, false}, {2, 1, false}, {3, 1, true}, {4, 1, true}, {5, 1, false},
                          {3, 0, false}, {4, 0, false}, {3, 0xFF, true}, {4, 0xFE, false}};
    for (const auto& c : cases) {
        Pvt f;
        f.fix = c.fix;
        f.flags = c.flags;
        auto s = samples(Parser().feed(pvtFrame(f)));
        ASSERT_EQ(s.size(), 1u);
        EXPECT_EQ(s[0].valid, c.valid) << "fix " << int(c.fix) << " flags " << int(c.flags);
        EXPECT_EQ(s[0].fix, c.fix);
    }
}

TEST(ParserUbx, FrameSplitOverTwoChunks) {
    std::string f = pvtFrame(Pvt{});
    // Tries every split point, down to a single leading 0xB5, which has to be kept because the
    // next chunk may complete the sync pair. The pending count equals the cut, so no byte of an
    // unfinished frame is given up early.
    for (std::size_t cut = 1; cut < f.size(); ++cut) {
        Parser p;
        EXPECT_TRUE(p.feed(f.substr(0, cut)).empty()) << cut;
        EXPECT_EQ(p.pending(), cut);
        EXPECT_EQ(p.feed(f.substr(cut)).size(), 1u) << cut;
        EXPECT_EQ(p.pending(), 0u);
    }
}

TEST(ParserUbx, BadChecksumDropsOnlyThatFrame) {
    std::string bad = pvtFrame(Pvt{});
    // The last byte belongs to the checksum, so flipping one bit there spoils the frame and leaves
    // its fields intact. The frame right behind it must still be found.
    bad[bad.size() - 1] ^= 0x01;
    Pvt second;
    second.tow = 100'200;
    auto s = samples(Parser().feed(bad + pvtFrame(second)));
    ASSERT_EQ(s.size(), 1u);
    EXPECT_DOUBLE_EQ(s[0].t, 100.2);
}

// A length above 4096 cannot be genuine. Waiting for it would hold back up to 65,535 bytes of good
// data, so the parser has to give up the sync at once and search on from there.
TEST(ParserUbx, OversizedLengthSkipsTheSyncByteInsteadOfWaiting) {
    for (unsigned len : {4097u, 0xFFFFu}) {
        std::string header = "\xB5\x62\x01\x07";
        // The length is sent low byte first: 4097 is 0x1001 and goes out as 01 10.
        header += static_cast<char>(len & 0xFF);
        header += static_cast<char>(len >> 8);
        Parser p;
        auto recs = p.feed(header + pvtFrame(Pvt{}));
        EXPECT_EQ(recs.size(), 1u) << len;
        EXPECT_EQ(p.pending(), 0u);
    }
    // 4096 itself is a legal length: the parser waits for the whole frame.
    Parser p;
    // Here the length bytes 00 10 mean 4096, and the valid frame behind them counts as payload for
    // now, so no record appears. The explicit size 6 is needed because the literal holds a NUL, at
    // which a plain C string would end.
    EXPECT_TRUE(p.feed(std::string("\xB5\x62\x01\x07\x00\x10", 6) + pvtFrame(Pvt{})).empty());
    EXPECT_GT(p.pending(), 6u);
}

// A payload of 91 bytes is too short to read as a position, yet its frame is well formed and gets
// consumed. It must not set ubxSeen(): a receiver sending nothing but such frames would otherwise
// lose its NMEA sentences too and deliver no samples.
TEST(ParserUbx, ShortNavPvtIsConsumedSilentlyAndDoesNotSilenceNmea) {
    Pvt f;
    f.len = 91;
    Parser p;
    EXPECT_TRUE(p.feed(pvtFrame(f)).empty());
    EXPECT_EQ(p.pending(), 0u);
    EXPECT_FALSE(p.ubxSeen());
    EXPECT_EQ(samples(p.feed(sentence(kRmc))).size(), 1u);
}

// The payload length is a minimum and not an exact match, so a message with extra bytes at the end
// is still read.
TEST(ParserUbx, LongerNavPvtIsRead) {
    Pvt f;
    f.len = 100;
    EXPECT_EQ(samples(Parser().feed(pvtFrame(f))).size(), 1u);
}

// The time of week restarts at 0 after 604,800,000 ms. A fall of more than half a week counts as a
// new week and adds 604,800 s: 604799.8 is followed by 604800.0 and 604800.2. All three frames go
// through the same parser because the week offset lives in it.
TEST(ParserUbx, WeekRolloverKeepsTimeContinuous) {
    Parser p;
    auto a = samples(p.feed(vt::test::withTow(604'799'800)));
    auto b = samples(p.feed(vt::test::withTow(0)));
    auto c = samples(p.feed(vt::test::withTow(200)));
    ASSERT_EQ(a.size() + b.size() + c.size(), 3u);
    EXPECT_NEAR(b[0].t - a[0].t, 0.2, 1e-9);
    EXPECT_NEAR(c[0].t - b[0].t, 0.2, 1e-9);
    EXPECT_DOUBLE_EQ(b[0].t, 604'800.0);

    // A small step back is not a rollover: time goes back, and the capture
    // drops that sample.
    Parser q;
    auto d = samples(q.feed(vt::test::withTow(500'000) + vt::test::withTow(499'800)));
    ASSERT_EQ(d.size(), 2u);
    EXPECT_LT(d[1].t, d[0].t);
    // Exactly half a week back is still a step back.
    Parser r;
    // The fall is exactly 302,400,000 ms, half a week. The comparison is therefore strict: no week
    // is added and the time becomes 0.0.
    auto e = samples(r.feed(vt::test::withTow(302'400'000) + vt::test::withTow(0)));
    ASSERT_EQ(e.size(), 2u);
    EXPECT_DOUBLE_EQ(e[1].t, 0.0);
}

// The payload has fields of fixed width, padded with NULs. Each NUL inside the text becomes a
// blank, so the eight after "(107888)" give eight blanks, and those at the end are trimmed. The
// explicit sizes 30, 10 and 30 keep the NULs in the strings. An empty payload still yields a
// record, with empty text.
TEST(ParserUbx, MonVerTextWithNulsAndBlanksTrimmed) {
    std::string payload("ROM CORE 3.01 (107888)\0\0\0\0\0\0\0\0", 30);
    payload += std::string("00080000\0\0", 10);
    payload += std::string("FWVER=SPG 3.01\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 30);
    auto recs = Parser().feed(vt::ubxFrame(0x0A, 0x04, payload));
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(std::get<vt::InfoRecord>(recs[0]).info, "ROM CORE 3.01 (107888)        00080000  FWVER=SPG 3.01");

    auto only = Parser().feed(vt::ubxFrame(0x0A, 0x04, std::string("EXT 1.0\0\0\0", 10)));
    ASSERT_EQ(only.size(), 1u);
    EXPECT_EQ(std::get<vt::InfoRecord>(only[0]).info, "EXT 1.0");
    auto empty = Parser().feed(vt::ubxFrame(0x0A, 0x04, ""));
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(std::get<vt::InfoRecord>(empty[0]).info, "");
}

// Id 0x01 means accepted; the other ids tried here, 0x00 and 0x07, give ack false. The command is
// the whole payload in lower-case hex, two digits a byte, so 06 8A becomes "068a", three bytes
// give six digits and an empty payload gives an empty string.
TEST(ParserUbx, AcknowledgementRecords) {
    struct Case {
        std::uint8_t id;
        std::string payload;
        bool ack;
        const char* command;
        const char* json;
    };
    const Case cases[] = {
        {0x00, "\x06\x08", false, "0608", R"({"ack":false,"command":"0608"})"},
        {0x01, "\x06\x8A", true, "068a", R"({"ack":true,"command":"068a"})"},
        {0x07, std::string("\x06\x01\x00", 3), false, "060100", R"({"ack":false,"command":"060100"})"},
        {0x01, "", true, "", R"({"ack":true,"command":""})"},
    };
    for (const auto& c : cases) {
        auto recs = Parser().feed(vt::ubxFrame(0x05, c.id, c.payload));
        ASSERT_EQ(recs.size(), 1u);
        const auto& a = std::get<vt::AckRecord>(recs[0]);
        EXPECT_EQ(a.ack, c.ack);
        EXPECT_EQ(a.command, c.command);
        EXPECT_EQ(vt::test::lines(recs)[0], c.json);
    }
}

// A valid frame of a kind that is not read must be removed whole. If it stayed in the buffer, it
// would hold up the position frame behind it.
TEST(ParserUbx, OtherFramesAreConsumedAndIgnored) {
    Parser p;
    auto recs = p.feed(vt::ubxFrame(0x01, 0x35, std::string(300, 'x')) + vt::ubxFrame(0x06, 0x8A, "") +
                       pvtFrame(Pvt{}));
    EXPECT_EQ(recs.size(), 1u);
    EXPECT_EQ(p.pending(), 0u);
}

TEST(ParserNmea, RmcSentenceToSample) {
    auto recs = Parser().feed(sentence(kRmc));
    ASSERT_EQ(recs.size(), 1u);
    const Sample& s = std::get<Sample>(recs[0]);
    // 1994-03-23 is day 8847 since 1970.
    EXPECT_DOUBLE_EQ(s.t, 8847 * 86400.0 + 12 * 3600 + 35 * 60 + 19.5);
    EXPECT_DOUBLE_EQ(s.v, 22.4 * 0.514444);
    EXPECT_TRUE(s.valid);
    EXPECT_EQ(s.source, "NMEA");
    EXPECT_NEAR(s.lat, 48 + 7.038 / 60, 1e-12);
    EXPECT_NEAR(s.lon, 11 + 31.0 / 60, 1e-12);
    // The mask is compared as a whole, so it also shows what is left out: the course 084.4 in the
    // sentence sets no flag.
    EXPECT_EQ(s.mask, Sample::kT | Sample::kV | Sample::kValid | Sample::kSource | Sample::kLat | Sample::kLon);
}

// Each row changes one thing about a sentence and says whether a sample may result. A time, date
// or speed that cannot be read drops the whole sentence, while status V does not: it gives a
// sample marked as not valid.
TEST(ParserNmea, WhichSentencesBecomeSamples) {
    struct Case {
        const char* what;
        std::string text;
        bool sample;
    };
    std::string noStar = "$" + kRmc + "\r\n";
    std::string wrong = sentence(kRmc);
    // Counting back from the end come LF, CR and then the last checksum digit. It is replaced by a
    // digit that surely differs, so the checksum cannot match by chance.
    wrong[wrong.size() - 3] = wrong[wrong.size() - 3] == '0' ? '1' : '0';
    // The row with leading blanks reuses the checksum of the unpadded body. Two equal blanks
    // cancel out under XOR, so the checksum is right whether or not they are counted.
    const Case cases[] = {
        {"upper-case checksum", sentence(kRmc), true},
        {"lower-case checksum", sentence("GNRMC,000941.00,A,4404.13387,N,12118.85628,W,0.029,,100117,,,A", true),
         true},
        {"wrong checksum", wrong, false},
        {"no asterisk", noStar, false},
        {"two asterisks", "$" + kRmc + "*00*00\r\n", false},
        {"checksum wider than a byte", "$GPRMC,1*100\r\n", false},
        {"GNRMC", sentence("GNRMC,123519,A,4807.038,N,01131.000,E,0.0,,230394,,"), true},
        {"any talker", sentence("XXRMC,123519,A,,,,,1.0,,230394"), true},
        {"GPGGA", sentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"), false},
        {"nine fields", sentence("GPRMC,123519,A,4807.038,N,01131.000,E,1.0,,"), false},
        {"short time", sentence("GPRMC,12351,A,,,,,1.0,,230394"), false},
        {"hour 24", sentence("GPRMC,240000,A,,,,,1.0,,230394"), false},
        {"minute 60", sentence("GPRMC,126000,A,,,,,1.0,,230394"), false},
        {"second 60", sentence("GPRMC,125960,A,,,,,1.0,,230394"), false},
        {"seconds 59.99", sentence("GPRMC,125959.99,A,,,,,1.0,,230394"), true},
        {"signed hour", sentence("GPRMC,-10000,A,,,,,1.0,,230394"), false},
        {"seconds NaN", sentence("GPRMC,1200nan,A,,,,,1.0,,230394"), false},
        {"empty speed", sentence("GPRMC,030851.00,V,,,,,,,100806,,,N"), false},
        {"negative speed", sentence("GPRMC,123519,A,,,,,-0.1,,230394"), false},
        {"NaN speed", sentence("GPRMC,123519,A,,,,,nan,,230394"), false},
        {"infinite speed", sentence("GPRMC,123519,A,,,,,inf,,230394"), false},
        {"bad date", sentence("GPRMC,123519,A,,,,,1.0,,2303x4"), false},
        {"no such day", sentence("GPRMC,123519,A,,,,,1.0,,310494"), false},
        {"29 February of a leap year", sentence("GPRMC,123519,A,,,,,1.0,,290224"), true},
        {"status V", sentence("GPRMC,123519,V,,,,,0.0,,230394"), true},
        {"leading blanks", "$  " + kRmc + "*" + sentence(kRmc).substr(kRmc.size() + 2), true},
    };
    for (const auto& c : cases) {
        auto s = samples(Parser().feed(c.text));
        EXPECT_EQ(s.size(), c.sample ? 1u : 0u) << c.what;
    }
}

// With status V, the valid field is present and false, which is not the same as absent. The
// position is kept as well, since status and position are judged separately.
TEST(ParserNmea, StatusAndPositionRules) {
    auto v = samples(Parser().feed(sentence("GPRMC,123519,V,4807.038,N,01131.000,E,0.5,,230394")));
    ASSERT_EQ(v.size(), 1u);
    EXPECT_FALSE(v[0].valid);
    EXPECT_TRUE(v[0].has(Sample::kValid));
    EXPECT_TRUE(v[0].has(Sample::kLat));

    // Position needs both coordinates; one bad coordinate drops both.
    for (const char* body : {"GPRMC,123519,A,,N,01131.000,E,0.5,,230394", "GPRMC,123519,A,4807.038,N,01131.000,X,0.5,,230394",
                             "GPRMC,123519,A,4807.038,N,,,0.5,,230394"}) {
        auto s = samples(Parser().feed(sentence(body)));
        ASSERT_EQ(s.size(), 1u) << body;
        EXPECT_FALSE(s[0].has(Sample::kLat)) << body;
        EXPECT_FALSE(s[0].has(Sample::kLon)) << body;
    }
}

// Two-digit years from 69 to 99 belong to the 1900s and those from 00 to 68 to the 2000s. The year
// 1969 gives a negative time, so a sample's time may lie below zero. The lambda returns -1.0 when
// no sample came out, a value that none of the expectations uses.
TEST(ParserNmea, TwoDigitYears) {
    auto t = [](const char* date) {
        auto s = samples(Parser().feed(sentence(std::string("GPRMC,000000,A,,,,,0,,") + date)));
        return s.empty() ? -1.0 : s[0].t;
    };
    EXPECT_DOUBLE_EQ(t("010169"), -31536000.0);  // 1969-01-01
    EXPECT_DOUBLE_EQ(t("010170"), 0.0);
    EXPECT_DOUBLE_EQ(t("311299"), 946598400.0);
    EXPECT_DOUBLE_EQ(t("010100"), 946684800.0);
    EXPECT_DOUBLE_EQ(t("311268"), 3124137600.0);  // 2068-12-31
}

// From the first position frame on, sentences are still consumed, so pending() returns to 0, but
// they yield no records. Otherwise a receiver sending both formats would deliver each moment
// twice, on two different time scales.
TEST(ParserNmea, SentencesAreIgnoredOnceUbxIsSeen) {
    Parser p;
    EXPECT_EQ(samples(p.feed(sentence(kRmc))).size(), 1u);
    EXPECT_EQ(samples(p.feed(pvtFrame(Pvt{}))).size(), 1u);
    EXPECT_TRUE(p.ubxSeen());
    EXPECT_TRUE(p.feed(sentence(kRmc)).empty());
    EXPECT_EQ(p.pending(), 0u);
    // A new connection gets a new parser and reads NMEA again.
    EXPECT_EQ(samples(Parser().feed(sentence(kRmc))).size(), 1u);
}

TEST(ParserNmea, SentenceWithoutLineEndWaitsUpTo256Bytes) {
    std::string partial = "$" + std::string(255, 'A');
    Parser p;
    EXPECT_TRUE(p.feed(partial).empty());
    EXPECT_EQ(p.pending(), 256u);
    // The 257th byte proves it is no sentence: the "$" goes and the rest is noise.
    EXPECT_TRUE(p.feed("A").empty());
    EXPECT_EQ(p.pending(), 0u);
    EXPECT_EQ(samples(p.feed(sentence(kRmc))).size(), 1u);

    // A real sentence that ends before the limit still comes out.
    Parser q;
    std::string s = sentence(kRmc);
    // All but the line feed has arrived, checksum included, and still nothing comes out: the line
    // feed is what completes a sentence.
    EXPECT_TRUE(q.feed(s.substr(0, s.size() - 1)).empty());
    EXPECT_EQ(samples(q.feed(s.substr(s.size() - 1))).size(), 1u);
}

// The limit is 257 bytes from "$" to the line feed, both included. Fed byte by byte, an overlong
// sentence is dropped while it waits; fed in one piece, its line feed is already in sight, so the
// parser has to apply the same limit there or the two ways would differ.
TEST(ParserNmea, OverlongSentenceIsDroppedWhateverTheChunking) {
    // A well-formed RMC padded to a given length from "$" to line feed.
    auto padded = [](std::size_t total) {
        std::string body = kRmc;
        std::string s = sentence(body);
        // Each round adds one comma, hence one byte, and computes the checksum anew, so the wanted
        // size is hit exactly. The commas add empty fields behind those that are read.
        while (s.size() < total) {
            body += ",";
            s = sentence(body);
        }
        return s;
    };
    struct Case {
        std::size_t size;  // bytes from "$" to the line feed, both included
        bool sample;
    };
    for (const auto& c : {Case{256, true}, Case{257, true}, Case{258, false}, Case{400, false}}) {
        std::string s = padded(c.size);
        ASSERT_EQ(s.size(), c.size);
        std::string stream = s + sentence(kRmc);
        // The plain sentence behind the padded one must come out in either case, so a dropped one
        // leaves one sample and an accepted one makes two.
        std::size_t want = c.sample ? 2 : 1;
        EXPECT_EQ(samples(Parser().feed(stream)).size(), want) << c.size << " in one piece";
        Parser p;
        std::vector<vt::Record> got;
        for (char ch : stream) p.feed(std::string_view(&ch, 1), got);
        EXPECT_EQ(samples(got).size(), want) << c.size << " byte by byte";
    }
    // A sync pair past the 257 bytes does not reach back into the sentence
    // either: a "$" in between starts the next sentence in both cases.
    std::string far = "$" + std::string(300, 'x') + "\xB5\x62";
    std::string stream = far.substr(0, 280) + sentence(kRmc) + far.substr(280);
    EXPECT_EQ(samples(Parser().feed(stream)).size(), 1u);
}

TEST(ParserNmea, LongGarbageBeforeASentenceIsSkipped) {
    // Many "$" without line ends: each is dropped after the limit, and the
    // sentence behind them is still found.
    std::string junk(3000, '$');
    auto s = samples(Parser().feed(junk + "\n" + sentence(kRmc)));
    EXPECT_EQ(s.size(), 1u);
}

// A complete sync pair outranks a sentence still waiting for its line feed. The binary frame is
// thus read at once, at the price of the sentence it interrupted.
TEST(ParserNmea, UbxFrameInterruptsASentence) {
    std::string rmc = sentence(kRmc);
    std::string pvt = pvtFrame(Pvt{});
    // The frame stands inside the sentence: the sentence's head is lost, the
    // frame is read, and the tail (no "$") is noise.
    Parser p;
    auto recs = p.feed(rmc.substr(0, 20) + pvt + rmc.substr(20));
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(std::get<Sample>(recs[0]).source, "UBX");

    // The same when the sentence is still waiting for its line feed.
    Parser q;
    EXPECT_TRUE(q.feed(rmc.substr(0, 20)).empty());
    EXPECT_EQ(q.feed(pvt).size(), 1u);
    EXPECT_EQ(q.pending(), 0u);

    // A pair after the line feed does not touch the sentence in front of it.
    Parser r;
    auto both = r.feed(rmc + pvt);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(std::get<Sample>(both[0]).source, "NMEA");
    EXPECT_EQ(std::get<Sample>(both[1]).source, "UBX");

    // A lone 0xB5 inside a sentence is just a character.
    Parser u;
    EXPECT_TRUE(u.feed("$GPRMC\xB5\r\n").empty());
    EXPECT_EQ(u.pending(), 0u);
}

// The last two digits before the decimal point are minutes and those in front of them degrees:
// 12118.85628 W is -(121 + 18.85628 / 60). Minutes must stay below 60, so 4960.0 is refused. The
// latitude flag picks both the letters allowed (N and S, or E and W) and the limit, 90 or 180
// degrees, which may itself be reached.
TEST(ParserNmea, NmeaCoordinates) {
    struct Case {
        const char *text, *hemi;
        bool latitude;
        std::optional<double> want;
    };
    const Case cases[] = {
        {"5130.5", "N", true, 51 + 30.5 / 60},
        {"5130.5", "S", true, -(51 + 30.5 / 60)},
        {"9000.0001", "N", true, std::nullopt},
        {"9000.0000", "N", true, 90.0},
        {"4960.0", "N", true, std::nullopt},
        {"4959.9999", "N", true, 49 + 59.9999 / 60},
        {"", "N", true, std::nullopt},
        {"5130.5", "", true, std::nullopt},
        {"5130.5", "NN", true, std::nullopt},
        {"5130.5", "E", true, std::nullopt},
        {"5130.5", "n", true, std::nullopt},
        {"-5130.5", "N", true, std::nullopt},
        {"inf", "N", true, std::nullopt},
        {"nan", "N", true, std::nullopt},
        {"12118.85628", "W", false, -(121 + 18.85628 / 60)},
        {"00434.65873", "E", false, 4 + 34.65873 / 60},
        {"18000.0", "E", false, 180.0},
        {"18000.01", "E", false, std::nullopt},
        {"01131.000", "N", false, std::nullopt},
        {"0", "E", false, 0.0},
        {"12x4.0", "E", false, std::nullopt},
    };
    for (const auto& c : cases) {
        auto got = vt::nmeaCoord(c.text, c.hemi, c.latitude);
        // An assertion and not an expectation, because the comparison below dereferences both
        // optionals.
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.text << " " << c.hemi;
        if (got) {
            EXPECT_NEAR(*got, *c.want, 1e-12) << c.text << " " << c.hemi;
        }
    }
}

TEST(ParserStream, NoiseIsSkippedAndPendingStaysBounded) {
    // The fixed seed makes the noise the same on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::string good = pvtFrame(Pvt{}) + sentence(kRmc);
    Parser p;
    std::size_t found = 0, worst = 0;
    for (int round = 0; round < 300; ++round) {
        std::string chunk(4096, '\0');
        for (auto& c : chunk) {
            // Noise rich in the two start bytes and the sync pair.
            unsigned r = rng() % 16;
            c = r == 0 ? '\xB5' : r == 1 ? 'b' : r == 2 ? '$' : static_cast<char>(rng());
        }
        // Overwrites part of the noise without changing the chunk's length. Every tenth of the 300
        // rounds carries the pair, which gives the 30 frames counted at the end.
        if (round % 10 == 0) chunk.replace(100, good.size(), good);
        found += p.feed(chunk).size();
        worst = std::max(worst, p.pending());
    }
    // The largest partial frame is 6 header bytes, 4096 of payload and 2 of checksum, 4104 in all.
    EXPECT_LE(worst, 4104u);
    // At least the planted frames: their UBX frame is always intact.
    EXPECT_GE(found, 30u);
}

TEST(ParserStream, ChunkingDoesNotChangeTheRecords) {
    std::string stream;
    for (int i = 0; i < 40; ++i) {
        Pvt f;
        f.tow = 1000 + 40 * i;
        // The three stray bytes borrow the start of the frame behind them: 0xB5 is taken as the id
        // and 62 01 as the length, 0x0162 or 354. The parser must gather 362 bytes before it can
        // judge the checksum and search again, and those bytes span several real frames. Small
        // chunks put that waiting to the test.
        if (i % 7 == 3) stream += "\xB5\x62\x01";  // a dangling header
        if (i % 5 == 0) stream += "$GPGSV,junk";
        stream += pvtFrame(f);
        if (i % 9 == 0) stream += vt::ubxFrame(0x05, 0x01, "\x06\x8A");
    }
    std::string nmea = sentence(kRmc) + "$GPTXT,01,01,02,hello*00\r\n" + sentence(kRmc);
    // The sentences go in front because they would be ignored after the first position frame, and
    // their chunking would then go untested.
    stream = nmea + stream;
    auto whole = vt::test::lines(Parser().feed(stream));
    // Guards the comparison below, which two empty lists would also pass.
    ASSERT_GT(whole.size(), 40u);
    for (std::size_t step : {1u, 2u, 7u, 91u, 4096u}) {
        Parser p;
        std::vector<vt::Record> got;
        for (std::size_t i = 0; i < stream.size(); i += step) p.feed(std::string_view(stream).substr(i, step), got);
        EXPECT_EQ(vt::test::lines(got), whole) << step;
    }
}

// A good sample has valid present and true, a finite time and a finite speed of at least 0. From
// UBX it also needs at least 6 satellites, and an sacc, if present, of at most 0.15. The record
// read from JSON at the end has no sacc and still passes, while a missing satellite count fails.
// NMEA and DEMO samples pass without either value.
TEST(Quality, GoodSampleRules) {
    auto ubx = [] {
        Sample s;
        s.setT(1);
        s.setV(10);
        s.setValid(true);
        s.setSource("UBX");
        // These two fields are assigned directly, so their presence flags must be set by hand. The
        // count of 6 is the lowest that passes, which makes the case with 5 a test of the exact
        // limit.
        s.sv = 6;
        s.set(Sample::kSv);
        s.sacc = 0.05;
        s.set(Sample::kSacc);
        return s;
    };
    auto nmea = [] {
        Sample s;
        s.setT(1);
        s.setV(10);
        s.setValid(true);
        s.setSource("NMEA");
        return s;
    };
    struct Case {
        const char* what;
        Sample s;
        bool good;
    };
    std::vector<Case> cases;
    cases.push_back({"good UBX", ubx(), true});
    {
        Sample s = ubx();
        s.sv = 5;
        cases.push_back({"UBX with 5 satellites", s, false});
    }
    {
        Sample s = ubx();
        s.clear(Sample::kSv);
        s.sv = 0;
        cases.push_back({"UBX without a satellite count", s, false});
    }
    cases.push_back({"NMEA without sv and sacc", nmea(), true});
    {
        Sample s = nmea();
        s.setSource("DEMO");
        cases.push_back({"DEMO", s, true});
    }
    for (double sacc : {0.15, 0.151}) {
        Sample s = ubx();
        s.sacc = sacc;
        cases.push_back({sacc == 0.15 ? "sacc 0.15" : "sacc 0.151", s, sacc == 0.15});
    }
    {
        Sample s = ubx();
        // NaN compares false with everything, so a test that merely refused sacc > 0.15 would let
        // it through.
        s.sacc = std::numeric_limits<double>::quiet_NaN();
        cases.push_back({"sacc NaN", s, false});
    }
    {
        Sample s = nmea();
        s.setValid(false);
        cases.push_back({"not valid", s, false});
    }
    {
        Sample s = nmea();
        // The value says true but the presence flag is cleared, and the flag decides: an absent
        // field does not count as valid.
        s.clear(Sample::kValid);
        s.valid = true;
        cases.push_back({"valid absent", s, false});
    }
    {
        Sample s = nmea();
        s.setV(-0.01);
        cases.push_back({"negative speed", s, false});
    }
    {
        Sample s = nmea();
        s.setV(0);
        cases.push_back({"standing still", s, true});
    }
    {
        Sample s = nmea();
        s.setV(std::numeric_limits<double>::infinity());
        cases.push_back({"infinite speed", s, false});
    }
    {
        Sample s = nmea();
        s.setT(std::numeric_limits<double>::quiet_NaN());
        cases.push_back({"NaN time", s, false});
    }
    for (const auto& c : cases) EXPECT_EQ(vt::quality(c.s), c.good) << c.what;

    // The test holds for records read back from a database as well.
    EXPECT_TRUE(vt::quality(vt::sampleFromJson(vt::Json::parse(R"({"t":1,"v":3,"valid":true,"sv":7,"source":"UBX"})"))));
    // Here valid is the string "true" and not a JSON boolean, so it does not make the sample
    // valid.
    EXPECT_FALSE(vt::quality(vt::sampleFromJson(vt::Json::parse(R"({"t":1,"v":3,"valid":"true","source":"NMEA"})"))));
}

// What the link counts as a rejected frame: one that looked like a frame and
// failed (checksum, length, never ended). Noise between frames is no frame,
// and a sentence we do not read (GGA) is not a rejected one.
TEST(ParserRejected, CountsFramesThatFailNotNoiseOrOtherSentences) {
    std::string badUbx = pvtFrame(Pvt{});
    badUbx[badUbx.size() - 1] ^= 0x55;
    std::string badRmc = sentence(kRmc);
    // Alters the first of the two checksum digits, the fourth byte from the end.
    badRmc[badRmc.size() - 4] = badRmc[badRmc.size() - 4] == '0' ? '1' : '0';
    struct Case {
        const char* name;
        std::string bytes;
        std::uint64_t rejected;
        std::size_t records;
    } cases[] = {
        {"good UBX and RMC", pvtFrame(Pvt{}) + sentence(kRmc), 0, 1},
        {"good GGA", sentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"), 0, 0},
        {"noise without sync or $", std::string(1000, '\x11'), 0, 0},
        {"UBX checksum wrong", badUbx, 1, 0},
        {"RMC checksum wrong, three times", badRmc + badRmc + badRmc, 3, 0},
        {"RMC without checksum", "$" + kRmc + "\r\n", 1, 0},
        {"a $ that never ends", "$" + std::string(300, 'x'), 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counts must not depend on the chunking. A damaged frame is counted once, even when
        // its bytes arrive one at a time and the parser looks at it repeatedly. In the first case
        // the RMC behind the UBX frame is ignored, which makes one record and no rejection.
        for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, c.bytes.size()}) {
            Parser p;
            std::size_t records = 0;
            for (std::size_t i = 0; i < c.bytes.size(); i += chunk) records += p.feed(c.bytes.substr(i, chunk)).size();
            EXPECT_EQ(p.rejected(), c.rejected) << chunk;
            EXPECT_EQ(records, c.records) << chunk;
        }
    }
}

// Seconds a hair below 60 stay below the day's end once added up.
TEST(ParserGga, TheLastInstantOfTheDayIsStillInIt) {
    for (const char* time : {"235959.999999999999", "235959.9999999999999999", "235959.99"}) {
        std::string body = std::string("GPGGA,") + time + ",5230.0000,N,02115.0000,E,1,09,0.9,405.0,M,40.0,M,,";
        unsigned x = 0;
        for (char c : body) x ^= static_cast<unsigned char>(c);
        char ck[4];
        std::snprintf(ck, sizeof ck, "%02X", x);
        // This reader takes a bare line without "$" and line end, so the checksum is added here
        // and not by sentence().
        auto g = vt::parseGga(body + "*" + ck);
        // Picks out the 23-character time. Its seconds differ from 60 by 1e-16, far less than the
        // gap between neighbouring doubles there, so they round to 60.
        if (std::string_view(time).size() > 20) {
            // Read as 60 seconds: no time of day at all.
            EXPECT_FALSE(g) << time;
            continue;
        }
        ASSERT_TRUE(g) << time;
        // 59.999999999999 is a double below 60, but added to 86,340 s it would round to 86400,
        // since doubles near that size lie about 1.5e-11 apart. The reader has to keep the sum
        // below the day's end.
        EXPECT_LT(g->secondsOfDay, 86400) << time;
        EXPECT_GT(g->secondsOfDay, 86399.98) << time;
    }
}

