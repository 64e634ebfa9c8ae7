// The window's import of a logger's log: the pull list (rows, what is
// preselected, the summary), the card selector, and storing the chosen pulls
// in one write, on a simulated road drive whose pulls are known.
#include <gtest/gtest.h>

#include "capture/import_batch.h"
#include "model/json_io.h"
#include "platform/files.h"
#include "support/testutil.h"
#include "vehsim/gear_log.h"
#include "view/log_import_page.h"
#include "view/user_words.h"

namespace {

using namespace vt;

// Every test starts on its own temporary directory, so what it finds on disk is what it wrote
// itself. Members initialise in declaration order: car has to stay above log and params, and log
// above logs, because the later initialisers read the earlier members.
struct ImportPageTest : ::testing::Test {
    test::TempDir dir;
    sim::GearCar car;
    sim::GearLog log = sim::gearLog(sim::LogFormat::Ubx, 25, sim::roadScript(), car);
    Json params = sim::gearProfile(car);
    DbStore st;
    std::vector<view::ImportLog> logs{{"road.ubx", log.bytes}};

    // No database file exists at this point, so loading must accept a missing file and leave the
    // store empty. Later writes go to the same path, which onDisk() reads.
    void SetUp() override { ASSERT_TRUE(loadDatabase(st, (dir.path() / "database.json").string())); }

    // Reads the file afresh instead of looking at st, so a test proves what was written and not
    // only what is in memory. A file that can't be read fails the expectation and carries on as an
    // empty object.
    Json onDisk() {
        auto text = readFile((dir.path() / "database.json").string());
        EXPECT_TRUE(text) << text.error().message;
        auto j = parseJson(text ? *text : "{}");
        return j ? *j : Json();
    }
};

// Rows are compared with the pulls the simulated drive is known to contain. The size check is an
// ASSERT because the loop indexes both lists with the same i.
TEST_F(ImportPageTest, ListsEveryPullWithItsSpanAndPreselectsTheStorableOnes) {
    view::ImportChoice c = view::findImportPulls(logs, params, st.db);
    ASSERT_EQ(c.rows.size(), log.pulls.size());
    ASSERT_EQ(c.logs.size(), 1u);
    EXPECT_TRUE(c.logs[0].refusal.empty());
    std::size_t storable = 0;
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
        const view::PullRow& r = c.rows[i];
        // Row i is pull i only because there is a single log here. With several logs the pull has
        // to be reached through the row's own log and pull indices.
        const ImportedPull& p = c.logs[0].report.pulls[i];
        EXPECT_EQ(r.storable, p.capture == CaptureState::done) << r.text;
        // Both times count from the start of the log. The finder sees the pull only through its
        // samples, so its start may differ from the scripted one by up to 0.35 s.
        EXPECT_NEAR(p.t0, log.pulls[i].t0, 0.35);
        // One log: the row starts with the span, no name before it.
        EXPECT_TRUE(!r.text.empty() && r.text[0] >= '0' && r.text[0] <= '9') << r.text;
        EXPECT_EQ(r.text.find("road.ubx"), std::string::npos) << r.text;
        EXPECT_NE(r.text.find(" km/h  "), std::string::npos) << r.text;
        // Compares two booleans, so it fails both ways: a skipped row without the mark, and a
        // storable row that carries it.
        EXPECT_EQ(r.text.find("pominięty") != std::string::npos, !r.storable) << r.text;
        // The reasons name the window's fields, never the profile's keys.
        EXPECT_TRUE(view::wordFaults(r.text).empty()) << r.text;
        storable += r.storable;
    }
    // Nothing is stored while the pulls are looked at.
    EXPECT_TRUE(st.db.runs.empty());
    // Guards the checks below against passing on an empty list, and makes sure there is more than
    // one pull to choose from.
    ASSERT_GE(storable, 2u);
    // The equal count together with the loop below shows that no storable row was left unselected,
    // provided no row is listed twice.
    ASSERT_EQ(c.preselected.size(), storable);
    for (std::size_t row : c.preselected) EXPECT_TRUE(c.rows[row].storable);
    // The first pull is in another gear, the last one cut off by the log.
    EXPECT_NE(c.rows[0].text.find("zmiana biegu  — pominięty: Inny bieg niż skalibrowany"), std::string::npos)
        << c.rows[0].text;
    EXPECT_NE(c.rows.back().text.find("koniec dziennika"), std::string::npos) << c.rows.back().text;
    // rfind with position 0 can match only at the very start, so this is a prefix test; whatever
    // follows the counts in the summary is left open.
    EXPECT_EQ(c.summary.rfind("Znalezione przejazdy: " + std::to_string(log.pulls.size()) + ", do zapisania: " +
                                  std::to_string(storable) + " (zaznaczone).", 0),
              0u)
        << c.summary;
}

// A hand-filled pull is changed step by step, so each expectation inherits the fields set before
// it. Times keep one decimal with a comma and speeds are rounded to whole km/h: 12.44 gives 12,4,
// 19.76 gives 19,8 and 131.2 gives 131.
TEST_F(ImportPageTest, RowTexts) {
    ImportedPull p;
    p.capture = CaptureState::done;
    p.final = true;
    p.t0 = 12.44;
    p.t1 = 19.76;
    p.v0Kmh = 48.4;
    p.v1Kmh = 131.2;
    p.end = PullEnd::shift;
    EXPECT_EQ(view::pullRowText(p, ""), "12,4–19,8 s  48–131 km/h  zmiana biegu");
    // A pull that is done but not final is still storable; it only gains the note that its result
    // is provisional. The second argument, when not empty, is put before the span.
    p.final = false;
    p.end = PullEnd::logEnd;
    EXPECT_EQ(view::pullRowText(p, "a.nmea"), "a.nmea  12,4–19,8 s  48–131 km/h  koniec dziennika  — wynik poglądowy");
    // final is still false here, yet the expected text has no provisional note: for a failed pull
    // the skip reason takes its place.
    p.capture = CaptureState::failed;
    p.message = "Za mały użyteczny zakres RPM";
    p.end = PullEnd::lift;
    EXPECT_EQ(view::pullRowText(p, ""),
              "12,4–19,8 s  48–131 km/h  koniec przyspieszania  — pominięty: Za mały użyteczny zakres RPM");
    // The finder's reason names the profile's key; the row names the field.
    p.message = "Przejazd zaczął się powyżej startu zakresu: 155 km/h, start_rpm to 54 km/h";
    EXPECT_EQ(view::pullRowText(p, ""), "12,4–19,8 s  48–131 km/h  koniec przyspieszania  — pominięty: Przejazd zaczął "
                                        "się powyżej startu zakresu: 155 km/h, Start RPM to 54 km/h");
}

TEST_F(ImportPageTest, StoresOnlyTheChosenPullsOntoTheCardInOneWrite) {
    st.db.vehicles.push_back(Json{{"id", 1}, {"name", "Golf"}, {"plate", "WX 1"}, {"mass", 1400}});
    // Cards and runs draw their ids from one counter. The card took 1, so the stored run must
    // become number 2, which the status text repeats.
    st.db.next = 2;
    view::CardItems cards = view::importCards(st.db);
    // The two lists run in parallel: the entry at a position in items belongs to the id at that
    // position in ids. Id 0 stands for no card.
    EXPECT_EQ(cards.items, (std::vector<std::string>{"Bez karty pojazdu", "Golf / WX 1"}));
    EXPECT_EQ(cards.ids, (std::vector<std::int64_t>{0, 1}));

    view::ImportChoice c = view::findImportPulls(logs, params, st.db);
    ASSERT_GE(c.preselected.size(), 2u);
    // The second storable pull alone, and a skipped row that is ignored.
    const std::size_t second = c.preselected[1];
    // Row 0 is the pull in another gear, which can't be stored. It is dropped without failing the
    // call, so one run results from two chosen rows. The last argument is the card's id, not its
    // position in the selector.
    auto stored = view::storeImportPulls(st, logs, c, {0, second}, params, 1);
    ASSERT_TRUE(stored) << stored.error().message;
    ASSERT_EQ(stored->runs.size(), 1u);
    EXPECT_EQ(stored->runs[0], 2);
    EXPECT_EQ(stored->status, "Zaimportowano 1 pomiar z dziennika (#2)");
    Json disk = onDisk();
    ASSERT_EQ(disk["runs"].size(), 1u);
    const Json& run = disk["runs"][0];
    EXPECT_EQ(num(run, "vehicle_id"), 1);
    EXPECT_EQ(str(get(run, "profile"), "name"), "Golf");
    // The digest of the log's bytes is kept in the run's profile and ties the run to the log it
    // came from.
    EXPECT_EQ(str(get(run, "profile"), kLogDigestKey), logDigest(log.bytes));
    // The run is of the chosen pull: its first sample where that pull began.
    const ImportedPull& want = c.logs[0].report.pulls[c.rows[second].pull];
    ASSERT_FALSE(st.db.runs[0].raw.empty());
    // Raw samples carry the log's own clock while t0 counts from the log's start, so the start is
    // subtracted before comparing.
    EXPECT_NEAR(st.db.runs[0].raw.front().t - log.start, want.t0, 0.05);

    // The same log again: refused with its run, nothing offered.
    view::ImportChoice again = view::findImportPulls(logs, params, st.db);
    // The refusal covers the whole log: its other storable pulls are not offered either, although
    // only one of them was stored.
    EXPECT_TRUE(again.rows.empty());
    EXPECT_EQ(again.logs[0].refusal, "Ten dziennik został już zaimportowany: pomiar 2");
    EXPECT_EQ(again.summary, "Ten dziennik został już zaimportowany: pomiar 2");
}

// The refused calls come first, while the database file does not exist yet, so its absence shows
// that they wrote nothing. Row 0 alone can't be stored and therefore counts as nothing chosen.
TEST_F(ImportPageTest, AllPreselectedWithoutACardAndNothingChosenWritesNothing) {
    view::ImportChoice c = view::findImportPulls(logs, params, st.db);
    auto none = view::storeImportPulls(st, logs, c, {0}, params, 0);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().message, "Zaznacz przynajmniej jeden przejazd do zapisania");
    EXPECT_TRUE(st.db.runs.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "database.json"));

    // An unknown card refuses the whole request, even though every chosen row could be stored.
    EXPECT_FALSE(view::storeImportPulls(st, logs, c, c.preselected, params, 7));  // no such card
    EXPECT_TRUE(st.db.runs.empty());

    auto all = view::storeImportPulls(st, logs, c, c.preselected, params, 0, "BASE");
    ASSERT_TRUE(all) << all.error().message;
    EXPECT_EQ(all->runs.size(), c.preselected.size());
    EXPECT_EQ(onDisk()["runs"].size(), c.preselected.size());
    for (const vt::Run& r : st.db.runs) {
        // Card id 0 is stored as a null vehicle_id, not as the number 0.
        EXPECT_TRUE(get(r.fields, "vehicle_id").is_null());
        EXPECT_EQ(r.label(), "BASE");
    }
}

TEST_F(ImportPageTest, ALogWhereNothingCouldStartSaysWhyInTheWindowsWords) {
    // A copy is changed, so only the search below sees the unreachable range.
    Json high = params;
    high["start_rpm"] = 2000;
    high["gear_speed"] = 20;  // the range starts far above anything driven
    view::ImportChoice c = view::findImportPulls(logs, high, st.db);
    EXPECT_TRUE(c.preselected.empty());
    EXPECT_NE(c.summary.find("żaden przejazd nie mógł się zacząć; obniż Start RPM (GPS / ustawienia) lub popraw "
                             "kalibrację"),
              std::string::npos)
        << c.summary;
    EXPECT_TRUE(view::wordFaults(c.summary).empty()) << c.summary;
}

// A zip of logs: every log's pulls in one list, each row named by its log,
// and a pull of the second log stored as a run of that log.
TEST_F(ImportPageTest, TheLogsOfAZipInOneList) {
    sim::GearLog nmea = sim::gearLog(sim::LogFormat::Nmea, 10, sim::roadScript(), car);
    std::vector<view::ImportLog> two{{"a.ubx", log.bytes}, {"b.nmea", nmea.bytes}};
    view::ImportChoice c = view::findImportPulls(two, params, st.db);
    ASSERT_EQ(c.logs.size(), 2u);
    // Starts at the row count, meaning not found; the loop replaces it once, with the first
    // storable row of the second log.
    std::size_t fromB = c.rows.size();
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
        const std::string& name = c.logs[c.rows[i].log].name;
        EXPECT_EQ(c.rows[i].text.rfind(name + "  ", 0), 0u) << c.rows[i].text;
        if (c.rows[i].log == 1 && c.rows[i].storable && fromB == c.rows.size()) fromB = i;
    }
    ASSERT_LT(fromB, c.rows.size()) << "no storable pull in the NMEA log";
    // fromB is a position in the joined list, so storing has to translate it to the second log and
    // its pull. The digest checks below would catch a run credited to the wrong log.
    auto stored = view::storeImportPulls(st, two, c, {fromB}, params, 0);
    ASSERT_TRUE(stored) << stored.error().message;
    ASSERT_EQ(st.db.runs.size(), 1u);
    EXPECT_EQ(str(st.db.runs[0].profile(), kLogDigestKey), logDigest(nmea.bytes));
    EXPECT_TRUE(runsOfLog(st.db, logDigest(log.bytes)).empty());
}

// Polish uses one form for 1, a second for numbers ending in 2 to 4, and a third for the rest. 12
// to 14 take the third form despite their ending, so 12 and 22 differ.
TEST(ImportRunCount, PolishPlurals) {
    const std::pair<std::size_t, const char*> cases[] = {{1, "1 pomiar"},    {2, "2 pomiary"},   {4, "4 pomiary"},
                                                          {5, "5 pomiarów"}, {12, "12 pomiarów"}, {14, "14 pomiarów"},
                                                          {22, "22 pomiary"}, {25, "25 pomiarów"}, {0, "0 pomiarów"}};
    for (const auto& [n, text] : cases) EXPECT_EQ(view::runCount(n), text);
}

TEST(ImportLayout, FitsTheSmallestWindow) {
    // The margins are 20 on the right and 30 at the bottom: at 1040 x 635 every control must end
    // by x 1020 and y 605.
    for (auto [W, H] : {std::pair{1040, 635}, std::pair{1920, 1017}}) {
        view::PageLayout l = view::layoutImport(W, H);
        for (const view::PagePlace& p : l) {
            EXPECT_GE(p.x, 0);
            EXPECT_LE(p.x + p.w, W - 20) << p.id;
            EXPECT_LE(p.y + p.h, H - 30) << p.id;
        }
        // The list must end strictly above the summary at both sizes, so it can't grow into that
        // line on a tall client.
        EXPECT_LT(view::placeOf(l, view::kImportList).y + view::placeOf(l, view::kImportList).h,
                  view::placeOf(l, view::kImportSummary).y);
    }
}

}  // namespace
