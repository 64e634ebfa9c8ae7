/*
 * Synthesises receiver logs in memory from simulated drives, runs them through the importer and
 * checks both the returned report and the runs that land in the database. Each import goes through
 * hooks built on a Store, whose database must be loaded first, so what the importer captures can
 * be read back from the same object. The first case works on single sentences, and the later ones
 * build on that text format with whole sessions. Expected values come from the simulator's own
 * samples or settings, not from recorded files.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "capture/capture_hooks.h"
#include "capture/log_import.h"
#include "gnss/gga.h"
#include "rava/directions.h"
#include "rava/road_grade.h"
#include "store/database.h"
#include "support/testutil.h"
#include "vehsim/session_log.h"
#include "vehsim/stream_encode.h"

namespace {

using vt::Json;
using vt::sim::LogFormat;

// The folder is declared before the database, so it is created first and removed last. Cases that
// count runs use a fresh Store for each import whose count must start at zero.
struct Store {
    vt::test::TempDir dir;
    vt::DbStore db;
    Store() {
        // A fresh folder holds no database file, so this load has to succeed on a missing one.
        // EXPECT is used because the ASSERT macros return from the function and cannot stand in a
        // constructor.
        auto loaded = vt::loadDatabase(db, (dir.path() / "database.json").string());
        EXPECT_TRUE(loaded) << loaded.error().message;
    }
    // The wrapper matters to the NMEA cases, which expect a refused measurement to end up as a
    // stored run marked as not final.
    vt::CaptureHooks hooks() { return vt::keepRefusedPreview(vt::captureHooks(db)); }
};

// The profile a driver would arm with: the simulator's, manual end.
Json params(const vt::sim::Session& s) { return s.drives.front().profile(); }

TEST(Gga, SentencesAndTalkers) {
    vt::Sample s;
    // The base time modulo 86400 is 36000.25, which is 10:00:00.25. Two hours and 61 seconds more
    // give 12:01:01.25, the seconds of day expected below.
    s.setT(1780308000.25 + 3600 * 2 + 61);
    s.setValid(true);
    s.lat = 52.5;
    s.lon = -21.25;
    s.alt = 123.456;
    s.sv = 9;
    // These fields are assigned directly, so their presence bits have to be set by hand.
    s.mask |= vt::Sample::kLat | vt::Sample::kLon | vt::Sample::kAlt | vt::Sample::kSv;
    std::string line = vt::sim::ggaSentence(s, "GN");
    ASSERT_EQ(line.substr(0, 7), "$GNGGA,");
    // Starting at 1 drops the dollar sign, and a length of size - 3 also leaves off the closing CR
    // LF. The checksum stays in, because the parser verifies it.
    auto g = vt::parseGga(std::string_view(line).substr(1, line.size() - 3));
    ASSERT_TRUE(g) << line;
    EXPECT_EQ(g->talker, "GN");
    EXPECT_NEAR(g->secondsOfDay, 36000 + 7200 + 61.25, 1e-9);
    EXPECT_EQ(g->quality, 1);
    EXPECT_EQ(g->satellites, 9);
    ASSERT_TRUE(g->alt);
    EXPECT_DOUBLE_EQ(*g->alt, 123.456);
    // A wrong checksum, another sentence, a height in feet: nothing usable.
    std::string bad = line.substr(1, line.size() - 3);
    // Swapping the last checksum digit for 0, or for 1 if it already is 0, guarantees a different
    // value.
    bad[bad.size() - 1] = bad.back() == '0' ? '1' : '0';
    EXPECT_FALSE(vt::parseGga(bad));
    EXPECT_FALSE(vt::parseGga("GPRMC,120000.00,A,,,,,0,,010626,,,A*" + std::string("00")));
    std::string feet = "GPGGA,100000.00,5230.0000,N,02115.0000,W,1,09,0.9,405.0,F,40.0,M,,";
    unsigned x = 0;
    // The checksum is the XOR of every character before the asterisk. Computing it here makes the
    // sentence valid, so only the height unit F can be the reason that alt stays empty while the
    // rest parses.
    for (char c : feet) x ^= static_cast<unsigned char>(c);
    // Room for the asterisk, two hex digits and the terminating null; an XOR of bytes never needs
    // a third digit.
    char sum[4];
    std::snprintf(sum, sizeof sum, "*%02X", x);
    auto f = vt::parseGga(feet + sum);
    ASSERT_TRUE(f);
    EXPECT_FALSE(f->alt);
    std::string rmc = vt::sim::rmcSentence(s, "GN");
    EXPECT_EQ(vt::rmcTalker(std::string_view(rmc).substr(1, rmc.size() - 3)), "GN");
    EXPECT_FALSE(vt::rmcTalker(std::string_view(line).substr(1, line.size() - 3)));
}

TEST(LogImport, UbxSessionEveryPullBecomesARun) {
    vt::sim::Session session = vt::sim::sessionLog(LogFormat::Ubx, 3, 25);
    Store st;
    auto rep = vt::importLog(session.bytes, params(session), "BASE", st.hooks(), true);
    ASSERT_TRUE(rep) << rep.error().message;
    EXPECT_EQ(rep->format, "UBX");
    EXPECT_TRUE(rep->notes.empty());
    ASSERT_EQ(rep->pulls.size(), 3u);
    for (const auto& p : rep->pulls) {
        EXPECT_EQ(p.capture, vt::CaptureState::done) << p.message;
        EXPECT_TRUE(p.final);
        EXPECT_TRUE(p.refusal.empty());
        // A final result carries no "final" key at all; only a preview has it, set to false.
        // Readers must therefore take absence as final.
        EXPECT_FALSE(p.result.contains("final"));
        EXPECT_GT(vt::num(p.result, "peak_hp"), 100);
    }
    ASSERT_EQ(st.db.db.runs.size(), 3u);
    EXPECT_EQ(st.db.db.runs[0].label(), "BASE");
    // Each stored run holds its own pull and coast-down, with vertical velocity.
    for (const auto& r : st.db.db.runs) {
        std::size_t coast = 0;
        for (const auto& s : r.raw) coast += s.phase == "coast";
        // At 25 Hz, 300 samples are 12 seconds of coasting, so a run cut off soon after its pull
        // would fail here.
        EXPECT_GT(coast, 300u);
        EXPECT_TRUE(r.raw.front().has(vt::Sample::kVd));
    }
    // Without --all only the first pull is taken.
    Store one;
    // A separate store keeps the three runs imported above out of this count.
    auto first = vt::importLog(session.bytes, params(session), "BASE", one.hooks(), false);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->pulls.size(), 1u);
    EXPECT_EQ(one.db.db.runs.size(), 1u);
}

TEST(LogImport, NmeaBelowTheFinalRateIsAMarkedPreviewWithGgaHeights) {
    // The two rates lie on either side of the 15 Hz limit. At 10 Hz the refusal names both the
    // rate and the lacking speed accuracy; at 16 Hz only the latter remains, and the result is
    // still a preview.
    for (double hz : {10.0, 16.0}) {
        SCOPED_TRACE(hz);
        vt::sim::Car car;
        car.grade = 3;
        vt::sim::Session session = vt::sim::sessionLog(LogFormat::Nmea, 2, hz, car);
        Store st;
        auto rep = vt::importLog(session.bytes, params(session), "MOD", st.hooks(), true);
        ASSERT_TRUE(rep) << rep.error().message;
        EXPECT_EQ(rep->format, "NMEA");
        // Every sample must have found its GGA height, not just some of them.
        EXPECT_EQ(rep->heights, rep->samples);
        ASSERT_EQ(rep->pulls.size(), 2u);
        for (const auto& p : rep->pulls) {
            ASSERT_EQ(p.capture, vt::CaptureState::done) << p.message;
            EXPECT_FALSE(p.final);
            // Searching backwards from position 0 can only match at the start, so this tests for a
            // prefix.
            EXPECT_EQ(p.refusal.rfind("Pomiar odrzucony: ", 0), 0u);
            EXPECT_EQ(p.refusal.find("GPS poniżej 15 Hz") != std::string::npos, hz < 15) << p.refusal;
            EXPECT_NE(p.refusal.find("NMEA bez estymaty dokładności prędkości"), std::string::npos);
            EXPECT_EQ(p.result["final"], false);
            EXPECT_EQ(p.result["refusal"], p.refusal);
            EXPECT_EQ(p.result["warnings"][0], "Wynik poglądowy, nie końcowy — " + p.refusal);
            EXPECT_GT(vt::num(p.result, "peak_hp"), 100);
        }
        // Stored with the refusal visible, heights joined epoch by epoch.
        ASSERT_EQ(st.db.db.runs.size(), 2u);
        // The last run in the list is compared with the first drive, which fits only if newer runs
        // are put in front of older ones.
        const vt::Run& run = st.db.db.runs.back();
        EXPECT_EQ(vt::get(run.result(), "final"), false);
        const auto& sims = session.drives.front().samples();
        std::size_t matched = 0;
        for (const auto& s : run.raw) {
            ASSERT_TRUE(s.has(vt::Sample::kAlt));
            EXPECT_EQ(s.source, "NMEA");
            // Log times have passed through text, so epochs are matched within 4 ms instead of
            // exactly. Neighbouring epochs are 100 ms apart at 10 Hz and 62.5 ms at 16 Hz, so a
            // sample cannot match two of them.
            for (const auto& x : sims)
                if (std::fabs(x.t - s.t) < 0.004) {
                    // Half a step of the third decimal, the most that rounding a height to
                    // millimetres can change it.
                    EXPECT_NEAR(s.alt, x.alt, 0.0005);
                    ++matched;
                    break;
                }
        }
        // Without this count the loop would pass even if no sample ever met its simulated epoch.
        EXPECT_GT(matched, run.raw.size() / 2);
        // The heights give the road's grade.
        auto g = vt::measuredGrade(run);
        ASSERT_TRUE(g) << g.error().message;
        EXPECT_EQ(g->method, vt::GradeMethod::Height);
        EXPECT_NEAR(g->percent, 3, 0.1);
    }
}

TEST(LogImport, LogsThatNeedAWord) {
    vt::sim::Session session = vt::sim::sessionLog(LogFormat::Nmea, 1, 10);
    // No GGA at all.
    std::string rmcOnly, mixed;
    for (const auto& s : session.drives.front().samples()) {
        rmcOnly += vt::sim::rmcSentence(s);
        // GN and GP both report each epoch, so up to here they are tied on the number of RMC
        // sentences.
        mixed += vt::sim::rmcSentence(s, "GN") + vt::sim::rmcSentence(s, "GP") + vt::sim::ggaSentence(s);
    }
    // One more GN sentence breaks the tie. It repeats the last epoch, and the importer still
    // counts it as a sample with a height, hence the size plus one expected below.
    mixed += vt::sim::rmcSentence(session.drives.front().samples().back(), "GN");
    Store a;
    auto noGga = vt::importLog(rmcOnly, params(session), "MOD", a.hooks(), true);
    // Missing heights are only worth a note: the import succeeds and the run is stored, but its
    // grade cannot be measured.
    ASSERT_TRUE(noGga) << noGga.error().message;
    ASSERT_EQ(noGga->notes.size(), 1u);
    EXPECT_EQ(noGga->notes[0], "Brak zdań GGA — próbki bez wysokości, nachylenia nie da się zmierzyć");
    EXPECT_EQ(noGga->heights, 0u);
    ASSERT_EQ(noGga->pulls.size(), 1u);
    ASSERT_EQ(a.db.db.runs.size(), 1u);
    EXPECT_FALSE(a.db.db.runs[0].raw.front().has(vt::Sample::kAlt));
    EXPECT_EQ(vt::measuredGrade(a.db.db.runs[0]).error().message,
              "Brak prędkości pionowej i wysokości GNSS — nachylenia nie można zmierzyć");

    // Two talkers for every epoch: the one that sends most is kept.
    Store b;
    auto twice = vt::importLog(mixed, params(session), "MOD", b.hooks(), true);
    ASSERT_TRUE(twice) << twice.error().message;
    ASSERT_EQ(twice->notes.size(), 1u);
    EXPECT_EQ(twice->notes[0], "Dziennik miesza nadawców NMEA (GN, GP) — użyto tylko GN");
    EXPECT_EQ(twice->samples, session.drives.front().samples().size() + 1);
    EXPECT_EQ(twice->heights, twice->samples);
    ASSERT_EQ(twice->pulls.size(), 1u);
    EXPECT_EQ(twice->pulls[0].capture, vt::CaptureState::done);

    Store c;
    // A log without a single usable sample is an error, not a report with zero pulls.
    auto empty = vt::importLog("nothing here\r\n$GPGSV,1*00\r\n", params(session), "MOD", c.hooks(), true);
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().message, "W dzienniku nie ma próbek GNSS (NMEA RMC ani UBX NAV-PVT)");
    // This log imported well above, so the blank name alone causes the refusal; a single space
    // counts as no name.
    auto noName = vt::importLog(rmcOnly, Json{{"name", " "}}, "MOD", c.hooks(), true);
    ASSERT_FALSE(noName);
    EXPECT_EQ(noName.error().message, "Podaj nazwę auta");
    EXPECT_TRUE(c.db.db.runs.empty());
}

TEST(LogImport, NmeaCoursesLetTheDirectionsPair) {
    // Up a 3 % road northbound, down it southbound, one log each, one car.
    vt::sim::Car up, down;
    up.road = {{0, 3}};
    down.road = {{0, -3}};
    vt::sim::Gnss north, south;
    south.heading = 180;
    auto a = vt::sim::sessionLog(LogFormat::Nmea, 1, 10, up, north);
    auto b = vt::sim::sessionLog(LogFormat::Nmea, 1, 10, down, south);
    // Both logs are imported with this one profile, so the two runs share a vehicle and differ in
    // road slope and direction.
    Json p = params(a);
    p["id"] = 7;  // the vehicle card the runs belong to
    Store st;
    ASSERT_TRUE(vt::importLog(a.bytes, p, "MOD", st.hooks(), true));
    ASSERT_TRUE(vt::importLog(b.bytes, p, "MOD", st.hooks(), true));
    ASSERT_EQ(st.db.db.runs.size(), 2u);
    for (const auto& r : st.db.db.runs) {
        ASSERT_TRUE(r.raw.front().has(vt::Sample::kHeading));
        // NMEA supplies a course but no accuracy for it, so the pairing has to work without one.
        EXPECT_FALSE(r.raw.front().has(vt::Sample::kHeadacc));
    }
    // Index 1 is the northbound climb, imported first and pushed back by the second run. It
    // becomes the first of the pair, so a negative difference means that the climb shows less
    // power than the descent.
    auto pair = vt::oppositeRun(&st.db.db.runs[1], st.db.db);
    ASSERT_TRUE(pair) << pair.error().message;
    EXPECT_NEAR(pair->headingFirst, 0, 0.01);
    EXPECT_NEAR(pair->headingSecond, 180, 0.01);
    EXPECT_LT(pair->diffHp, 0);  // the climb reads low when typed as flat
}

}  // namespace
