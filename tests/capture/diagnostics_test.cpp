/*
 * Checks the texts made from GPS data: the live status line and its log, and the reports on stored
 * runs about signal, mass and repeatability. The live part uses hand-made status objects and
 * samples. The report part mostly uses runs from the vehicle simulator, analysed as a real capture
 * would be, and then changes single fields so that one rule at a time decides the outcome. The
 * expected Polish texts are compared to the letter, so a change of wording or rounding shows up
 * here.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "capture/capture_fixture.h"
#include "platform/files.h"
#include "rava/analyze.h"
#include "rava/diagnostics.h"
#include "rava/quality_report.h"
#include "support/testutil.h"
#include "vehsim/vehicle_sim.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace vt {
namespace {

using test::ubx;

// Midnight UTC of 2026-12-21 plus twelve hours, which gives the 12:00:00Z in the log lines below.
const WallTime kNoon = WallTime{} + std::chrono::seconds(1797811200 + 12 * 3600);

// Evenly spaced samples at a constant 20 m/s; at 25 Hz they lie 40 ms apart, which is the largest
// gap the line then reports.
Samples steady(int n, double hz) {
    Samples s;
    for (int i = 0; i < n; ++i) s.push_back(ubx(100 + i / hz, 20));
    return s;
}

TEST(Diagnostic, Line) {
    Json good = sampleToJson(ubx(1, 20));
    // Still carries fix 3, but is marked not valid; the line must then say that there is no fix
    // instead of showing the 3.
    Json invalid = sampleToJson(ubx(1, 20, false));
    // Has no fix, satellite count or accuracy set, so those places show a dash and not a zero.
    Json nmea = sampleToJson(test::nmea(1, 20));
    struct Case {
        const char* name;
        Json status;
        Samples recent;
        const char* line;
    };
    // A dash stands for a missing value: a rate of 0 is shown as one, and so is the gap when a
    // single sample gives no interval. The first two cases are both offline and differ in the port
    // and the error, which turns "no connection" into "connection lost". The rate is rounded to
    // one decimal, 25.04 to 25.0.
    const Case cases[] = {
        {"never connected", Json{{"state", "offline"}, {"port", ""}, {"error", ""}, {"hz", 0}}, {},
         "Brak połączenia |  — Hz | FIX — • SAT — • sAcc — m/s • maks. odstęp — • straty —"},
        {"read error", Json{{"state", "offline"}, {"port", "COM5"}, {"error", "Urządzenie odłączone"}, {"hz", 0}}, {},
         "Utrata połączenia | COM5 — Hz | FIX — • SAT — • sAcc — m/s • maks. odstęp — • straty —"},
        {"no samples", Json{{"state", "online"}, {"port", "COM5"}, {"error", ""}, {"latest", nullptr}, {"hz", 0}}, {},
         "Brak próbek | COM5 — Hz | FIX — • SAT — • sAcc — m/s • maks. odstęp — • straty —"},
        {"ready", Json{{"state", "online"}, {"port", "COM5"}, {"latest", good}, {"hz", 25.04}}, steady(30, 25),
         "GNSS gotowy | COM5 25.0 Hz | FIX 3 • SAT 12 • sAcc 0.05 m/s • maks. odstęp 40 ms • straty —"},
        {"no fix", Json{{"state", "online"}, {"port", "COM5"}, {"latest", invalid}, {"hz", 10}}, steady(5, 10),
         "Słaby sygnał | COM5 10.0 Hz | FIX brak • SAT 12 • sAcc 0.05 m/s • maks. odstęp 100 ms • straty —"},
        {"nmea", Json{{"state", "online"}, {"port", "COM3"}, {"latest", nmea}, {"hz", 5}}, steady(1, 5),
         "GNSS gotowy | COM3 5.0 Hz | FIX — • SAT — • sAcc — m/s • maks. odstęp — • straty —"},
    };
    for (const Case& c : cases) EXPECT_EQ(diagnostic(c.status, c.recent), c.line) << c.name;
}

TEST(Diagnostic, LogRhythmAndLength) {
    DiagnosticLog log;
    logDiagnostic(log, kNoon, "a");
    // One millisecond short of a full second after the first entry, so this line is dropped.
    logDiagnostic(log, kNoon + std::chrono::milliseconds(999), "b");
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "2026-12-21T12:00:00Z a");
    // Adds 300 entries one second apart to the one already there. The log holds 300, so the
    // oldest, "a", falls out and l1 becomes the first; 300 s after noon is 12:05:00.
    for (int i = 1; i <= 300; ++i) {
        std::string line = std::to_string(i);
        line.insert(0, 1, 'l');
        logDiagnostic(log, kNoon + std::chrono::seconds(i), line);
    }
    ASSERT_EQ(log.lines.size(), 300u);
    EXPECT_EQ(log.lines.front(), "2026-12-21T12:00:01Z l1");
    EXPECT_EQ(log.lines.back(), "2026-12-21T12:05:00Z l300");
}

TEST(Diagnostic, Export) {
    test::TempDir dir;
    DiagnosticLog log;
    logDiagnostic(log, kNoon, "x");
    logDiagnostic(log, kNoon + std::chrono::seconds(2), "y");
    auto path = exportDiagnostics(log, dir.str(), kNoon);
    ASSERT_TRUE(path) << path.error().message;
    std::string name = utf8(fsPath(*path).filename());
    EXPECT_EQ(name.rfind("GNSS-", 0), 0u);
    // Compares the length and not the digits, so the test does not depend on how the time in the
    // name is written.
    EXPECT_EQ(name.size(), std::string("GNSS-20261221-120000.txt").size());
    EXPECT_EQ(test::readFile(fsPath(*path)),
              "2026-12-21T12:00:00Z x\r\n2026-12-21T12:00:02Z y\r\n— oznacza brak danych. Odstęp dotyczy ostatniego "
              "bufora.\r\n");
#ifndef _WIN32
    struct stat st {};
    ASSERT_EQ(stat(path->c_str(), &st), 0);
    // The mask leaves the permission bits: the owner may read and write, nobody else has access.
    EXPECT_EQ(st.st_mode & 0777, 0600);
#endif
    // A missing folder is an error; the export does not create it.
    EXPECT_FALSE(exportDiagnostics(log, dir.str() + "/missing", kNoon));
}

// A stored run of the simulated car: the raw list a capture would keep,
// analysed like finish() does.
vt::Run simulatedRun(std::int64_t id, double mass, const char* label = "MOD", double hz = 25) {
    sim::Car car;
    car.mass = mass;
    sim::Drive drive;
    drive.rateHz = hz;
    sim::VehicleSim vs(car, drive);
    Json prof = vs.profile();
    Samples raw = vs.capturedRaw();
    // The last argument asks for the final analysis, the same flag the analyze hook of a capture
    // receives.
    auto res = asRecord(analyze(raw, prof, true));
    EXPECT_TRUE(res) << res.error().message;
    vt::Run r;
    // A failed analysis leaves an empty result here, so the test goes on to report its own
    // failures instead of reading an error as a value.
    r.fields = Json{{"id", id}, {"vehicle_id", 3}, {"label", label}, {"demo", false}, {"profile", prof},
                    {"result", res ? *res : Json::object()}};
    // Moved last, because the analysis above still reads the samples.
    r.raw = std::move(raw);
    return r;
}

TEST(RunDiagnostics, Errors) {
    EXPECT_EQ(runDiagnostics(nullptr).error().message, "Wybierz zapisany pomiar");
    // Qualified because testing::Test has a member called Run, which the bare name would find
    // inside a test body.
    vt::Run r;
    // A single sample gives no interval to measure and is reported as no data at all.
    r.raw = {ubx(1, 1)};
    EXPECT_EQ(runDiagnostics(&r).error().message, "Brak surowych danych GPS");
}

TEST(RunDiagnostics, Report) {
    vt::Run r = simulatedRun(12, 1400);
    auto text = runDiagnostics(&r);
    ASSERT_TRUE(text) << text.error().message;
    const std::string& t = *text;
    EXPECT_EQ(t.rfind("BRISK VEVO / #12 " + str(r.profile(), "name") + "\nGPS: 25.00 Hz | poprawne próbki: ", 0), 0u)
        << t;
    EXPECT_NE(t.find("(100.0%) | max odstęp 0.040 s\n"), std::string::npos) << t;
    EXPECT_NE(t.find("Mediana deklarowanej dokładności prędkości: 0.050 m/s\n"), std::string::npos);
    EXPECT_NE(t.find("Masa: 1400 kg | niezweryfikowana | pogoda: nieznana\n"), std::string::npos) << t;
    EXPECT_NE(t.find("UWAGA: masa niezweryfikowana przez ważenie.\n"), std::string::npos);
    // At 25 Hz with gaps of 40 ms neither signal warning may appear.
    EXPECT_EQ(t.find("UWAGA: częstotliwość"), std::string::npos);
    EXPECT_EQ(t.find("UWAGA: przerwa"), std::string::npos);
    EXPECT_NE(t.find("\nKontrole z ostrzeżeniem: "), std::string::npos);
    // The closing words are 21 plain ASCII characters, so counting bytes from the end is exact
    // here.
    EXPECT_EQ(t.substr(t.size() - 21), "ani lokalnego wiatru.");
    // Every string warning of the result is listed.
    for (const Json& w : get(r.result(), "warnings"))
        if (w.is_string()) {
            EXPECT_NE(t.find("• " + w.get<std::string>() + "\n"), std::string::npos);
        }
}

TEST(RunDiagnostics, HoleAtTenHz) {
    vt::Run r;
    // The weighed value equals the mass in use, which is what keeps the mass warning away further
    // down.
    r.fields = Json{{"id", 1}, {"profile", Json{{"mass", 1400}, {"mass_weighed", true}, {"mass_weighed_value", 1400},
                                                {"name", "A"}, {"mass_source", "Ważona"}}},
                    {"result", Json{{"coverage", 97.5}}}};
    // Samples 0.1 s apart with the second half moved by 0.4 s: number 49 is at 4.9 s and number 50
    // at 5.4 s, a hole of 0.5 s. The reported rate stays 10.00 Hz, whereas an average over the
    // span, 99 intervals in 10.3 s, would give about 9.6.
    for (int i = 0; i < 100; ++i) r.raw.push_back(ubx(i < 50 ? i * 0.1 : i * 0.1 + 0.4, 20));
    auto text = runDiagnostics(&r);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("GPS: 10.00 Hz | poprawne próbki: 100/100 (100.0%) | max odstęp 0.500 s\n"), std::string::npos)
        << *text;
    EXPECT_NE(text->find("UWAGA: częstotliwość poniżej 15 Hz.\nUWAGA: przerwa w danych GPS.\n"), std::string::npos);
    EXPECT_EQ(text->find("UWAGA: masa"), std::string::npos);
    // The result holds nothing but the coverage; figures it lacks are printed as zeros and do not
    // fail the report.
    EXPECT_NE(text->find("Pokrycie RPM: 97.5% | wybieg: 0.0 s użytecznych próbek / 0 próbek | pokrycie oporami: 0.0%"),
              std::string::npos);
    EXPECT_NE(text->find("80–120 km/h: brak pełnego poprawnego zakresu\n"), std::string::npos);
    EXPECT_NE(text->find("Kontrole z ostrzeżeniem: 2. "), std::string::npos);
}

TEST(QualityDetails, MassScenarios) {
    Database db;
    // At 320 kg the two scenarios fall on either side of what can be computed: 270 kg is refused
    // and 370 kg gives a figure.
    db.runs.push_back(simulatedRun(5, 320));
    auto text = qualityDetails(&db.runs[0], db);
    ASSERT_TRUE(text) << text.error().message;
    EXPECT_NE(text->find("\nWPŁYW MASY (scenariusz ±50 kg, inne parametry bez zmian)\n270 kg: brak możliwości "
                         "przeliczenia\n370 kg: "),
              std::string::npos)
        << *text;
    // Heavier is more power for the same trace.
    auto at = text->find("370 kg: ");
    // Searching from the 370 kg entry keeps an earlier match from counting.
    EXPECT_NE(text->find("KM (+", at), std::string::npos) << text->substr(at, 60);
    EXPECT_NE(text->find("\nPOWTARZALNOŚĆ\nPotrzeba co najmniej dwóch porównywalnych przejazdów tego auta i typu\nTo "
                         "analiza wrażliwości"),
              std::string::npos);
    EXPECT_EQ(qualityDetails(nullptr, db).error().message, "Wybierz zapisany pomiar");
}

TEST(Repeatability, Rules) {
    EXPECT_EQ(repeatability(nullptr, Database{}).error().message, "Wybierz pomiar");
    vt::Run a = simulatedRun(1, 1400);
    vt::Run noCar = a;
    noCar.fields["vehicle_id"] = nullptr;
    EXPECT_EQ(repeatability(&noCar, Database{}).error().message, "Zapisz rzeczywiste pomiary do tego samego pojazdu");

    // A run and its corrected copy at the same mass are one drive.
    Database db;
    vt::Run copy = a;
    copy.fields["id"] = 2;
    copy.fields["profile"]["original_run_id"] = 1;
    db.runs = {copy, a};
    EXPECT_EQ(repeatability(&db.runs[0], db).error().message,
              "Potrzeba co najmniej dwóch porównywalnych przejazdów tego auta i typu");

    // Two more drives of the same car and kind count; a BASE run, another
    // car and a different mass do not; at most three are kept.
    vt::Run b = a;
    // Against the peak p of run 1, this run has p + 4 and the next p - 2. The spread is thus 6.0
    // and the mean p + 2/3.
    b.fields["id"] = 3;
    b.fields["result"]["peak_hp"] = num(a.result(), "peak_hp") + 4;
    vt::Run c = a;
    c.fields["id"] = 4;
    c.fields["result"]["peak_hp"] = num(a.result(), "peak_hp") - 2;
    vt::Run base = a;
    base.fields["id"] = 5;
    base.fields["label"] = "BASE";
    vt::Run other = a;
    other.fields["id"] = 6;
    other.fields["vehicle_id"] = 4;
    vt::Run heavy = a;
    heavy.fields["id"] = 7;
    heavy.fields["profile"]["mass"] = 1450;
    // Listed newest first, which puts c, the run asked about, at index 3. Of the seven, heavy,
    // other and base drop out, and copy and a count as one drive, so three remain. As copy and a
    // share a peak, it does not matter which of them is used.
    db.runs = {heavy, other, base, c, b, copy, a};
    auto text = repeatability(&db.runs[3], db);
    ASSERT_TRUE(text) << text.error().message;
    double p = num(a.result(), "peak_hp");
    double mean = ((p - 2) + (p + 4) + p) / 3;
    char expect[400];
    std::snprintf(expect, sizeof expect,
                  "Ostatnie 3 zgodne przejazdy | średnia %.1f KM / %.1f Nm\r\nRozstęp mocy %.1f KM (%.1f%% średniej). "
                  "Sprawdź wiatr, nachylenie i kierunek jazdy.",
                  mean, num(a.result(), "peak_nm"), 6.0, 600 / mean);
    // The percentage is the spread over the mean, 6 x 100 / mean, hence the 600 above.
    EXPECT_EQ(*text, expect);
}

}  // namespace
}  // namespace vt
