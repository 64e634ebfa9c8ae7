/*
 * Follows online weather from the decision to fetch to the values written into a profile.
 * weatherTick decides whether a fetch is due and returns a job, the fetch runs in the background,
 * and weatherFinish stores its outcome in the shared WeatherState. A generation number, raised
 * when the consent is saved, makes the outcome of an older job be dropped. Code that shares the
 * state with the background thread must hold the mutex. Most rules are tested with fixed times, so
 * no waiting is needed.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "support/http_server.h"
#include "support/testutil.h"
#include "weather/weather_acquire.h"
#include "weather/weather_status.h"
#include "weather/weather_time.h"

namespace vt {
namespace {

using namespace std::chrono;

// Sets the coordinates together with their flags, since a position without its flags counts as
// missing.
Sample fix(double lat, double lon, bool valid = true) {
    Sample s;
    s.setValid(valid);
    s.lat = lat;
    s.set(Sample::kLat);
    s.lon = lon;
    s.set(Sample::kLon);
    return s;
}

// A complete snapshot with recognisable values: 14 °C, 1015 hPa at sea level and 3.5 m/s from
// 200°. Time and place can be chosen to test age and distance.
weatherSnapshot snapAt(WallTime at, double lat = 52.0, double lon = 21.0) {
    return weatherSnapshot{14.0, 1015.0, 3.5, 200.0, lat, lon, at, "Bright Sky / DWD"};
}

// A receiver online with a fresh fix near Warsaw, consent given, nothing
// fetched yet: the state in which the first fetch is due.
struct Acquire : ::testing::Test {
    WeatherState st;
    WeatherInputs in;
    WallTime now = parseRfc3339("2024-05-01T13:00:00Z").value();
    void SetUp() override {
        st.enabled = true;
        in.online = true;
        in.capture = CaptureState::idle;
        in.latest = fix(52.0, 21.0);
        in.latestAge = 0.5;
        // The spaces are deliberate: the job must carry the contact without them.
        in.contactField = "  kontakt@example.pl ";
    }
};

// Exactly 0, 0 is refused although both numbers are in range, because receivers without a real fix
// often report it. One zero coordinate alone is valid, and so are the outer limits -90 and 180.
TEST(WeatherPosition, ValidFiniteInRangeAndNotNullIsland) {
    EXPECT_TRUE(weatherPositionOK(fix(52.1, 21.0)));
    EXPECT_TRUE(weatherPositionOK(fix(0, 21.0)));  // the equator alone is fine
    EXPECT_TRUE(weatherPositionOK(fix(-90, 180)));
    EXPECT_FALSE(weatherPositionOK(fix(0, 0)));
    EXPECT_FALSE(weatherPositionOK(fix(52, 21, false)));
    EXPECT_FALSE(weatherPositionOK(fix(90.5, 21)));
    EXPECT_FALSE(weatherPositionOK(fix(52, -180.5)));
    EXPECT_FALSE(weatherPositionOK(fix(NAN, 21)));
    Sample noLon = fix(52, 21);
    noLon.clear(Sample::kLon);
    EXPECT_FALSE(weatherPositionOK(noLon));
}

TEST(WeatherUsable, YoungerThanTwoHoursAndCloserThanTenKilometres) {
    WallTime now = parseRfc3339("2024-05-01T13:00:00Z").value();
    auto snap = snapAt(now - hours(1) - minutes(59));
    // One degree of latitude is taken as 111 km, so 9 km is about 0.081°.
    double ninekm = 9.0 / 111.0;
    EXPECT_TRUE(weatherUsable(snap, fix(52.0 + ninekm, 21.0), now));
    // Exactly two hours is already too old, while the 1 h 59 min above still passes.
    EXPECT_FALSE(weatherUsable(snapAt(now - hours(2)), fix(52.0, 21.0), now));
    // A snapshot from the future is refused by the same limit, so a wrong clock cannot keep it
    // usable for long.
    EXPECT_FALSE(weatherUsable(snapAt(now + hours(2)), fix(52.0, 21.0), now));
    EXPECT_FALSE(weatherUsable(snap, fix(52.0 + 10.0 / 111.0, 21.0), now));
    // East-west distances shrink with the cosine of the latitude: 0.2° of
    // longitude at 60° N is about 11 km, at 70° N about 7.6 km.
    EXPECT_FALSE(weatherUsable(snapAt(now, 60, 21), fix(60, 21.2), now));
    EXPECT_TRUE(weatherUsable(snapAt(now, 70, 21), fix(70, 21.2), now));
    // A snapshot that was never filled must not pass as usable weather.
    EXPECT_FALSE(weatherUsable(weatherSnapshot{}, fix(52, 21), now));
}

TEST_F(Acquire, FixReadyNeedsTheLinkAFreshSampleAndAPosition) {
    EXPECT_TRUE(weatherFixReady(in));
    in.latestAge = 2.0;
    EXPECT_TRUE(weatherFixReady(in));
    in.latestAge = 2.01;
    EXPECT_FALSE(weatherFixReady(in));
    // Makes the sample fresh again, so the refusal that follows can be due only to the lost link.
    in.latestAge = 0;
    in.online = false;
    EXPECT_FALSE(weatherFixReady(in));
    in.online = true;
    in.latest.reset();
    EXPECT_FALSE(weatherFixReady(in));
}

TEST_F(Acquire, TickStartsOneFetchWithTheTypedContactAndTheGeneration) {
    // Any number other than the default would do; it shows that the job takes the generation from
    // the state.
    st.generation = 4;
    auto job = weatherTick(st, in, now, false);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->contact, "kontakt@example.pl");
    EXPECT_EQ(job->generation, 4u);
    EXPECT_EQ(job->lat, 52.0);
    EXPECT_EQ(job->now, now);
    // The flag and the time of the attempt are set by the tick itself, before the fetch has
    // started, so a second tick cannot launch another one in between.
    EXPECT_TRUE(st.inFlight);
    EXPECT_EQ(st.lastAttempt, now);
    // In flight: no second fetch, however much later.
    EXPECT_FALSE(weatherTick(st, in, now + hours(1), false));
}

// Each case breaks one condition on a fresh copy of a state that is otherwise ready to fetch, so a
// case cannot pass because of an earlier one.
TEST_F(Acquire, TickRefusesWhileBusyOrWithoutAUsefulPosition) {
    struct Case {
        const char* name;
        std::function<void(WeatherState&, WeatherInputs&, bool&)> change;
    } cases[] = {
        {"manual weather", [](auto&, auto& in, bool&) { in.manual = true; }},
        {"no consent", [](auto& st, auto&, bool&) { st.enabled = false; }},
        {"countdown", [](auto&, auto&, bool& cd) { cd = true; }},
        {"armed", [](auto&, auto& in, bool&) { in.capture = CaptureState::armed; }},
        {"recording", [](auto&, auto& in, bool&) { in.capture = CaptureState::recording; }},
        {"coasting", [](auto&, auto& in, bool&) { in.capture = CaptureState::coasting; }},
        {"offline", [](auto&, auto& in, bool&) { in.online = false; }},
        {"stale sample", [](auto&, auto& in, bool&) { in.latestAge = 3; }},
        {"parked at 0,0", [](auto&, auto& in, bool&) { in.latest = fix(0, 0); }},
        {"no fix", [](auto&, auto& in, bool&) { in.latest = fix(52, 21, false); }},
    };
    for (const auto& c : cases) {
        WeatherState s = st;
        WeatherInputs i = in;
        bool countdown = false;
        c.change(s, i, countdown);
        EXPECT_FALSE(weatherTick(s, i, now, countdown)) << c.name;
        EXPECT_FALSE(s.inFlight) << c.name;
        // A refused tick must not count as an attempt. Otherwise a driver who had just been
        // recording would wait a whole interval before the first fetch.
        EXPECT_EQ(s.lastAttempt, WallTime{}) << c.name;
    }
    WeatherState s = st;
    WeatherInputs i = in;
    // A finished capture no longer blocks fetching, unlike the armed, recording and coasting
    // states.
    i.capture = CaptureState::done;
    EXPECT_TRUE(weatherTick(s, i, now, false));
}

// The wait runs from the last attempt: 900 s normally and 180 s after an ordinary error. An error
// that mentions HTTP 429, the answer to too many requests, keeps the long wait even though the
// other service failed with 500.
TEST_F(Acquire, IntervalIsFifteenMinutesThreeAfterAnOrdinaryError) {
    struct Case {
        const char* lastError;
        int waitSeconds;
    } cases[] = {
        {"", 900},
        {"HTTP GET ...: Operation timed out", 180},
        {"Bright Sky HTTP 500 / MET Norway HTTP 429", 900},
        {"Brak aktualnych danych pogodowych", 180},
    };
    for (const auto& c : cases) {
        WeatherState s = st;
        auto job = weatherTick(s, in, now, false);
        ASSERT_TRUE(job);
        // An empty text in the table stands for success and yields a snapshot; any other text
        // becomes the error of the fetch.
        weatherFinish(s, *job, *c.lastError ? Result<weatherSnapshot>(fail(c.lastError)) : snapAt(now));
        EXPECT_EQ(s.lastError, c.lastError);
        // One second early is refused, and because the refusal leaves the last attempt alone, the
        // next check still passes at the exact time.
        EXPECT_FALSE(weatherTick(s, in, now + seconds(c.waitSeconds - 1), false)) << c.lastError;
        EXPECT_TRUE(weatherTick(s, in, now + seconds(c.waitSeconds), false)) << c.lastError;
    }
}

TEST_F(Acquire, OutcomeAfterAContactChangeIsDropped) {
    test::TempDir dir;
    auto job = weatherTick(st, in, now, false);
    ASSERT_TRUE(job);
    // Saving raises the generation, so the job taken before it no longer matches and its result is
    // ignored.
    ASSERT_TRUE(saveWeatherConsent(st, dir.str(), "nowy@example.pl"));
    EXPECT_TRUE(st.inFlight);  // the old task is still out there
    weatherFinish(st, *job, snapAt(now));
    // The flag is cleared even for a dropped result; if it stayed set, no further fetch could
    // start.
    EXPECT_FALSE(st.inFlight);
    EXPECT_FALSE(st.last.set());
    EXPECT_EQ(weatherStatus(st, in, now), "Pogoda: oczekiwanie na GPS");
    // ...and the next tick may fetch at once.
    EXPECT_TRUE(weatherTick(st, in, now + seconds(1), false));

    // Consent withdrawn while fetching: the failure is not kept either.
    WeatherState s2 = st;
    // The copy was taken while the tick above had a fetch marked as running, so the flag is
    // cleared to let the next one start.
    s2.inFlight = false;
    auto job2 = weatherTick(s2, in, now + hours(1), false);
    ASSERT_TRUE(job2);
    s2.enabled = false;
    weatherFinish(s2, *job2, fail("Bright Sky HTTP 500 / MET Norway HTTP 500"));
    EXPECT_TRUE(s2.lastError.empty());
}

// A failed refresh records its error but leaves the old snapshot in place, and the status keeps
// showing it while it is young and near enough.
TEST_F(Acquire, FailureKeepsTheLastSnapshot) {
    auto job = weatherTick(st, in, now, false);
    weatherFinish(st, *job, snapAt(now));
    auto job2 = weatherTick(st, in, now + minutes(15), false);
    ASSERT_TRUE(job2);
    weatherFinish(st, *job2, fail("MET Norway HTTP 503"));
    EXPECT_TRUE(st.last.set());
    EXPECT_EQ(st.lastError, "MET Norway HTTP 503");
    // Still usable: younger than 2 h and here.
    EXPECT_EQ(weatherShort(st, in, now + minutes(20)), "Pogoda: 14°C | 3.5 m/s");
}

TEST_F(Acquire, BackgroundFetchStoresItsOutcomeUnderTheLock) {
    std::mutex lock;
    auto job = weatherTick(st, in, now, false);
    ASSERT_TRUE(job);
    std::string seenContact;
    // The first service fails and the second answers. The outcome counts as a success, so the
    // first service's error must not remain in the state.
    auto primary = [&](WallTime, const std::string& c, double, double) -> Result<weatherSnapshot> {
        seenContact = c;
        return fail("Bright Sky HTTP 500");
    };
    auto fallback = [&](WallTime t, const std::string&, double lat, double lon) -> Result<weatherSnapshot> {
        auto s = snapAt(t, lat, lon);
        s.Source = "MET Norway";
        return s;
    };
    // The mutex is not held here, because the background thread needs it to store the outcome;
    // joining while holding it would block forever.
    launchWeatherFetch(lock, st, *job, primary, fallback).join();
    std::lock_guard<std::mutex> g(lock);
    EXPECT_FALSE(st.inFlight);
    EXPECT_EQ(seenContact, "kontakt@example.pl");
    EXPECT_EQ(st.last.Source, "MET Norway");
    EXPECT_TRUE(st.lastError.empty());
}

// Goes through the real request code against a local server, with the first service answering 500
// so that the second one is asked.
TEST_F(Acquire, DriverStepFetchesFromTheServicesInTheBackground) {
    test::HttpServer server;
    ASSERT_TRUE(server.ok());
    // The service settings are global, so they are kept here and put back before the first
    // assertion after the fetch can leave the test.
    WeatherServices saved = weatherServices();
    WeatherServices s;
    s.brightBase = server.base();
    s.metBase = server.base();
    s.timeout = milliseconds(2000);
    setWeatherServices(s);
    server.answer("/weather", test::HttpAnswer(500, ""));
    server.answer("/weatherapi/locationforecast/2.0/compact",
                  test::HttpAnswer(200, R"({"properties":{"timeseries":[{"time":"2024-05-01T13:00:00Z","data":{"instant":)"
                                        R"({"details":{"air_temperature":8,"air_pressure_at_sea_level":1001,)"
                                        R"("wind_speed":2,"wind_from_direction":45}}}}]}})"));
    std::mutex lock;
    {
        std::lock_guard<std::mutex> g(lock);
        // Called with the mutex held, as the driver does. The background thread cannot store its
        // result until this block ends, so the flag below is certain to be still set.
        weatherTickAndFetch(lock, st, in, now, false);
        EXPECT_TRUE(st.inFlight);
    }
    bool done = false;
    // Looks up to 500 times with 10 ms between, about five seconds. The mutex is released before
    // sleeping, otherwise the background thread could not finish.
    for (int i = 0; i < 500 && !done; ++i) {
        {
            std::lock_guard<std::mutex> g(lock);
            done = !st.inFlight;
        }
        if (!done) std::this_thread::sleep_for(milliseconds(10));
    }
    setWeatherServices(saved);
    std::lock_guard<std::mutex> g(lock);
    ASSERT_TRUE(done);
    EXPECT_EQ(st.last.Source, "MET Norway");
    EXPECT_EQ(st.last.Temp, 8);
    // The typed contact travels in the User-Agent header, without the spaces around it.
    EXPECT_EQ(server.last().headers["user-agent"], "velTRACK-VEVO/1.0.0 (kontakt@example.pl)");
}

TEST(WeatherConsent, FilesRoundTripWithOwnerOnlyAccess) {
    test::TempDir dir;
    WeatherState st;
    // With no files present the consent is off, so nothing is fetched until the user agrees.
    loadWeatherConsent(st, dir.str());
    EXPECT_FALSE(st.enabled);
    EXPECT_EQ(st.contact, "");

    st.enabled = true;
    // Old results are planted here to show that saving the consent clears them, including the time
    // of the last attempt, so a new fetch may start at once.
    st.lastError = "old";
    st.last = snapAt(WallTime{} + hours(1000));
    st.lastAttempt = WallTime{} + hours(1000);
    ASSERT_TRUE(saveWeatherConsent(st, dir.str(), "  jan@example.pl \t"));
    EXPECT_EQ(st.contact, "jan@example.pl");
    EXPECT_EQ(st.generation, 1u);
    EXPECT_EQ(st.lastError, "");
    EXPECT_FALSE(st.last.set());
    EXPECT_EQ(st.lastAttempt, WallTime{});
    EXPECT_EQ(test::readFile(dir.path() / "weather.enabled"), "online\n");
    EXPECT_EQ(test::readFile(dir.path() / "weather-contact.txt"), "jan@example.pl");
#ifndef _WIN32
    auto perms = std::filesystem::status(dir.path() / "weather-contact.txt").permissions();
    // The contact is personal, so neither the group nor others may have any access to the file.
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all), std::filesystem::perms::none);
#endif

    WeatherState loaded;
    loadWeatherConsent(loaded, dir.str());
    EXPECT_TRUE(loaded.enabled);
    EXPECT_EQ(loaded.contact, "jan@example.pl");

    st.enabled = false;
    ASSERT_TRUE(saveWeatherConsent(st, dir.str(), ""));
    // Withdrawn consent is stored as the absence of the file, which is why saving it again with
    // nothing to remove must also succeed.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "weather.enabled"));
    ASSERT_TRUE(saveWeatherConsent(st, dir.str(), ""));  // already absent: fine
    EXPECT_EQ(st.generation, 3u);
}

TEST(WeatherConsent, ContactWithALineBreakIsRefusedAndNothingChanges) {
    test::TempDir dir;
    WeatherState st;
    st.enabled = true;
    st.contact = "stary";
    // The contact goes into a request header, where a line break would start a new header line.
    // The check comes before any change, so the old contact, the generation and the folder stay as
    // they were.
    auto s = saveWeatherConsent(st, dir.str(), "a@b.pl\r\nX-Evil: 1");
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().message, "Nieprawidłowy kontakt");
    EXPECT_EQ(st.contact, "stary");
    EXPECT_EQ(st.generation, 0u);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "weather-contact.txt"));
}

// The snapshot and the position are just inside both limits, 1 h 59 min and 9 km, and then one
// condition at a time is broken.
TEST_F(Acquire, ProfileTakesAUsableSnapshotOnly) {
    Json offline = {{"temp", 15}, {"pressure", 1013}, {"wind", 0}, {"weather_source", "Model offline"}};
    st.last = snapAt(now - hours(1) - minutes(59));
    in.latest = fix(52.0 + 9.0 / 111.0, 21.0);
    Json p = offline;
    weatherForProfile(p, st, in, now);
    EXPECT_EQ(p["weather_source"], "Bright Sky / DWD");
    EXPECT_EQ(num(p, "temp"), 14.0);
    // Only the temperature is used directly. Pressure and wind keep their offline values, because
    // they depend on the altitude and course of the run; the fetched values are stored beside them
    // for that later correction.
    EXPECT_EQ(num(p, "pressure"), 1013);
    EXPECT_EQ(num(p, "wind"), 0);
    EXPECT_EQ(p["pressure_source"], "model");
    EXPECT_EQ(num(p, "weather_pressure_sl"), 1015.0);
    EXPECT_EQ(num(p, "weather_speed"), 3.5);
    EXPECT_EQ(num(p, "weather_from"), 200.0);
    // The time of the snapshot, not of the copy into the profile: 13:00 less 1 h 59 min.
    EXPECT_EQ(p["weather_time"], "2024-05-01T11:01:00Z");

    for (auto change : std::vector<std::function<void()>>{
             [&] { st.last = snapAt(now - hours(2)); },
             [&] { in.latest = fix(52.0 + 10.0 / 111.0, 21.0); },
             [&] { st.enabled = false; },
             [&] { in.latestAge = 5; },
         }) {
        WeatherState savedSt = st;
        WeatherInputs savedIn = in;
        change();
        Json q = offline;
        weatherForProfile(q, st, in, now);
        // An unusable snapshot must leave the whole profile alone, including its source, with no
        // mix of offline and fetched values.
        EXPECT_EQ(q, offline);
        // Undoes the change, so the next case again differs from a good state in one thing.
        st = savedSt;
        in = savedIn;
    }
}

}  // namespace
}  // namespace vt
