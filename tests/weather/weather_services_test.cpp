/*
 * Tests the weather code from the parsing of a time up to real requests over HTTP. Small builders
 * produce answer bodies in the shape of Bright Sky and MET Norway, so a case can change just the
 * value it is about. The decoding tests hand such bodies to decodeBright and decodeWeather with a
 * fixed reference time and position. The HTTP fixture serves the same kind of bodies from a
 * loopback server, which the clients reach because the shared service settings are replaced before
 * a test and restored after it. Many expected messages are whole strings, so rewording one breaks
 * its test.
 */
#include <gtest/gtest.h>

#include "support/http_server.h"
#include "weather/weather_services.h"
#include "weather/weather_time.h"

namespace vt {
namespace {

using namespace std::chrono;

WallTime at(const char* text) {
    auto t = parseRfc3339(text);
    EXPECT_TRUE(t) << text;
    return t.value_or(WallTime{});
}

constexpr double kLat = 52.0, kLon = 21.0;

// A Bright Sky answer in the service's shape: one station near the query
// position (or at a chosen distance north of it) and the given entries.
Json brightEntry(const std::string& ts, Json temp, Json pressure, Json windKmh, Json dir, int source = 7) {
    // Temperature, pressure, wind and direction are Json rather than numbers, so a case can pass
    // nullptr for a missing reading. The default source 7 matches the default station id of
    // brightBody, which ties the entry to a position.
    return Json{{"timestamp", ts},       {"source_id", source},       {"temperature", temp},
                {"pressure_msl", pressure}, {"wind_speed", windKmh},     {"wind_direction", dir},
                {"dew_point", 3.1},      {"icon", "partly-cloudy-day"}, {"condition", "dry"}};
}
std::string brightBody(const std::vector<Json>& entries, double stationKmNorth = 5, int stationId = 7) {
    // One degree of latitude is taken as 111 km, so 31 km north adds about 0.279 degrees while the
    // longitude stays. The distance field carries the same length in metres.
    Json sources = Json::array({Json{{"id", stationId},
                                     {"dwd_station_id", "01234"},
                                     {"station_name", "Testowo"},
                                     {"lat", kLat + stationKmNorth / 111.0},
                                     {"lon", kLon},
                                     {"distance", stationKmNorth * 1000}}});
    return Json{{"weather", Json(entries)}, {"sources", sources}}.dump();
}

Json metEntry(const std::string& time, Json details) {
    return Json{{"time", time},
                {"data", {{"instant", {{"details", details}}}, {"next_1_hours", {{"summary", {{"symbol_code", "cloudy"}}}}}}}};
}
Json metDetails(double t = 12.5, double p = 1012.0, double w = 3.2, double d = 270) {
    return Json{{"air_temperature", t},     {"air_pressure_at_sea_level", p}, {"wind_speed", w},
                {"wind_from_direction", d}, {"relative_humidity", 70.0},      {"cloud_area_fraction", 40.0}};
}
std::string metBody(const std::vector<Json>& series, double lat = kLat, double lon = kLon) {
    // GeoJSON puts longitude before latitude, with the altitude third; swapped, the point would
    // land far from the query position and be refused.
    return Json{{"type", "Feature"},
                {"geometry", {{"type", "Point"}, {"coordinates", {lon, lat, 100}}}},
                {"properties", {{"meta", {{"updated_at", "2024-05-01T12:00:00Z"}}}, {"timeseries", Json(series)}}}}
        .dump();
}

// Times from a service or a command line far outside the wall clock's span
// once overflowed the conversion (signed overflow under UBSan); now they are
// unusable data, as any malformed time is.
TEST(WeatherTime, YearsOutsideTheUsableSpanAreRefused) {
    // The year as written decides, not the year in UTC. 2199-12-31T23:59:59.999999999-23:59 is
    // already in 2200 by UTC and is accepted, as is 1970-01-01T00:00:00+23:59, which falls in
    // 1969.
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {"1012-05-01T13:00:00Z", false},          {"9999-12-31T23:59:59Z", false},
        {"1969-12-31T23:59:59Z", false},          {"2200-01-01T00:00:00Z", false},
        {"0000-01-01T00:00:00Z", false},          {"1970-01-01T00:00:00Z", true},
        {"2199-12-31T23:59:59.999999999-23:59", true}, {"1970-01-01T00:00:00+23:59", true},
    };
    for (const auto& c : cases) EXPECT_EQ(parseRfc3339(c.text).has_value(), c.ok) << c.text;
    // Midnight less 23 h 59 min is 00:01 on the day before, so times slightly before 1970 must
    // also convert back to text.
    EXPECT_EQ(rfc3339Utc(at("1970-01-01T00:00:00+23:59")), "1969-12-31T00:01:00Z");

    WallTime ref = at("2024-05-01T13:00:00Z");
    for (const char* ts : {"1012-05-01T13:00:00Z", "9999-05-01T13:00:00+00:00"}) {
        // An unusable time makes the whole answer a decoding error that quotes the text; the entry
        // is not merely skipped as one with missing readings would be.
        auto b = decodeBright(brightBody({brightEntry(ts, 10, 1000, 5, 0)}), ref, kLat, kLon);
        ASSERT_FALSE(b) << ts;
        EXPECT_EQ(b.error().message, std::string("Nieprawidłowa odpowiedź JSON: czas ") + ts);
        auto m = decodeWeather(metBody({metEntry(ts, metDetails())}), ref, kLat, kLon);
        ASSERT_FALSE(m) << ts;
        EXPECT_EQ(m.error().message, std::string("Nieprawidłowa odpowiedź JSON: czas ") + ts);
    }
}

TEST(WeatherQuery, BrightSkyAsksForTheHoursAroundNow) {
    // 13:40 is cut down to 13:00, and one hour either side gives 12:00 to 14:00. Colons are
    // escaped as %3A, and the coordinates are rounded to three decimals: 52.2297 becomes 52.230.
    EXPECT_EQ(brightQuery(at("2024-05-01T13:40:00Z"), 52.2297, 21.0122),
              "date=2024-05-01T12%3A00%3A00Z&last_date=2024-05-01T14%3A00%3A00Z&lat=52.230&lon=21.012&max_dist=30000");
    // Local offsets do not matter: the hours are UTC hours; midnight rolls the date.
    EXPECT_EQ(brightQuery(at("2024-05-02T02:10:00+02:00"), -33.5, -70.25),
              "date=2024-05-01T23%3A00%3A00Z&last_date=2024-05-02T01%3A00%3A00Z&lat=-33.500&lon=-70.250&max_dist=30000");
}

TEST(WeatherQuery, ContactJoinsTheUserAgentOnlyWhenItCannotInjectHeaders) {
    // Blanks around the contact are trimmed, and one that is then empty is left out with its
    // brackets. A contact with a line break inside is dropped whole rather than cut, as a break
    // would end the header line.
    struct Case {
        const char* contact;
        const char* agent;
    } cases[] = {
        {"", "velTRACK-VEVO/1.0.0"},
        {"   ", "velTRACK-VEVO/1.0.0"},
        {"warsztat@example.pl", "velTRACK-VEVO/1.0.0 (warsztat@example.pl)"},
        {"  jan kowalski  ", "velTRACK-VEVO/1.0.0 (jan kowalski)"},
        {"a@b.pl\r\nX-Evil: 1", "velTRACK-VEVO/1.0.0"},
        {"a@b.pl\nb", "velTRACK-VEVO/1.0.0"},
    };
    for (const auto& c : cases) EXPECT_EQ(metUserAgent(c.contact), c.agent) << c.contact;
}

TEST(DecodeBright, ChoosesTheClosestCompleteEntryWithinTheLimits) {
    WallTime ref = at("2024-05-01T13:00:00Z");
    // 1 h 30 min away is not usable, 1 h 29 min is.
    auto s = decodeBright(brightBody({brightEntry("2024-05-01T11:30:00+00:00", 10, 1010, 10, 90),
                                      brightEntry("2024-05-01T14:29:00+00:00", 11, 1011, 36, 180)}),
                          ref, kLat, kLon);
    ASSERT_TRUE(s) << s.error().message;
    EXPECT_EQ(s->Temp, 11);
    EXPECT_EQ(s->PressureSL, 1011);
    // Bright Sky reports km/h and the snapshot holds m/s: 36 / 3.6 = 10.
    EXPECT_DOUBLE_EQ(s->WindSpeed, 10.0);
    EXPECT_EQ(s->WindFrom, 180);
    EXPECT_EQ(s->Source, "Bright Sky / DWD");
    EXPECT_EQ(s->Lat, kLat);  // the query position, not the station's
    EXPECT_EQ(s->Lon, kLon);
    EXPECT_EQ(s->At, at("2024-05-01T14:29:00Z"));

    // Equally far: the earlier in the list stays; a closer one replaces it.
    s = decodeBright(brightBody({brightEntry("2024-05-01T12:00:00+00:00", 1, 1000, 0, 0),
                                 brightEntry("2024-05-01T14:00:00+00:00", 2, 1000, 0, 0)}),
                     ref, kLat, kLon);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Temp, 1);
    s = decodeBright(brightBody({brightEntry("2024-05-01T12:00:00+00:00", 1, 1000, 0, 0),
                                 brightEntry("2024-05-01T13:10:00+00:00", 3, 1000, 0, 0)}),
                     ref, kLat, kLon);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Temp, 3);
}

TEST(DecodeBright, RejectsIncompleteFarOrImplausibleEntries) {
    WallTime ref = at("2024-05-01T13:00:00Z");
    const char* none = "Brak pełnych danych pogodowych w promieniu 30 km";
    // The limits on readings are inclusive: 90 km/h is 25 m/s and passes, while 91 is about 25.3
    // and does not; -40 degrees, pressure 850 and direction 360 still count. The unknown station
    // is an entry naming source 8 while the answer lists station 7, so its distance cannot be
    // known.
    struct Case {
        const char* name;
        std::string body;
        bool usable;
    } cases[] = {
        {"90 km/h is 25 m/s", brightBody({brightEntry("2024-05-01T13:00:00Z", 10, 1000, 90, 0)}), true},
        {"91 km/h", brightBody({brightEntry("2024-05-01T13:00:00Z", 10, 1000, 91, 0)}), false},
        {"station 29 km away", brightBody({brightEntry("2024-05-01T13:00:00Z", 10, 1000, 5, 0)}, 29), true},
        {"station 31 km away", brightBody({brightEntry("2024-05-01T13:00:00Z", 10, 1000, 5, 0)}, 31), false},
        {"unknown station", brightBody({brightEntry("2024-05-01T13:00:00Z", 10, 1000, 5, 0, 8)}), false},
        {"null temperature", brightBody({brightEntry("2024-05-01T13:00:00Z", nullptr, 1000, 5, 0)}), false},
        {"null direction", brightBody({brightEntry("2024-05-01T13:00:00Z", 10, 1000, 5, nullptr)}), false},
        {"bounds included", brightBody({brightEntry("2024-05-01T13:00:00Z", -40, 850, 0, 360)}), true},
        {"too cold", brightBody({brightEntry("2024-05-01T13:00:00Z", -40.1, 1000, 0, 0)}), false},
        {"pressure 1100.5", brightBody({brightEntry("2024-05-01T13:00:00Z", 10, 1100.5, 0, 0)}), false},
        {"no entries", brightBody({}), false},
    };
    for (const auto& c : cases) {
        auto s = decodeBright(c.body, ref, kLat, kLon);
        EXPECT_EQ(bool(s), c.usable) << c.name;
        if (!s && !c.usable) {
            EXPECT_EQ(s.error().message, none) << c.name;
        }
    }
    // The builder cannot leave these fields out, so the finished body is parsed, changed and
    // written again. Without a latitude the station's distance cannot be checked, and without a
    // timestamp the entry's age cannot.
    Json noCoords = Json::parse(brightBody({brightEntry("2024-05-01T13:00:00Z", 10, 1000, 5, 0)}));
    noCoords["sources"][0]["lat"] = nullptr;
    EXPECT_FALSE(decodeBright(noCoords.dump(), ref, kLat, kLon));
    Json noTime = Json::parse(brightBody({brightEntry("2024-05-01T13:00:00Z", 10, 1000, 5, 0)}));
    noTime["weather"][0].erase("timestamp");
    EXPECT_FALSE(decodeBright(noTime.dump(), ref, kLat, kLon));
}

TEST(DecodeBright, BrokenJsonIsADecodingError) {
    WallTime ref = at("2024-05-01T13:00:00Z");
    // Broken here means empty, cut off, an array at the top, or a wrong type. A temperature given
    // as text is a decoding error, while null counts as a missing reading. Only the difference
    // from the no-data message is checked, so the parser's wording stays free.
    for (const char* body : {"", "{\"weather\": [", "[1,2]", "{\"weather\": 5}", "{\"weather\":[{\"temperature\":\"warm\"}]}"}) {
        auto s = decodeBright(body, ref, kLat, kLon);
        ASSERT_FALSE(s) << body;
        EXPECT_NE(s.error().message, "Brak pełnych danych pogodowych w promieniu 30 km") << body;
    }
}

TEST(DecodeWeather, ThreeHourWindowAndCompleteDetails) {
    WallTime ref = at("2024-05-01T13:00:00Z");
    // 3 h away is out; 2 h 59 min is in.
    auto s = decodeWeather(metBody({metEntry("2024-05-01T10:00:00Z", metDetails(1)),
                                    metEntry("2024-05-01T15:59:00Z", metDetails(2))}),
                           ref, kLat, kLon);
    ASSERT_TRUE(s) << s.error().message;
    EXPECT_EQ(s->Temp, 2);
    EXPECT_EQ(s->Source, "MET Norway");
    EXPECT_EQ(s->At, at("2024-05-01T15:59:00Z"));
    EXPECT_EQ(s->WindSpeed, 3.2);  // already m/s
    EXPECT_EQ(s->WindFrom, 270);

    // An entry lacking the wind direction is skipped, even when closest.
    Json noDir = metDetails(5);
    noDir.erase("wind_from_direction");
    // The 13:00 entry matches the reference exactly, yet the one an hour later is used:
    // completeness is judged before closeness.
    s = decodeWeather(metBody({metEntry("2024-05-01T13:00:00Z", noDir), metEntry("2024-05-01T14:00:00Z", metDetails(6))}),
                      ref, kLat, kLon);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Temp, 6);

    // Field names in another letter case still count.
    Json shouting{{"AIR_TEMPERATURE", 7.0}, {"Air_Pressure_At_Sea_Level", 1001.0}, {"Wind_Speed", 1.0}, {"WIND_FROM_DIRECTION", 10.0}};
    // The block has no humidity or cloud cover and is still accepted, so temperature, pressure and
    // the two wind fields are the ones an entry needs.
    s = decodeWeather(metBody({metEntry("2024-05-01T13:00:00Z", shouting)}), ref, kLat, kLon);
    ASSERT_TRUE(s) << s.error().message;
    EXPECT_EQ(s->Temp, 7);
    EXPECT_EQ(s->PressureSL, 1001);

    // Out of range or out of time: nothing.
    for (const std::string& body : {metBody({metEntry("2024-05-01T13:00:00Z", metDetails(10, 849))}),
                                    metBody({metEntry("2024-05-01T13:00:00Z", metDetails(10, 1000, 25.5))}),
                                    metBody({metEntry("2024-05-01T16:00:00Z", metDetails())}), metBody({}),
                                    std::string("{}")}) {
        // In turn: pressure below 850, wind above 25 m/s, an entry exactly three hours off, an
        // empty series, and an object with no series at all. The last gives the same message as
        // the others and is no decoding error.
        auto r = decodeWeather(body, ref, kLat, kLon);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message, "Brak aktualnych danych pogodowych");
    }
    EXPECT_FALSE(decodeWeather("<html>", ref, kLat, kLon));
}

// Either answer is used only near the car: within 30 km of a position on
// the globe. Bright Sky's stations were always checked; MET Norway's answer
// names its own point, which is now checked the same way.
TEST(WeatherPlace, BothServicesOnlyWithinThirtyKilometresOfAPlaceOnTheGlobe) {
    WallTime ref = at("2024-05-01T13:00:00Z");
    auto met = [&](double lat, double lon) {
        return metBody({metEntry("2024-05-01T13:00:00Z", metDetails())}, lat, lon);
    };
    // 29 km is about 0.261 degrees of latitude and 31 km about 0.279, either side of the limit.
    // Latitude -52 with longitude -159 is the point directly opposite the query position. 1e308 is
    // still a finite number, so a test for infinity alone would let it through.
    struct Case {
        const char* name;
        double answerLat, answerLon;
        bool used;
    } cases[] = {
        {"the point asked about", kLat, kLon, true},
        {"29 km north", kLat + 29 / 111.0, kLon, true},
        {"31 km north", kLat + 31 / 111.0, kLon, false},
        {"the other side of the world", -kLat, kLon - 180, false},
        {"latitude 95", 95, kLon, false},
        {"1e308", 1e308, 1e308, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = decodeWeather(met(c.answerLat, c.answerLon), ref, kLat, kLon);
        EXPECT_EQ(s.has_value(), c.used);
        if (!s) {
            EXPECT_EQ(s.error().message, "Prognoza MET Norway dotyczy miejsca ponad 30 km od pozycji pomiaru");
        }
    }
    // An answer without its point is read as before.
    Json doc = Json::parse(met(kLat, kLon));
    doc.erase("geometry");
    EXPECT_TRUE(decodeWeather(doc.dump(), ref, kLat, kLon));
    // A position that is no place is refused by both, whatever the answer.
    std::string bright = brightBody({brightEntry("2024-05-01T13:00:00Z", 12.0, 1010.0, 10.0, 180.0)});
    for (auto [lat, lon] : {std::pair{95.0, 21.0}, std::pair{52.0, 1e308}, std::pair{std::nan(""), 21.0}}) {
        // met places its answer on the position asked about, so distance is not what is being
        // tested. The common message shows that both decoders check the position itself. NaN needs
        // its own care, since an ordered comparison with it is false.
        for (auto r : {decodeWeather(met(lat, lon), ref, lat, lon), decodeBright(bright, ref, lat, lon)}) {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().message, "Nieprawidłowa pozycja do pobrania pogody");
        }
    }
    EXPECT_TRUE(decodeBright(bright, ref, kLat, kLon));
}

TEST(WeatherFallback, BothFailuresJoinedPrimaryFirst) {
    WallTime now = at("2024-05-01T13:00:00Z");
    weatherSnapshot snap;
    snap.At = now;
    snap.Source = "x";
    auto ok = [&](WallTime, const std::string&, double, double) -> Result<weatherSnapshot> { return snap; };
    auto bad = [](const char* text) {
        return [text](WallTime, const std::string&, double, double) -> Result<weatherSnapshot> { return fail(text); };
    };
    int fallbackCalls = 0;
    auto counted = [&](WallTime, const std::string&, double, double) -> Result<weatherSnapshot> {
        ++fallbackCalls;
        return snap;
    };
    // The counter shows when the second source is asked: not at all while the first one answers,
    // once after it fails.
    EXPECT_TRUE(fetchAutoWeather(now, "", ok, counted, kLat, kLon));
    EXPECT_EQ(fallbackCalls, 0);
    EXPECT_TRUE(fetchAutoWeather(now, "", bad("A"), counted, kLat, kLon));
    EXPECT_EQ(fallbackCalls, 1);
    auto both = fetchAutoWeather(now, "", bad("Bright Sky HTTP 500"), bad("MET Norway HTTP 429"), kLat, kLon);
    ASSERT_FALSE(both);
    EXPECT_EQ(both.error().message, "Bright Sky HTTP 500 / MET Norway HTTP 429");
}

// The real clients against recorded-style answers on the loopback server.
class WeatherHttp : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.ok());
        // The settings are shared by the process, so the current ones are kept for TearDown before
        // both bases are pointed at the loopback server.
        saved = weatherServices();
        WeatherServices s;
        s.brightBase = server.base();
        s.metBase = server.base();
        s.timeout = milliseconds(1500);  // WinHTTP under Wine on a busy machine is slow to start
        setWeatherServices(s);
    }
    void TearDown() override { setWeatherServices(saved); }
    test::HttpServer server;
    WeatherServices saved;
    WallTime now = at("2024-05-01T13:40:00Z");
    const char* brightPath = "/weather";
    const char* metPath = "/weatherapi/locationforecast/2.0/compact";
};

TEST_F(WeatherHttp, BrightSkyRequestAndAnswer) {
    server.answer(brightPath, test::HttpAnswer(200, brightBody({brightEntry("2024-05-01T13:00:00+00:00", 14.2, 1015.3, 18, 225)})));
    auto s = fetchBright(now, kLat, kLon);
    ASSERT_TRUE(s) << s.error().message;
    EXPECT_EQ(s->Temp, 14.2);
    EXPECT_DOUBLE_EQ(s->WindSpeed, 5.0);
    auto req = server.last();
    EXPECT_EQ(req.target,
              "/weather?date=2024-05-01T12%3A00%3A00Z&last_date=2024-05-01T14%3A00%3A00Z&lat=52.000&lon=21.000&max_dist=30000");
    EXPECT_EQ(req.headers["user-agent"], "velTRACK-VEVO/1.0.0");
}

TEST_F(WeatherHttp, MetNorwayRequestCarriesTheContact) {
    server.answer(metPath, test::HttpAnswer(200, metBody({metEntry("2024-05-01T14:00:00Z", metDetails())})));
    auto s = fetchWeather(now, "pomiary@example.pl", kLat, kLon);
    ASSERT_TRUE(s) << s.error().message;
    EXPECT_EQ(s->Source, "MET Norway");
    auto req = server.last();
    // The request names a place but no time, so choosing the entry near now is left to the
    // decoding.
    EXPECT_EQ(req.target, "/weatherapi/locationforecast/2.0/compact?lat=52.000&lon=21.000");
    EXPECT_EQ(req.headers["user-agent"], "velTRACK-VEVO/1.0.0 (pomiary@example.pl)");
    // The request is still sent, with the contact left out; the header count confirms that the
    // text after the line break did not become a header of its own.
    auto injected = fetchWeather(now, "x\r\nX-Evil: 1", kLat, kLon);
    ASSERT_TRUE(injected);
    EXPECT_EQ(server.last().headers["user-agent"], "velTRACK-VEVO/1.0.0");
    EXPECT_EQ(server.last().headers.count("x-evil"), 0u);
}

TEST_F(WeatherHttp, StatusCodesBecomeServiceErrors) {
    for (int status : {404, 429, 500}) {
        server.answer(brightPath, test::HttpAnswer(status, "{\"title\":\"error\"}"));
        server.answer(metPath, test::HttpAnswer(status, "{}"));
        auto b = fetchBright(now, kLat, kLon);
        ASSERT_FALSE(b);
        EXPECT_EQ(b.error().message, "Bright Sky HTTP " + std::to_string(status));
        auto m = fetchWeather(now, "", kLat, kLon);
        ASSERT_FALSE(m);
        EXPECT_EQ(m.error().message, "MET Norway HTTP " + std::to_string(status));
    }
    server.answer(brightPath, test::HttpAnswer(500, ""));
    server.answer(metPath, test::HttpAnswer(429, ""));
    auto both = fetchAutoWeather(now, "", brightFetch(), metFetch(), kLat, kLon);
    ASSERT_FALSE(both);
    EXPECT_EQ(both.error().message, "Bright Sky HTTP 500 / MET Norway HTTP 429");
}

TEST_F(WeatherHttp, OversizedOrSlowAnswersFailAndTheFallbackAnswers) {
    // A body over 2 MiB fails even though it would be valid JSON.
    std::string pad(kBrightBodyLimit, ' ');
    server.answer(brightPath, test::HttpAnswer(200, brightBody({brightEntry("2024-05-01T13:00:00Z", 1, 1000, 1, 1)}) + pad));
    EXPECT_FALSE(fetchBright(now, kLat, kLon));

    test::HttpAnswer slow(200, brightBody({brightEntry("2024-05-01T13:00:00Z", 1, 1000, 1, 1)}));
    // 3000 ms is twice the 1500 ms timeout set in SetUp, so the first service runs out of time
    // with a valid answer.
    slow.delayMs = 3000;
    server.answer(brightPath, slow);
    server.answer(metPath, test::HttpAnswer(200, metBody({metEntry("2024-05-01T13:00:00Z", metDetails(9))})));
    auto s = fetchAutoWeather(now, "", brightFetch(), metFetch(), kLat, kLon);
    ASSERT_TRUE(s) << s.error().message;
    EXPECT_EQ(s->Source, "MET Norway");
    // The slow answer carries 1 degree and the other 9, so 9 proves which one was used.
    EXPECT_EQ(s->Temp, 9);
}

}  // namespace
}  // namespace vt
