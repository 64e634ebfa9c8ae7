// Receiver logs recorded by other projects, with their own decoding beside
// them: gpsd's regression logs and pyubx2's damaged streams.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <random>
#include <sstream>

#include "gnss/parser.h"
#include "gnss/ubx.h"
#include "gnss/ubx_fixture.h"
#include "support/testutil.h"

namespace {

namespace fs = std::filesystem;

std::optional<fs::path> peerDir(const char* sub) {
    auto root = vt::test::sharedTestdata();
    if (!root || !fs::is_directory(*root / sub)) return std::nullopt;
    return *root / sub;
}

// gpsd logs open with "#" comment lines before the first byte of the stream.
std::string stripComments(const std::string& log) {
    std::size_t i = 0;
    while (i < log.size() && log[i] == '#') {
        std::size_t lf = log.find('\n', i);
        i = lf == std::string::npos ? log.size() : lf + 1;
    }
    return log.substr(i);
}

std::vector<vt::Record> feedChunks(const std::string& data, const std::vector<std::size_t>& sizes) {
    vt::Parser p;
    std::vector<vt::Record> out;
    std::size_t i = 0, k = 0;
    while (i < data.size()) {
        std::size_t n = std::min(sizes[k++ % sizes.size()], data.size() - i);
        p.feed(std::string_view(data).substr(i, n), out);
        i += n;
    }
    return out;
}

// A number of a .chk JSON line as printed, with the number of decimals it
// was printed with (the precision gpsd gives it).
struct Printed {
    double value;
    int decimals;
};

std::optional<Printed> printed(const std::string& line, const std::string& key) {
    std::string k = "\"" + key + "\":";
    std::size_t at = line.find(k);
    if (at == std::string::npos) return std::nullopt;
    std::size_t b = at + k.size(), e = b;
    while (e < line.size() && (std::isdigit(static_cast<unsigned char>(line[e])) || line[e] == '-' || line[e] == '.')) ++e;
    Printed p{0, 0};
    auto [ptr, ec] = std::from_chars(line.data() + b, line.data() + e, p.value);
    if (ec != std::errc() || ptr == line.data() + b) return std::nullopt;
    std::size_t dot = line.find('.', b);
    if (dot != std::string::npos && dot < e) p.decimals = static_cast<int>(e - dot - 1);
    return p;
}

std::optional<std::string> printedText(const std::string& line, const std::string& key) {
    std::string k = "\"" + key + "\":\"";
    std::size_t at = line.find(k);
    if (at == std::string::npos) return std::nullopt;
    std::size_t b = at + k.size(), e = line.find('"', b);
    return line.substr(b, e - b);
}

// Half a unit of the last printed digit, plus a hair for the decimal text
// itself not being exact in binary.
void expectWithin(double ours, const std::optional<Printed>& theirs, const char* what, const std::string& where) {
    if (!theirs) return;
    double tol = 0.5 * std::pow(10.0, -theirs->decimals) * (1 + 1e-6) + 1e-12;
    EXPECT_NEAR(ours, theirs->value, tol) << what << " at " << where;
}

std::int64_t daysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    int era = (y >= 0 ? y : y - 399) / 400;
    int yoe = y - era * 400;
    int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return std::int64_t(era) * 146097 + doe - 719468;
}

// "2017-07-19T08:50:00.800Z" as UTC seconds since 1970.
double isoSeconds(const std::string& s) {
    int y = std::stoi(s.substr(0, 4)), mo = std::stoi(s.substr(5, 2)), d = std::stoi(s.substr(8, 2));
    double secs = std::stoi(s.substr(11, 2)) * 3600.0 + std::stoi(s.substr(14, 2)) * 60.0 + std::stod(s.substr(17));
    return static_cast<double>(daysFromCivil(y, mo, d)) * 86400 + secs;
}

struct Tpv {
    std::string line;
    double time;
};

std::vector<Tpv> tpvReports(const std::string& chk) {
    std::vector<Tpv> out;
    std::istringstream in(chk);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("{\"class\":\"TPV\"", 0) != 0) continue;
        if (auto t = printedText(line, "time")) out.push_back({line, isoSeconds(*t)});
    }
    return out;
}

}  // namespace

TEST(PeerLogs, GpsdNavPvtEpochsAgreeWithGpsd) {
    auto dir = peerDir("gpsd");
    if (!dir) GTEST_SKIP() << "../shared/testdata/gpsd is not here; peer logs are not part of a clone";
    // GPS time runs this many seconds ahead of UTC for the years of these logs.
    constexpr double kLeap = 18, kGpsEpoch = 315964800, kWeek = 604800;
    for (const char* name : {"ublox-neo-m8n", "ublox-zed-f9p-hp", "ublox-zed-f9t-rtcm3"}) {
        SCOPED_TRACE(name);
        std::string log = stripComments(vt::test::readFile(*dir / (std::string(name) + ".log")));
        auto tpv = tpvReports(vt::test::readFile(*dir / (std::string(name) + ".log.chk")));
        auto samples = vt::test::samples(feedChunks(log, {4096}));
        ASSERT_FALSE(samples.empty());

        std::map<long long, const Tpv*> byEpoch;  // gpsd's last report of each epoch, by ms
        for (const auto& r : tpv) byEpoch[std::llround(r.time * 1000)] = &r;
        EXPECT_EQ(samples.size(), byEpoch.size()) << "one sample per epoch gpsd reported";

        for (const auto& s : samples) {
            EXPECT_EQ(s.source, "UBX");
            // gpsd prints the epoch rounded to the millisecond, as iTOW is.
            const Tpv* match = nullptr;
            for (const auto& [ms, r] : byEpoch) {
                double tow = std::fmod(r->time - kGpsEpoch + kLeap, kWeek);
                if (std::fabs(tow - s.t) < 0.0015) match = r;
            }
            std::ostringstream where;
            where.precision(12);
            where << "t=" << s.t;
            ASSERT_NE(match, nullptr) << "no gpsd report for " << where.str();
            const std::string& line = match->line;
            ASSERT_TRUE(printed(line, "lat") && printed(line, "lon") && printed(line, "altMSL") &&
                        printed(line, "speed") && printed(line, "track"))
                << line;
            expectWithin(s.lat, printed(line, "lat"), "lat", where.str());
            expectWithin(s.lon, printed(line, "lon"), "lon", where.str());
            expectWithin(s.alt, printed(line, "altMSL"), "alt", where.str());
            expectWithin(s.v, printed(line, "speed"), "speed", where.str());
            expectWithin(s.heading, printed(line, "track"), "heading", where.str());
            // Every NAV-PVT epoch carries its vertical velocity (gpsd's climb
            // comes from other messages of these logs, so it is no reference).
            ASSERT_TRUE(s.has(vt::Sample::kVd));
            EXPECT_LT(std::fabs(s.vd), 5) << where.str();
            // gpsd calls a time-only fix (fixType 5, the surveyed-in timing
            // receiver) 3D; we do not, so only "no 3D fix" must agree.
            if (printed(line, "mode")->value < 3 || s.fix == 5) {
                EXPECT_FALSE(s.valid) << where.str();
            }
        }
    }
}

TEST(PeerLogs, GpsdRmcSentencesBecomeSamples) {
    auto dir = peerDir("gpsd");
    if (!dir) GTEST_SKIP() << "../shared/testdata/gpsd is not here; peer logs are not part of a clone";
    for (const char* name : {"ublox-8", "ublox-lea-4h", "ublox-lea-5h", "ublox-lea-5q", "ublox-zed-f9p-nmea",
                             "ublox-zed-f9p_hpg1.11"}) {
        SCOPED_TRACE(name);
        std::string log = stripComments(vt::test::readFile(*dir / (std::string(name) + ".log")));
        std::string chk = vt::test::readFile(*dir / (std::string(name) + ".log.chk"));
        auto tpv = tpvReports(chk);

        // The RMC sentences gpsd saw, and which of them the rules keep: a
        // sound checksum, ten fields and a speed. gpsd itself takes a
        // sentence with an empty speed; we drop it, as the rules say.
        struct Rmc {
            std::string text;
            std::vector<std::string> f;
        };
        std::vector<Rmc> kept;
        std::size_t seen = 0;
        std::istringstream in(chk);
        std::string line;
        while (std::getline(in, line)) {
            if (line.size() < 7 || line[0] != '$' || line.compare(3, 4, "RMC,") != 0) continue;
            ++seen;
            std::size_t star = line.find('*');
            if (star == std::string::npos) continue;
            unsigned x = 0;
            for (std::size_t i = 1; i < star; ++i) x ^= static_cast<unsigned char>(line[i]);
            if (std::stoul(line.substr(star + 1), nullptr, 16) != x) continue;
            Rmc r{line, {}};
            std::istringstream fs(line.substr(1, star - 1));
            std::string field;
            while (std::getline(fs, field, ',')) r.f.push_back(field);
            if (line[star - 1] == ',') r.f.push_back("");
            if (r.f.size() < 10 || r.f[7].empty()) continue;
            kept.push_back(r);
        }
        ASSERT_GT(seen, 0u);

        auto samples = vt::test::samples(feedChunks(log, {4096}));
        ASSERT_EQ(samples.size(), kept.size());
        for (std::size_t i = 0; i < kept.size(); ++i) {
            const auto& s = samples[i];
            const auto& f = kept[i].f;
            const std::string& where = kept[i].text;
            EXPECT_EQ(s.source, "NMEA");
            EXPECT_EQ(s.valid, f[2] == "A") << where;
            double tod = std::stoi(f[1].substr(0, 2)) * 3600.0 + std::stoi(f[1].substr(2, 2)) * 60.0 +
                         std::stod(f[1].substr(4));
            EXPECT_NEAR(std::fmod(s.t, 86400.0), tod, 1e-6) << where;
            EXPECT_EQ(s.has(vt::Sample::kLat), !f[3].empty()) << where;

            // gpsd's report of the same epoch. Its harness moves old logs
            // to another date, so the time of day is what must agree; where
            // the date is the sentence's own, the whole time must.
            const Tpv* match = nullptr;
            for (const auto& r : tpv)
                if (std::fabs(std::fmod(r.time, 86400.0) - tod) < 1e-3) match = &r;
            if (!match) continue;
            int dd = std::stoi(f[9].substr(0, 2)), mm = std::stoi(f[9].substr(2, 2)), yy = std::stoi(f[9].substr(4, 2));
            double day = static_cast<double>(daysFromCivil(yy >= 69 ? 1900 + yy : 2000 + yy, mm, dd)) * 86400;
            if (std::floor(match->time / 86400) * 86400 == day) {
                EXPECT_NEAR(s.t, match->time, 1e-3) << where;
            }
            if (s.has(vt::Sample::kLat)) {
                expectWithin(s.lat, printed(match->line, "lat"), "lat", where);
                expectWithin(s.lon, printed(match->line, "lon"), "lon", where);
            }
            // gpsd's knot is 0.51444444 m/s, ours 0.514444: at these speeds the
            // difference stays far below the printed millimetre per second.
            expectWithin(s.v, printed(match->line, "speed"), "speed", where);
        }
    }
}

namespace {

struct Frames {
    std::size_t pvt = 0, monver = 0, ack = 0;
    bool operator==(const Frames&) const = default;
};

// Every intact frame of interest, by trying every offset: slow, simple, and
// blind to the parser's resynchronisation rules.
Frames intactFrames(const std::string& d) {
    Frames f;
    const auto* p = reinterpret_cast<const unsigned char*>(d.data());
    for (std::size_t i = 0; i + 8 <= d.size();) {
        if (p[i] == 0xB5 && p[i + 1] == 0x62) {
            std::size_t len = p[i + 4] | p[i + 5] << 8;
            if (len <= 4096 && i + len + 8 <= d.size()) {
                auto ck = vt::ubxChecksum(p + i + 2, len + 4);
                if (ck.a == p[i + 6 + len] && ck.b == p[i + 7 + len]) {
                    if (p[i + 2] == 0x01 && p[i + 3] == 0x07 && len >= 92) ++f.pvt;
                    if (p[i + 2] == 0x0A && p[i + 3] == 0x04) ++f.monver;
                    if (p[i + 2] == 0x05) ++f.ack;
                    i += len + 8;
                    continue;
                }
            }
        }
        ++i;
    }
    return f;
}

Frames ubxRecords(const std::vector<vt::Record>& recs) {
    Frames f;
    for (const auto& r : recs) {
        if (const auto* s = std::get_if<vt::Sample>(&r)) f.pvt += s->source == "UBX";
        f.monver += std::holds_alternative<vt::InfoRecord>(r);
        f.ack += std::holds_alternative<vt::AckRecord>(r);
    }
    return f;
}

}  // namespace

TEST(PeerLogs, Pyubx2DamagedStreamsKeepEveryIntactFrameWhateverTheChunking) {
    auto dir = peerDir("pyubx2");
    if (!dir) GTEST_SKIP() << "../shared/testdata/pyubx2 is not here; peer logs are not part of a clone";
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(*dir)) {
        if (entry.path().extension() != ".log") continue;
        ++files;
        std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        std::string data = vt::test::readFile(entry.path());

        auto whole = vt::test::lines(feedChunks(data, {4096}));
        EXPECT_EQ(ubxRecords(feedChunks(data, {4096})), intactFrames(data));
        std::mt19937 rng(static_cast<unsigned>(data.size()));
        std::vector<std::size_t> random;
        for (int i = 0; i < 64; ++i) random.push_back(1 + rng() % 300);
        for (const auto& sizes : std::vector<std::vector<std::size_t>>{{1}, {7}, {4096}, random}) {
            EXPECT_EQ(vt::test::lines(feedChunks(data, sizes)), whole) << "chunks of " << sizes[0];
        }
    }
    EXPECT_GE(files, 10u);
}

TEST(PeerLogs, Pyubx2KnownContents) {
    auto dir = peerDir("pyubx2");
    if (!dir) GTEST_SKIP() << "../shared/testdata/pyubx2 is not here; peer logs are not part of a clone";
    // What the damaged files hold around their damage, counted by hand.
    struct Case {
        const char* file;
        Frames want;
    };
    const Case cases[] = {
        {"pygpsdata-BADCK2.log", {1, 0, 0}},     {"pygpsdata-BADEOF1.log", {1, 0, 0}},
        {"pygpsdata-BADHDR.log", {0, 0, 0}},     {"pygpsdata-BADNMEAEOF.log", {2, 0, 0}},
        {"pygpsdata-MIXED3BADCK.log", {1, 0, 0}}, {"pygpsdata-MIXED.log", {39, 0, 0}},
        {"pygpsdata-MON.log", {0, 1, 0}},        {"pygpsdata-ALL.log", {1, 1, 0}},
    };
    for (const auto& c : cases) {
        std::string data = vt::test::readFile(*dir / c.file);
        ASSERT_FALSE(data.empty()) << c.file;
        EXPECT_EQ(ubxRecords(feedChunks(data, {4096})), c.want) << c.file;
    }
    // The MON-VER text of the receiver in ALL.log, with its NUL padding gone.
    auto recs = feedChunks(vt::test::readFile(*dir / "pygpsdata-MON.log"), {4096});
    for (const auto& r : recs)
        if (const auto* i = std::get_if<vt::InfoRecord>(&r)) {
            EXPECT_FALSE(i->info.empty());
            EXPECT_EQ(i->info.find('\0'), std::string::npos);
            EXPECT_NE(i->info.front(), ' ');
            EXPECT_NE(i->info.back(), ' ');
        }
}
