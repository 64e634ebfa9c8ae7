/*
 * Checks the performance-timing page from its control table and tile geometry, through its texts
 * and CSV lines, to the commands and ticks that drive a live session. The fixture joins a
 * hand-moved clock, a gps object, a fake UI and recording callbacks, so a command changes
 * g.performance, a tick copies that state into the fake controls, and the tests read both ends.
 * Time moves only when a test advances the clock, which makes the age of the last sample exact.
 * The closing test feeds a simulated car to a session without any page and compares the times with
 * the car's own trajectory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <utility>

#include "capture/recovery.h"
#include "platform/files.h"
#include "rava/synth.h"
#include "support/testutil.h"
#include "view/fake_access.h"
#include "view/performance_export.h"
#include "view/performance_layout.h"
#include "view/performance_page.h"
#include "vehsim/vehicle_sim.h"

namespace vt::view {
namespace {

using test::FakeAccess;
using vt::test::goodSample;
namespace fs = std::filesystem;

TEST(PerformanceLayout, TablesAndPlaces) {
    PageTable t = performanceControls();
    std::set<Ctl> ids;
    // insert().second is false for an id already in the set, so two controls sharing an id fail
    // here. The placeOf checks further down look places up by id and rely on this.
    for (const PageControl& c : t) EXPECT_TRUE(ids.insert(c.id).second) << number(c.id);
    EXPECT_EQ(t.front().id, Ctl::TabPerformance);
    EXPECT_TRUE(t.front().tag.isAll());
    // The six captions and six values take consecutive ids counted from PerfLabelFirst and
    // PerfValueFirst. Result i is addressed as First + i throughout these tests, so a gap or a
    // reordering would pair a value with the wrong caption.
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(ids.count(Ctl::PerfLabelFirst + i) && ids.count(Ctl::PerfValueFirst + i)) << i;
    }
    for (const PageControl& c : t) {
        if (c.id >= Ctl::PerfLabelFirst && c.id <= Ctl::PerfLabelFirst + 5) {
            EXPECT_EQ(c.caption, perfLabels()[static_cast<std::size_t>(c.id - Ctl::PerfLabelFirst)]);
        }
        if (c.id >= Ctl::PerfValueFirst && c.id <= Ctl::PerfValueFirst + 5) {
            EXPECT_EQ(c.font, PageFont::Title) << c.id;
        }
    }

    // The expected places are worked out by hand for one size, 1280x800. The three top buttons are
    // 280 wide with 9 px between them, so they start at x 28, 317 and 606.
    PageLayout l = layoutPerformance(1280, 800);
    int b = 280;  // (1280 - 83) / 4 = 299 would stretch them: a button's width
    EXPECT_EQ(placeOf(l, Ctl::PerfArm), (PagePlace{Ctl::PerfArm, 28, 156, b, 38}));
    EXPECT_EQ(placeOf(l, Ctl::PerfFinish), (PagePlace{Ctl::PerfFinish, 28 + b + 9, 156, b, 38}));
    EXPECT_EQ(placeOf(l, Ctl::PerfFromArchive), (PagePlace{Ctl::PerfFromArchive, 28 + 2 * (b + 9), 156, b, 38}));
    // Three columns share what remains after 76 px of margins and gaps: 1204 / 3 rounds down to
    // 401. A label sits 14 px inside its tile on both sides, hence x 42 = 28 + 14 and width 401 -
    // 28 = 373.
    int e = (1280 - 76) / 3;  // 401, d = 180
    EXPECT_EQ(placeOf(l, Ctl::PerfLabelFirst), (PagePlace{Ctl::PerfLabelFirst, 42, 248, e - 28, 24}));
    // The figure in the middle of what its caption leaves of the tile.
    EXPECT_EQ(placeOf(l, Ctl::PerfValueFirst + 5), (PagePlace{Ctl::PerfValueFirst + 5, 42 + 2 * (e + 10), 432 + 35 + 49, e - 28, 44}));
    EXPECT_EQ(placeOf(l, Ctl::PerfRun), (PagePlace{Ctl::PerfRun, 28, 624, 1224, 24}));
    EXPECT_EQ(placeOf(l, Ctl::PerfNote), (PagePlace{Ctl::PerfNote, 28, 649, 1224, 24}));
    // Wide enough for the caption with a five-digit run number.
    EXPECT_EQ(placeOf(l, Ctl::PerfQuality), (PagePlace{Ctl::PerfQuality, 28, 717, 280, 36}));
    EXPECT_EQ(placeOf(l, Ctl::PerfCsv), (PagePlace{Ctl::PerfCsv, 320, 717, 210, 36}));
    // The exact numbers above hold for one size, so other window sizes are checked by relation
    // instead: each caption and value must lie wholly inside the tile of its index, borders
    // included.
    for (const auto& [W, H] : {std::pair{1032, 608}, {1092, 713}, {1920, 1040}, {1440, 881}}) {
        PageLayout at = layoutPerformance(W, H);
        auto tiles = perfTiles(W, H);
        for (int i = 0; i < kPerfResultCount; ++i) {
            const TileRect& t = tiles[static_cast<std::size_t>(i)];
            for (Ctl id : {Ctl::PerfLabelFirst + i, Ctl::PerfValueFirst + i}) {
                PagePlace c = placeOf(at, id);
                EXPECT_TRUE(c.x >= t.left && c.y >= t.top && c.x + c.w <= t.right && c.y + c.h <= t.bottom)
                    << id << " inside its tile at " << W << "x" << H;
            }
        }
        // The note is 24 px high, so its lower edge may touch the quality button's top but not
        // pass it.
        EXPECT_LE(placeOf(at, Ctl::PerfNote).y + 24, placeOf(at, Ctl::PerfQuality).y) << W << "x" << H;
    }

    PageLayout q = layoutQuality(1280, 800);
    EXPECT_EQ(placeOf(q, Ctl::QualityText), (PagePlace{Ctl::QualityText, 28, 158, 1224, 560}));
    EXPECT_EQ(placeOf(q, Ctl::QualityBack), (PagePlace{Ctl::QualityBack, 28, 725, 240, 34}));
}

// The expected heights fit (H - 440) / 2 held between 60 and 220. For example 562 gives 61 and 800
// gives 180, while 500 would give 30 and is raised to 60, and 1040 would give 300 and is cut to
// 220. The cases sit on both sides of the limits.
TEST(PerformanceLayout, TileHeights) {
    struct Case {
        int H, d;
    } cases[] = {{500, 60}, {560, 60}, {562, 61}, {640, 100}, {800, 180}, {1040, 220}, {1200, 220}};
    for (const Case& c : cases) EXPECT_EQ(perfTileSize(1280, c.H).d, c.d) << c.H;
    auto tiles = perfTiles(1280, 800);
    EXPECT_EQ(tiles[0], (TileRect{28, 240, 28 + 401, 420}));
    // Tiles run row by row, three to a row, so index 4 is the middle of the second row: x = 28 +
    // (401 + 10) = 439, and y = 432, which is 12 px below the first row's end at 420.
    EXPECT_EQ(tiles[4], (TileRect{28 + 411, 432, 28 + 411 + 401, 612}));
    // Tiles of one row never overlap and leave a 10 px gap.
    EXPECT_EQ(tiles[1].left - tiles[0].right, 10);
}

TEST(PerformanceTexts, ValuesNoteGnssQuality) {
    // Zero stands for a result not measured, so it is shown as a dash, and a negative time is
    // treated the same way.
    EXPECT_EQ(perfValueText(0), "—");
    EXPECT_EQ(perfValueText(-1), "—");
    EXPECT_EQ(perfValueText(7.456), "7.46 s");
    performanceSession s;
    EXPECT_EQ(perfNoteText(s), "Brak pomiaru");
    s.demo = true;
    s.note = "Zakończono analizę próbek";
    EXPECT_EQ(perfNoteText(s), "DEMO | Zakończono analizę próbek");
    // The speed is rounded to one decimal, so 99.96 reads 100.0. The rate is padded in the same
    // way, from 25 to 25.0.
    EXPECT_EQ(perfGnssLine("online", 99.96, 25), "GNSS: online | 100.0 km/h | 25.0 Hz");
    // Bare line feeds become CR LF, but a line that already ends in CR LF must not get a second
    // CR.
    EXPECT_EQ(qualityBoxText("a\nb\r\nc\n"), "a\r\nb\r\nc\r\n");

    // A rolling start says why the standing-start tiles stay empty.
    performanceSession rolling;
    // The first sample already moves at 42 km/h, so there is no start from rest to time. The note
    // has to quote that speed before the usual recording text.
    rolling.start(false);
    Sample first;
    first.setT(1);
    // Speeds in a Sample are in m/s, so km/h figures are divided by 3.6 here and in the later
    // tests.
    first.setV(42 / 3.6);
    first.setValid(true);
    first.setSource("UBX");
    first.sv = 12;
    // sv is assigned directly rather than through a setter, so its kSv mark has to be set by hand.
    first.set(Sample::kSv);
    rolling.sample(first);
    EXPECT_EQ(perfNoteText(rolling),
              "Brak startu z miejsca (start przy 42 km/h) • Rejestracja — wyniki pojawią się po przekroczeniu progów");

    EXPECT_EQ(perfQualityCaption(12), "Jakość pomiaru hamowni #12");
    EXPECT_EQ(perfQualityCaption(0), "Jakość ostatniego pomiaru");
}

TEST(PerformanceCsv, OneLinePerMeasuredResult) {
    performanceSession s;
    // A session without results still yields the header line, so the file is never empty.
    EXPECT_EQ(perfCsvText(s), "tryb;pomiar;czas_s;status\n");
    s.results[1] = 4.2;
    s.note = "Zakończono przez operatora";
    EXPECT_EQ(perfCsvText(s), "tryb;pomiar;czas_s;status\nGPS;60–100 km/h;4.200;Zakończono przez operatora\n");
    // Values are set out of order on purpose: rows follow the result index, not the order of
    // assignment, and unmeasured results leave no row. Times carry three decimals, so 9.8765
    // becomes 9.877 and 17.0004 becomes 17.000.
    s.results[0] = 9.8765;
    s.results[5] = 17.0004;
    // The demo flag changes the first column from GPS to DEMO in each row, including the one for
    // the result set earlier.
    s.demo = true;
    EXPECT_EQ(perfCsvText(s),
              "tryb;pomiar;czas_s;status\n"
              "DEMO;0–100 km/h*;9.877;Zakończono przez operatora\n"
              "DEMO;60–100 km/h;4.200;Zakończono przez operatora\n"
              "DEMO;1/4 mili*;17.000;Zakończono przez operatora\n");
}

TEST(PerformanceFiles, CsvAndRecoveryCopies) {
    vt::test::TempDir dir;
    fs::path reports = dir.path() / "Raporty";
    ExportContext ctx;
    ctx.reportsFolder = utf8(reports);
    performanceSession s;
    s.results[1] = 4.2;

    // No recovery file: its error, and nothing created (not even the folder).
    auto missing = exportRecovery(dir.str(), ctx);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, kNoRecoveryData) << "no path, no system text";
    EXPECT_FALSE(fs::exists(reports));

    // A truncated recovery file is refused, nothing is copied.
    std::string whole = R"({"incomplete":true,"label":"MOD","profile":{},"raw":[{"t":1,"v":2}],"saved_at":"x"})";
    // Half of the text is no longer valid JSON. The next case, [1,2], does parse but is an array
    // rather than an object, and is refused as well.
    vt::test::writeFile(recoveryPath(dir.str()), whole.substr(0, whole.size() / 2));
    EXPECT_FALSE(exportRecovery(dir.str(), ctx));
    EXPECT_FALSE(fs::exists(reports));
    vt::test::writeFile(recoveryPath(dir.str()), "[1,2]");
    EXPECT_FALSE(exportRecovery(dir.str(), ctx));

    vt::test::writeFile(recoveryPath(dir.str()), whole);
    auto copy = exportRecovery(dir.str(), ctx);
    ASSERT_TRUE(copy) << copy.error().message;
    EXPECT_EQ(fsPath(*copy).parent_path(), reports);
    EXPECT_EQ(fsPath(*copy).filename().string().rfind("Odzyskany-", 0), 0u);
    // The copy must equal the source text exactly. Parsing and writing the JSON again could change
    // spacing or key order and would fail here.
    EXPECT_EQ(vt::test::readFile(fsPath(*copy)), whole);
    auto second = exportRecovery(dir.str(), ctx);
    ASSERT_TRUE(second);
    EXPECT_NE(*second, *copy);  // a fresh name every time

    // The reports folder exists by now because the successful recovery export above created it.
    // writePerformanceCSV needs the folder in place, as the last case of this test shows, so this
    // step cannot move to the top.
    auto csv = writePerformanceCSV(utf8(reports), s);
    ASSERT_TRUE(csv) << csv.error().message;
    EXPECT_EQ(vt::test::readFile(fsPath(*csv)), perfCsvText(s));
    EXPECT_EQ(fsPath(*csv).extension(), ".csv");

    // A folder that is not there cannot be written: an error, no file.
    auto none = writePerformanceCSV(utf8(dir.path() / "gone" / "deeper"), s);
    EXPECT_FALSE(none);
}

// Shared setup for the command and tick tests. Page changes and status lines are recorded in
// vectors instead of being shown, and env holds a pointer to g and lambdas over this fixture, so
// it must not outlive them.
struct PerformancePageTest : ::testing::Test {
    ManualClock clock;
    // Members are built in declaration order, and g takes its time source from clock, so clock has
    // to stay declared above it.
    gps g{CaptureHooks{}, clock.fn()};
    FakeAccess ui;
    std::vector<Page> pages;
    std::vector<std::string> status;
    vt::test::TempDir dir;
    PerformanceEnv env;

    void SetUp() override {
        env.g = &g;
        env.dataDir = dir.str();
        env.exports.reportsFolder = utf8(dir.path() / "Raporty");
        env.showPage = [this](Page p) { pages.push_back(p); };
        env.status = [this](const std::string& s) { status.push_back(s); };
    }
    // The link as a live receiver leaves it after one accepted sample.
    void online(const Sample& s) {
        g.link = "online";
        g.latest = s;
        g.lastArrival = clock.now();
    }
    // The next 10 Hz sample from the receiver: as the reader task hands it over.
    void feed(double t, double v) {
        // The clock moves before the sample is stored, so lastArrival equals the present time and
        // the sample counts as fresh at the next tick.
        clock.advance(std::chrono::milliseconds(100));
        Sample s = goodSample(t, v);
        g.latest = s;
        g.lastArrival = clock.now();
        // An idle session gets no samples, just the latest reading and its arrival time are
        // updated.
        if (g.performance.running) g.performance.sample(s);
    }
};

TEST_F(PerformancePageTest, ArmNeedsAFreshUsableSample) {
    auto noLink = performanceCommand(Ctl::PerfArm, env, clock.now());
    ASSERT_FALSE(noLink);
    EXPECT_EQ(noLink.error().message, "Podłącz rzeczywisty GPS i poczekaj na poprawny FIX");
    Sample noFix = goodSample(0, 0);
    // The link is online and the sample is new, so the missing fix alone causes this refusal.
    noFix.setValid(false);
    online(noFix);
    EXPECT_EQ(performanceCommand(Ctl::PerfArm, env, clock.now()).error().message, kPerfNoFix);
    online(goodSample(0, 0));
    // The sample is valid, but 1.1 s have passed since it arrived. Sending it again at the new
    // time is enough to make arming succeed.
    clock.advance(std::chrono::milliseconds(1100));
    EXPECT_EQ(performanceCommand(Ctl::PerfArm, env, clock.now()).error().message, kPerfNoFix);  // stale
    online(goodSample(0, 0));
    ASSERT_TRUE(performanceCommand(Ctl::PerfArm, env, clock.now()));
    EXPECT_TRUE(g.performance.running);
    EXPECT_TRUE(g.performance.launch);
    // Arming hands the latest sample to the session at once, so the standstill reading becomes the
    // first raw sample and the launch is recognised without waiting for the next one.
    EXPECT_EQ(g.performance.raw.size(), 1u);

    // While it runs everything but "Zakończ" is refused.
    EXPECT_EQ(performanceCommand(Ctl::TabPerformance, env, clock.now()).error().message, kPerfBusy);
    EXPECT_EQ(performanceCommand(Ctl::PerfCsv, env, clock.now()).error().message, kPerfBusy);
    ASSERT_TRUE(performanceCommand(Ctl::PerfFinish, env, clock.now()));
    EXPECT_FALSE(g.performance.running);
    EXPECT_EQ(g.performance.note, "Zakończono przez operatora");

    // And while a dyno capture or countdown is in progress.
    env.countdownRunning = true;
    EXPECT_EQ(performanceCommand(Ctl::PerfArm, env, clock.now()).error().message, kPerfBusy);
    env.countdownRunning = false;
    ASSERT_TRUE(performanceCommand(Ctl::TabPerformance, env, clock.now()));
    EXPECT_EQ(pages.back(), Page::Performance);
    ASSERT_TRUE(performanceCommand(Ctl::QualityBack, env, clock.now()));
    EXPECT_EQ(pages.back(), Page::Db);
}

TEST_F(PerformancePageTest, StandingStartLiveThenSignalLost) {
    online(goodSample(0, 0));
    ASSERT_TRUE(performanceCommand(Ctl::PerfArm, env, clock.now()));
    // 3 m/s² from rest at 10 Hz for 12 s (129.6 km/h): 0–100, 60–100 and 80–120, never 100–200.
    double t = 0;
    for (int i = 1; i <= 120; ++i) {
        t = i * 0.1;
        // Speed grows by 0.3 m/s a sample, so thresholds are crossed between two samples. The 0.01
        // s tolerance below is a tenth of the sample spacing and holds only if the crossing time
        // is interpolated.
        feed(t, 3.0 * t);
        performanceTick(ui, g, false, true, 10, clock.now());
    }
    const auto& r = g.performance.results;
    // Timing from standstill begins at 1 km/h, not at zero: 99 / 3.6 / 3 is about 9.17 s. The two
    // rolling intervals both span 40 km/h and so take the same time, about 3.70 s.
    EXPECT_NEAR(r[0], (100 / 3.6 - 1 / 3.6) / 3.0, 0.01);
    EXPECT_NEAR(r[1], (40 / 3.6) / 3.0, 0.01);
    EXPECT_NEAR(r[2], (40 / 3.6) / 3.0, 0.01);
    // The pull ends at 129.6 km/h, so 100–200 was entered but not finished. It must remain zero,
    // which the page shows as a dash.
    EXPECT_EQ(r[3], 0);
    EXPECT_EQ(ui.text(Ctl::PerfValueFirst), perfValueText(r[0]));
    EXPECT_EQ(ui.text(Ctl::PerfValueFirst + 3), "—");
    EXPECT_EQ(ui.text(Ctl::PerfRun), "Rejestracja — wyniki pojawią się po przekroczeniu progów");
    EXPECT_EQ(ui.text(Ctl::PerfState), "GNSS: online | 129.6 km/h | 10.0 Hz");
    EXPECT_FALSE(ui.isEnabled(Ctl::PerfArm));
    EXPECT_FALSE(ui.isEnabled(Ctl::PerfFromArchive));
    EXPECT_TRUE(ui.isEnabled(Ctl::PerfFinish));
    EXPECT_FALSE(ui.isEnabled(Ctl::PerfCsv));

    // The stream stalls: still running at 2 s, ended just after.
    clock.advance(std::chrono::milliseconds(2000));
    performanceTick(ui, g, false, false, 0, clock.now());
    EXPECT_TRUE(g.performance.running);
    clock.advance(std::chrono::milliseconds(50));
    performanceTick(ui, g, false, false, 0, clock.now());  // on another page too
    EXPECT_FALSE(g.performance.running);
    EXPECT_EQ(g.performance.note, "Przerwano: brak aktualnego sygnału GPS");
    EXPECT_GT(g.performance.results[0], 0);  // what was measured stays

    // The session ended during a tick for a hidden page. This tick with the page shown brings the
    // controls up to date and swaps which commands are enabled.
    performanceTick(ui, g, false, true, 0, clock.now());
    EXPECT_EQ(ui.text(Ctl::PerfRun), "Przerwano: brak aktualnego sygnału GPS");
    EXPECT_TRUE(ui.isEnabled(Ctl::PerfArm));
    EXPECT_TRUE(ui.isEnabled(Ctl::PerfCsv));
    EXPECT_FALSE(ui.isEnabled(Ctl::PerfFinish));

    ASSERT_TRUE(performanceCommand(Ctl::PerfCsv, env, clock.now()));
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0].rfind("Zapisano Osiagi-", 0), 0u) << status[0];
    // The status line holds the file name after "Zapisano ", and the name is needed to find the
    // file because the test does not choose it.
    std::string name = status[0].substr(std::string("Zapisano ").size());
    std::string csv = vt::test::readFile(dir.path() / "Raporty" / fsPath(name));
    EXPECT_EQ(csv, perfCsvText(g.performance));
    EXPECT_NE(csv.find("GPS;0–100 km/h*;9.", 0), std::string::npos) << csv;
}

TEST_F(PerformancePageTest, ReplayFromTheArchive) {
    vt::Run run;
    run.fields["id"] = 4;
    run.fields["demo"] = true;
    run.raw = vt::test::pull(10, 0, 3, 12);
    // selected points at run and the lambda returns that pointer, so later changes to run are seen
    // by the command without choosing it again.
    const vt::Run* selected = &run;
    env.archiveRun = [&]() -> Result<const vt::Run*> { return selected; };
    ASSERT_TRUE(performanceCommand(Ctl::PerfFromArchive, env, clock.now()));
    EXPECT_FALSE(g.performance.running);
    EXPECT_TRUE(g.performance.demo);
    EXPECT_GT(g.performance.results[0], 0);
    EXPECT_EQ(g.performance.note, "Zakończono analizę próbek");

    // An error from the archive callback must reach the caller with its message unchanged.
    env.archiveRun = []() -> Result<const vt::Run*> { return fail("Zaznacz dokładnie jeden pomiar w archiwum"); };
    EXPECT_EQ(performanceCommand(Ctl::PerfFromArchive, env, clock.now()).error().message, "Zaznacz dokładnie jeden pomiar w archiwum");

    // A run kept with its samples as a generic list replays the same.
    vt::Run generic;
    // With rawTyped false, runSamples reads the JSON list in fields["raw"] instead of the typed
    // samples. The number 17 added to the list is dropped, so the count still equals that of the
    // typed run.
    generic.rawTyped = false;
    generic.fields["raw"] = Json::array();
    for (const Sample& s : run.raw) generic.fields["raw"].push_back(sampleToJson(s));
    generic.fields["raw"].push_back(17);  // not a record: skipped
    EXPECT_EQ(runSamples(generic).size(), run.raw.size());

    // One sample spans no time, so it is refused like an empty recording. The callback has to be
    // set again because the error case above replaced it.
    run.raw.mut().resize(1);
    env.archiveRun = [&]() -> Result<const vt::Run*> { return selected; };
    EXPECT_EQ(performanceCommand(Ctl::PerfFromArchive, env, clock.now()).error().message, "Brak próbek GPS");
}

TEST_F(PerformancePageTest, RecoveryCommandAndQualityPage) {
    auto r = performanceCommand(Ctl::RecoverGps, env, clock.now());
    ASSERT_FALSE(r);
    // A failed command returns its error and writes no status line, so the caller is the one to
    // show the message.
    EXPECT_TRUE(status.empty());
    // A recovery object with an empty raw list is still exported; having no samples is not a
    // reason for refusal.
    vt::test::writeFile(recoveryPath(dir.str()), R"({"incomplete":true,"raw":[]})");
    ASSERT_TRUE(performanceCommand(Ctl::RecoverGps, env, clock.now()));
    EXPECT_EQ(status, std::vector<std::string>{"Wyeksportowano niepełne dane GPS"});

    // The quality page shows a report only for a run that has one.
    Database db;
    std::vector<Page> shown;
    auto showPage = [&](Page p) { shown.push_back(p); };
    // With no run the call must fail before it changes page, so the user stays where they were.
    auto none = showQuality(ui, nullptr, db, showPage);
    EXPECT_FALSE(none);
    EXPECT_TRUE(shown.empty());
}

}  // namespace
}  // namespace vt::view

namespace vt::view {
namespace {

// The simulator's standing start, as gnss-sim --standing-start drives it:
// timed live from the first sample, the results match the car's true
// trajectory.
TEST(PerformanceSimulated, StandingStartMatchesTheTrueTrajectory) {
    sim::Drive d;
    d.rateHz = 25;
    d.idleSeconds = 4;
    d.standingStart = true;
    sim::Gnss g;
    g.noiseSigma = 0.03;
    // A fixed seed repeats the same noise on each run, so the tolerances below do not fail at
    // random.
    g.seed = 7;
    sim::VehicleSim car(sim::Car{}, d, g);
    performanceSession s;
    s.start(true);
    for (const Sample& x : car.samples()) {
        // The session can end by itself before the samples run out, and feeding stops there.
        if (!s.running) break;
        s.sample(x);
    }
    // The true times are also counted from 1 km/h, the same starting point the session uses.
    // Counting from the first movement would add a constant offset to both comparisons.
    auto start = car.timeSpeedReaches(1 / 3.6);
    auto at100 = car.timeSpeedReaches(100 / 3.6);
    ASSERT_TRUE(start && at100);
    // Samples come 0.04 s apart and carry noise, so the result may differ from the true time by up
    // to 0.1 s.
    EXPECT_NEAR(s.results[0], *at100 - *start, 0.1) << s.note;
    // A quarter mile is 402.336 m. The distance is counted from the moment of the start, not from
    // the beginning of the recording with its idle seconds.
    auto quarter = car.timeDistanceReaches(402.336, *start);
    ASSERT_TRUE(quarter) << "the simulated car never covers a quarter mile";
    EXPECT_NEAR(s.results[5], *quarter - *start, 0.1) << s.note;
    EXPECT_GT(s.results[1], 0);
}

}  // namespace
}  // namespace vt::view
