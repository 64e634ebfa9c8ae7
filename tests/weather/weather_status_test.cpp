/*
 * Checks which text each weather state yields in the short line, the status line and the two-line
 * panel. Most tests start from one neutral scene and change a few conditions, so the expected text
 * shows which condition takes precedence. The current time is an argument, so a snapshot is aged
 * by moving its timestamp back. Expected stamps go through a local-time formatter, which keeps the
 * tests independent of the machine's time zone.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "weather/weather_status.h"
#include "weather/weather_time.h"

namespace vt {
namespace {

using namespace std::chrono;

// Consent given, receiver online with a fresh fix, nothing fetched yet.
struct Scene {
    WeatherState st;
    WeatherInputs in;
    WallTime now = parseRfc3339("2024-05-01T13:00:00Z").value();
    Scene() {
        st.enabled = true;
        in.online = true;
        in.latestAge = 0.2;
        // The coordinates are assigned and then flagged separately through set, so the sample
        // needs both steps to carry a position.
        Sample s;
        s.setValid(true);
        s.lat = 52.0;
        s.lon = 21.0;
        s.set(Sample::kLat);
        s.set(Sample::kLon);
        in.latest = s;
        // Manual values are kept as typed text. The panel shows them unchanged, decimal comma
        // included.
        in.manualTemp = "12,5";
        in.manualPressure = "990";
        in.manualWind = "-2";
    }
    // Only the time varies between snapshots, so their age alone decides whether they are usable.
    void haveSnapshot(WallTime at) { st.last = weatherSnapshot{14.4, 1015.6, 3.25, 200.0, 52.0, 21.0, at, "MET Norway"}; }
    static std::string localStamp(WallTime t) { return localDayMonthTime(t); }
};

// Inheriting Scene lets a test use st, in and now directly, and gtest builds a new fixture for
// each test.
struct WeatherTexts : ::testing::Test, Scene {};

TEST_F(WeatherTexts, ShortAndStatusFollowTheirOrder) {
    // The cases run from the highest priority to the lowest, and several also set a condition that
    // ranks lower: manual input with a fetch under way, a fetch with a fresh snapshot, a usable
    // snapshot with an old error. The error case also shows a line break and its neighbouring
    // blanks becoming one space.
    struct Case {
        const char* name;
        std::function<void(Scene&)> set;
        const char* shortText;
        const char* statusText;
    } cases[] = {
        {"manual wins over everything", [](Scene& t) { t.in.manual = true; t.st.inFlight = true; }, "Pogoda ręczna",
         "Ręcznie • ciśnienie lokalne, wiatr czołowy dodatni"},
        {"no consent", [](Scene& t) { t.st.enabled = false; }, "Pogoda: offline", "Pogoda: offline (ustawienia GPS)"},
        {"fetching", [](Scene& t) { t.st.inFlight = true; t.haveSnapshot(t.now); }, "Pogoda: pobieranie...",
         "Pogoda: pobieranie..."},
        {"usable", [](Scene& t) { t.haveSnapshot(t.now - minutes(30)); t.st.lastError.assign(3, 'x'); }, "Pogoda: 14°C | 3.2 m/s",
         "MET Norway: 14°C | wiatr 3.2 m/s"},
        {"error", [](Scene& t) { t.st.lastError = "Bright Sky HTTP 500 /\n MET Norway HTTP 429"; },
         "Pogoda: offline (brak danych)", "Pogoda: Bright Sky HTTP 500 / MET Norway HTTP 429"},
        {"old snapshot", [](Scene& t) { t.haveSnapshot(t.now - hours(3)); }, "Pogoda: czekam na GPS",
         "Pogoda: oczekiwanie na GPS"},
        {"waiting", [](Scene&) {}, "Pogoda: czekam na GPS", "Pogoda: oczekiwanie na GPS"},
    };
    for (const auto& c : cases) {
        // Each case gets its own scene, since the setters would otherwise add up within this one
        // test.
        Scene t;
        c.set(t);
        EXPECT_EQ(weatherShort(t.st, t.in, t.now), c.shortText) << c.name;
        EXPECT_EQ(weatherStatus(t.st, t.in, t.now), c.statusText) << c.name;
    }
}

TEST_F(WeatherTexts, LongErrorsAreCutToOneHundredCharacters) {
    // With each run of blanks reduced to one, the text has 111 characters. The first 97 are kept
    // and three dots bring it to 100, not counting the prefix. The accented letters take two bytes
    // each in UTF-8, so a cut by bytes would end elsewhere.
    st.lastError = std::string(60, 'a') + "   " + std::string(30, 'b') + " ąęółżźćńś ąęółżźćńś";
    std::string s = weatherStatus(st, in, now);
    std::string expected = std::string(60, 'a') + " " + std::string(30, 'b') + " ąęółż...";
    EXPECT_EQ(s, "Pogoda: " + expected);
}

TEST_F(WeatherTexts, DisplayLines) {
    WallTime at = parseRfc3339("2024-05-01T12:00:00Z").value();
    auto cur = weatherDisplay(at, "MET Norway", true, "", 14.44, 1015.5, 3.25, 215);
    EXPECT_EQ(cur.first, "POGODA / MET Norway   •   " + Scene::localStamp(at) + "   •   aktualne dane");
    // The wind of 3.25 m/s is 11.7 km/h, shown as 12, and 215 degrees falls in the SW sector,
    // which starts at 202.5.
    EXPECT_EQ(cur.second, "14.4 °C     |     1016 hPa (MSL)     |     Wiatr 3.2 m/s (12 km/h) z SW");
    auto old = weatherDisplay(at, "MET Norway", false, "pobieranie", 14.44, 1015.5, 3.25, 200);
    EXPECT_EQ(old.first, "POGODA / MET Norway   •   " + Scene::localStamp(at) + "   •   ostatnie dane — pobieranie");
    // Without a source or a time the zeros are not shown as readings: the second line has dashes
    // and the first just the reason.
    auto none = weatherDisplay(WallTime{}, "", false, "oczekiwanie na GPS", 0, 0, 0, 0);
    EXPECT_EQ(none.first, "POGODA / oczekiwanie na GPS");
    EXPECT_EQ(none.second, "Temperatura: —   |   Ciśnienie: —   |   Wiatr: —");
}

TEST(Compass, SectorsAreCentredOnTheirDirection) {
    struct Case {
        // Sectors are 45 degrees wide and include their lower edge, so 22.5 is already NE. From
        // 337.5 the scale wraps round to N.
        double deg;
        const char* sector;
    } cases[] = {{0, "N"}, {22.4, "N"}, {22.5, "NE"}, {90, "E"}, {180, "S"}, {225, "SW"}, {337.4, "NW"}, {337.5, "N"}, {360, "N"}};
    for (const auto& c : cases) EXPECT_STREQ(compassSector(c.deg), c.sector) << c.deg;
}

// One scene is changed step by step here, so each flag is reset before the next state is checked.
TEST_F(WeatherTexts, PanelFollowsItsOrder) {
    in.manual = true;
    auto p = weatherPanel(st, in, now);
    EXPECT_EQ(p.first, "POGODA / RĘCZNE");
    EXPECT_EQ(p.second, "12,5 °C | 990 hPa | -2 m/s");
    in.manual = false;

    st.enabled = false;
    EXPECT_EQ(weatherPanel(st, in, now).first, "POGODA / wyłączona / model offline");
    st.enabled = true;

    // Ten minutes is fresh enough to count as current, yet a running fetch still labels the
    // snapshot as the last data until it ends.
    haveSnapshot(now - minutes(10));
    st.inFlight = true;
    EXPECT_EQ(weatherPanel(st, in, now).first,
              "POGODA / MET Norway   •   " + localStamp(st.last.At) + "   •   ostatnie dane — pobieranie");
    st.inFlight = false;
    EXPECT_EQ(weatherPanel(st, in, now).first, "POGODA / MET Norway   •   " + localStamp(st.last.At) + "   •   aktualne dane");

    // The panel keeps showing a snapshot that is too old for the short text, with a general reason
    // in place of the stored error.
    haveSnapshot(now - hours(5));
    st.lastError = "MET Norway HTTP 500";
    EXPECT_EQ(weatherPanel(st, in, now).first,
              "POGODA / MET Norway   •   " + localStamp(st.last.At) + "   •   ostatnie dane — brak aktualnych danych / offline");
    st.lastError.clear();
    // With neither snapshot nor error left, the receiver's state decides whether the panel waits
    // for data or for GPS.
    st.last = weatherSnapshot{};
    EXPECT_EQ(weatherPanel(st, in, now).first, "POGODA / oczekiwanie na dane");
    in.online = false;
    EXPECT_EQ(weatherPanel(st, in, now).first, "POGODA / oczekiwanie na GPS");
}

}  // namespace
}  // namespace vt
