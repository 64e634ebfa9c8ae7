/*
 * Encodes samples as receiver messages and reads them back with the program's parser, so that
 * encoder and parser are checked against each other. The parse command is then run over files made
 * with the same encoders and over a bundled recording, and its exit status, output lines and error
 * text are checked. parseAll uses a new parser for each call, so no leftover bytes pass from one
 * case to the next.
 */
#include <gtest/gtest.h>

#include "tools/cli_runner.h"

#include <cmath>
#include <string>

#include "cli/registry.h"
#include "gnss/parser.h"
#include "model/json_io.h"
#include "platform/files.h"
#include "support/testutil.h"
#include "vehsim/stream_encode.h"
#include "vehsim/vehicle_sim.h"

using vt::Sample;

namespace {

// A sample with ten optional fields present. Longitude, altitude and vd are negative so that
// signed fields are exercised, and the values have as many decimals as the message can carry.
Sample fullSample() {
    Sample s;
    s.setT(345'678.04);
    s.setV(27.777);
    s.setValid(true);
    s.fix = 3;
    s.sv = 15;
    s.sacc = 0.061;
    s.lat = 52.2297123;
    s.lon = -21.0122456;
    s.heading = 271.12345;
    s.headacc = 0.51234;
    s.alt = -12.345;
    s.vacc = 1.234;
    s.vd = -0.731;
    // Assigning a field directly does not mark it as present, so the bits are set by hand; the
    // round trip compares the mask as well as the values.
    s.mask |= Sample::kFix | Sample::kSv | Sample::kSacc | Sample::kLat | Sample::kLon | Sample::kHeading |
              Sample::kHeadacc | Sample::kAlt | Sample::kVacc | Sample::kVd;
    s.setSource("UBX");
    return s;
}

std::vector<vt::Record> parseAll(const std::string& bytes) { return vt::Parser().feed(bytes); }

using vt::test::CliRun;
CliRun runCli(const std::string& name, const vt::cli::Args& args) { return vt::test::runCommand(name, args); }

// A non-empty environment variable overrides the source directory compiled in, so the tests can
// run where the tree has been moved.
std::string sourceFile(const std::string& rel) {
    std::string dir = VT_SOURCE_DIR;
    if (const char* e = std::getenv("VT_SOURCE_DIR"); e && *e) dir = e;
#ifdef _WIN32
    // Under Wine drive Z: is the Unix root, so a path such as /src becomes Z:/src.
    if (!dir.empty() && dir[0] == '/') dir = "Z:" + dir;
#endif
    return dir + "/" + rel;
}

}  // namespace

TEST(StreamEncode, NavPvtRoundTripsThroughTheParser) {
    Sample in = fullSample();
    std::string frame = vt::sim::navPvtFrame(in);
    // The 92 payload bytes plus 8 of framing: two sync bytes, class, id, a two-byte length and a
    // two-byte checksum.
    EXPECT_EQ(frame.size(), 100u);
    EXPECT_EQ(vt::sim::navPvtPayload(in).size(), 92u);
    auto recs = parseAll(frame);
    ASSERT_EQ(recs.size(), 1u);
    const Sample& out = std::get<Sample>(recs[0]);
    EXPECT_EQ(out.mask, in.mask);
    // Each tolerance is half the unit the message stores, the most that rounding may cost: 0.0005
    // for thousandths, 0.5e-7 for latitude and longitude, 0.5e-5 for heading.
    EXPECT_NEAR(out.t, in.t, 0.0005);
    EXPECT_NEAR(out.v, in.v, 0.0005);
    EXPECT_EQ(out.valid, in.valid);
    EXPECT_EQ(out.fix, in.fix);
    EXPECT_EQ(out.sv, in.sv);
    EXPECT_NEAR(out.sacc, in.sacc, 0.0005);
    EXPECT_NEAR(out.lat, in.lat, 0.5e-7);
    EXPECT_NEAR(out.lon, in.lon, 0.5e-7);
    EXPECT_NEAR(out.heading, in.heading, 0.5e-5);
    EXPECT_NEAR(out.headacc, in.headacc, 0.5e-5);
    EXPECT_NEAR(out.alt, in.alt, 0.0005);
    EXPECT_NEAR(out.vacc, in.vacc, 0.0005);
    EXPECT_NEAR(out.vd, in.vd, 0.0005);
    EXPECT_EQ(out.source, "UBX");
}

TEST(StreamEncode, FixAndValidFlags) {
    struct Case {
        bool valid;
        int fix;  // -1: absent
        bool wantValid;
        int wantFix;
    };
    // Without a fix type, a valid sample comes back as 3 and an invalid one as 0. A given type is
    // kept, but a valid sample with fix 2 comes back invalid, so the flag does not survive on its
    // own.
    for (const auto& c : {Case{true, -1, true, 3}, Case{false, -1, false, 0}, Case{false, 2, false, 2},
                          Case{true, 4, true, 4}, Case{true, 2, false, 2}}) {
        Sample s = fullSample();
        s.setValid(c.valid);
        if (c.fix < 0) {
            s.clear(Sample::kFix);
            s.fix = 0;
        } else {
            s.fix = c.fix;
        }
        // at(0) throws if the parser returned nothing, which fails the test instead of reading
        // past the end.
        auto out = std::get<Sample>(parseAll(vt::sim::navPvtFrame(s)).at(0));
        EXPECT_EQ(out.valid, c.wantValid) << c.fix;
        EXPECT_EQ(out.fix, c.wantFix);
    }
}

TEST(StreamEncode, SimulatedDriveEqualsItsParsedStream) {
    vt::sim::Drive drive;
    drive.rateHz = 25;
    vt::sim::Gnss gnss;
    // Noise and invalid samples give the stream uneven values and both states of the valid flag.
    gnss.noiseSigma = 0.05;
    gnss.invalidRate = 0.05;
    vt::sim::VehicleSim sim({}, drive, gnss);
    std::string stream;
    // The frames follow each other with nothing between them, so the parser has to find each
    // boundary itself.
    for (const auto& s : sim.samples()) stream += vt::sim::navPvtFrame(s);
    auto recs = parseAll(stream);
    ASSERT_EQ(recs.size(), sim.samples().size());
    for (std::size_t i = 0; i < recs.size(); ++i) {
        std::string a, b;
        // Comparing the written JSON covers each field that is serialized and leaves no tolerance,
        // unlike the hand-made sample above.
        ASSERT_TRUE(vt::appendRecord(a, recs[i]));
        ASSERT_TRUE(vt::appendSample(b, sim.samples()[i]));
        ASSERT_EQ(a, b) << i;
    }
}

TEST(StreamEncode, RmcRoundTripsThroughTheParser) {
    struct Case {
        double t, v, lat, lon;
        bool valid, position;
    };
    // The second case is the last hundredth of a second of 1999 in UTC, with south and west
    // positions. In the last, 89.99999999 degrees has 59.9999994 minutes, which five decimals or
    // fewer round to 60, so the carry into degrees must work.
    const Case cases[] = {
        {1797724800.25, 27.5, 52.2297, 21.0122, true, true},
        {946684799.99, 0.0, -34.9062263, -138.6081197, true, true},
        {86399.995, 3.3, 0.0, 0.0, false, false},  // rounds into the next day
        {1234567890.5, 1.0, 89.99999999, 179.9999999, true, true},
    };
    for (const auto& c : cases) {
        Sample s;
        s.setT(c.t);
        s.setV(c.v);
        s.setValid(c.valid);
        s.setSource("NMEA");
        // Without a position the bits stay clear, and the parsed sample must not report one
        // either, rather than report 0, 0.
        if (c.position) {
            s.lat = c.lat;
            s.lon = c.lon;
            s.set(Sample::kLat);
            s.set(Sample::kLon);
        }
        std::string text = vt::sim::rmcSentence(s, "GN");
        EXPECT_EQ(text.substr(0, 7), "$GNRMC,");
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
        auto recs = parseAll(text);
        ASSERT_EQ(recs.size(), 1u) << text;
        const Sample& out = std::get<Sample>(recs[0]);
        // Times may be off by half a hundredth of a second plus a little slack; 86399.995 lies
        // exactly between two hundredths.
        EXPECT_NEAR(out.t, c.t, 0.006) << text;
        // RMC gives speed in knots. Half of a thousandth of a knot is about 0.00026 m/s, just
        // inside this tolerance.
        EXPECT_NEAR(out.v, c.v, 0.0003) << text;
        EXPECT_EQ(out.valid, c.valid);
        EXPECT_EQ(out.source, "NMEA");
        ASSERT_EQ(out.has(Sample::kLat), c.position) << text;
        if (c.position) {
            EXPECT_NEAR(out.lat, c.lat, 1e-6) << text;
            EXPECT_NEAR(out.lon, c.lon, 1e-6) << text;
        }
    }
}

TEST(StreamEncode, MonVerAndAcknowledgements) {
    auto info = parseAll(vt::sim::monVerFrame("ROM SPG 5.10", "000A0000", {"PROTVER=34.10", "MOD=NEO-M9N"}));
    ASSERT_EQ(info.size(), 1u);
    std::string text = std::get<vt::InfoRecord>(info[0]).info;
    // The software version must come first and the last extension last, with the hardware version
    // somewhere between.
    EXPECT_EQ(text.substr(0, 12), "ROM SPG 5.10");
    EXPECT_NE(text.find("000A0000"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 11), "MOD=NEO-M9N");

    // Two acknowledgements in one buffer must give two records. The command is the class and id as
    // lowercase hex, so 0x06 and 0x8A become "068a".
    auto acks = parseAll(vt::sim::ackFrame(true, 0x06, 0x8A) + vt::sim::ackFrame(false, 0x06, 0x08));
    ASSERT_EQ(acks.size(), 2u);
    EXPECT_TRUE(std::get<vt::AckRecord>(acks[0]).ack);
    EXPECT_EQ(std::get<vt::AckRecord>(acks[0]).command, "068a");
    EXPECT_FALSE(std::get<vt::AckRecord>(acks[1]).ack);
    EXPECT_EQ(std::get<vt::AckRecord>(acks[1]).command, "0608");
}

TEST(ParseCommand, PrintsEveryRecordInStreamOrder) {
    vt::test::TempDir dir;
    std::string stream = vt::sim::monVerFrame("SW", "HW", {}) + vt::sim::navPvtFrame(fullSample()) +
                         vt::sim::ackFrame(false, 0x06, 0x8A);
    // Long enough to cross several 4096-byte reads.
    for (int i = 0; i < 100; ++i) {
        Sample s = fullSample();
        s.setT(345700 + i * 0.04);
        stream += vt::sim::navPvtFrame(s);
    }
    auto file = dir.path() / "stream.ubx";
    vt::test::writeFile(file, stream);
    auto r = runCli("parse", {vt::utf8(file)});
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < r.out.size()) {
        std::size_t lf = r.out.find('\n', at);
        lines.push_back(r.out.substr(at, lf - at));
        at = lf + 1;
    }
    // One version record, one sample and one refusal, then the hundred samples of the loop.
    ASSERT_EQ(lines.size(), 103u);
    // The version field is 30 bytes wide, so "SW" is followed by 28 bytes of padding, which come
    // out as spaces.
    EXPECT_EQ(lines[0], "{\"info\":\"SW" + std::string(28, ' ') + "HW\"}");
    EXPECT_EQ(lines[2], R"({"ack":false,"command":"068a"})");
    EXPECT_EQ(lines[1].find(R"({"alt":-12.345,"fix":3,)"), 0u);
    // The last sample is number 99, so its time is 345700 + 99 * 0.04 = 345703.96.
    EXPECT_NE(lines[102].find(R"("t":345703.96,)"), std::string::npos) << lines[102];
}

TEST(ParseCommand, GpsdLogCommentsAreSkippedEvenAcrossReads) {
    vt::test::TempDir dir;
    // The header grows beyond one 4096-byte read, so the skipping has to carry on into the next.
    std::string comments;
    while (comments.size() < 5000) comments += "# Name: a receiver log with a long comment header\n";
    comments += "#\n";
    std::string frame = vt::sim::navPvtFrame(fullSample());
    // A "#" inside the stream after the first data byte is data.
    std::string body = frame + "#" + frame;
    auto file = dir.path() / "x.log";
    vt::test::writeFile(file, comments + body);

    auto with = runCli("parse", {"--gpsd-log", vt::utf8(file)});
    EXPECT_EQ(with.status, 0);
    // Two lines mean that both frames were found, although a "#" stands between them.
    EXPECT_EQ(std::count(with.out.begin(), with.out.end(), '\n'), 2);

    // Without the option the comment text is noise to the parser, and its
    // "$"-free lines must not hide the frames either.
    auto without = runCli("parse", {vt::utf8(file)});
    EXPECT_EQ(without.status, 0);
    EXPECT_EQ(without.out, with.out);
}

TEST(ParseCommand, ErrorsGoToStderrWithAFailingStatus) {
    vt::test::TempDir dir;
    auto missing = runCli("parse", {vt::utf8(dir.path() / "brak.ubx")});
    EXPECT_NE(missing.status, 0);
    EXPECT_TRUE(missing.out.empty());
    // The message has to name the file, and nothing may reach standard output.
    EXPECT_NE(missing.err.find("brak.ubx"), std::string::npos);

    auto option = runCli("parse", {"--no-such-option"});
    EXPECT_NE(option.status, 0);
    EXPECT_FALSE(option.err.empty());

    auto two = runCli("parse", {"a", "b"});
    EXPECT_NE(two.status, 0);
}

TEST(ParseCommand, BundledSamplePull) {
    std::string path = sourceFile("data/sample-pull.ubx");
    std::string bytes = vt::test::readFile(path);
    ASSERT_FALSE(bytes.empty()) << path;
    // Keeps the bundled file small; at 100 bytes a frame, the 500 records required below take
    // about 50 kB.
    EXPECT_LT(bytes.size(), 300u * 1024);
    auto recs = parseAll(bytes);
    ASSERT_GT(recs.size(), 500u);
    EXPECT_TRUE(std::holds_alternative<vt::InfoRecord>(recs[0]));
    std::vector<Sample> s;
    for (const auto& r : recs)
        if (const auto* x = std::get_if<Sample>(&r)) s.push_back(*x);
    // Apart from the leading version record the file holds only samples, with no acknowledgements
    // in between.
    ASSERT_EQ(s.size(), recs.size() - 1);
    double vmin = 1e9, vmax = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        EXPECT_TRUE(vt::quality(s[i])) << i;
        // Even steps of 0.04 s mean a 25 Hz recording without a gap, so index 50 below is two
        // seconds in.
        if (i > 0) {
            EXPECT_NEAR(s[i].t - s[i - 1].t, 0.04, 1e-6) << i;
        }
        vmin = std::min(vmin, s[i].v);
        vmax = std::max(vmax, s[i].v);
    }
    // A few seconds of steady rolling, then a pull worth measuring.
    EXPECT_NEAR(s[0].v, s[50].v, 0.3);
    // Speeds are in m/s, so the pull must span more than 54 km/h.
    EXPECT_GT(vmax - vmin, 15.0);
}
