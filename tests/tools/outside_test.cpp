/*
 * Runs the weather decode, catalog read and catalog search commands on small files written to a
 * temporary directory and checks their exit status and output. Status 0 comes with a JSON result
 * on standard output. Data that cannot be read or used gives status 1 and, where the output is
 * checked, a JSON object with an error text. Wrong arguments give status 2.
 */
#include <gtest/gtest.h>

#include "tools/cli_runner.h"

#include <string>

#include "cli/registry.h"
#include "model/json_io.h"
#include "platform/files.h"
#include "support/testutil.h"

namespace {

using vt::test::CliRun;
using vt::test::runCommand;

// Output that is not JSON is recorded as a failure, and a null value is returned so that the test
// can go on to its other checks.
vt::Json parsed(const std::string& out) {
    auto j = vt::parseJson(out);
    EXPECT_TRUE(j) << out;
    return j ? *j : vt::Json();
}

// The wind speed here is in km/h: 18 must come out as 5 m/s. The station's position differs from
// the one the test asks for, to show which of the two is printed.
const char* kBright =
    R"({"weather":[{"timestamp":"2024-05-01T13:00:00+00:00","source_id":11,"temperature":14.5,"pressure_msl":1016.2,)"
    R"("wind_speed":18,"wind_direction":250,"dew_point":5}],"sources":[{"id":11,"lat":52.1,"lon":21.0,"station_name":"W"}]})";
// This service gives wind in m/s, so 4.5 must come through unchanged.
const char* kMet =
    R"({"properties":{"timeseries":[{"time":"2024-05-01T14:00:00Z","data":{"instant":{"details":{"air_temperature":9.5,)"
    R"("air_pressure_at_sea_level":1003.5,"wind_speed":4.5,"wind_from_direction":90}}}}]}})";

TEST(OutsideCli, WeatherDecodePrintsTheChosenSnapshot) {
    vt::test::TempDir dir;
    vt::test::writeFile(dir.path() / "b.json", kBright);
    vt::test::writeFile(dir.path() / "m.json", kMet);
    auto b = runCommand("weather decode", {"--service", "bright", vt::utf8(dir.path() / "b.json"), "--at",
                                           "2024-05-01T13:20:00Z", "--lat", "52.0", "--lon", "21.0"});
    EXPECT_EQ(b.status, 0) << b.err;
    // Compared as parsed JSON, so key order does not matter. Lat and Lon are those of the request,
    // not the station's 52.1, and the time is rewritten with Z in place of the +00:00 offset.
    EXPECT_EQ(parsed(b.out), vt::Json::parse(R"({"At":"2024-05-01T13:00:00Z","Lat":52.0,"Lon":21.0,"PressureSL":1016.2,)"
                                             R"("Source":"Bright Sky / DWD","Temp":14.5,"WindFrom":250,"WindSpeed":5})"));
    // A decimal comma is accepted, so "60,5" is read as 60.5. The only entry is 40 minutes after
    // the time asked for and is still used.
    auto m = runCommand("weather decode", {"--service", "met", vt::utf8(dir.path() / "m.json"), "--at",
                                           "2024-05-01T13:20:00Z", "--lat", "60,5", "--lon", "10"});
    EXPECT_EQ(m.status, 0) << m.err;
    vt::Json mj = parsed(m.out);
    EXPECT_EQ(mj["Source"], "MET Norway");
    EXPECT_EQ(mj["Lat"], 60.5);
    EXPECT_EQ(mj["WindSpeed"], 4.5);

    // The Bright Sky answer read as MET Norway has no timeseries: no data.
    auto wrong = runCommand("weather decode", {"--service", "met", vt::utf8(dir.path() / "b.json"), "--at",
                                               "2024-05-01T13:20:00Z", "--lat", "52", "--lon", "21"});
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(parsed(wrong.out), vt::Json::parse(R"({"error":"Brak aktualnych danych pogodowych"})"));
    auto missing = runCommand("weather decode", {"--service", "bright", vt::utf8(dir.path() / "none.json"), "--at",
                                                 "2024-05-01T13:20:00Z", "--lat", "52", "--lon", "21"});
    // An unreadable file is a data failure, status 1 with the error as JSON, not a usage error.
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(parsed(missing.out).contains("error"));
}

TEST(OutsideCli, WeatherDecodeUsageErrors) {
    // The cases are no arguments, an unknown service, unusable times, a latitude that is not a
    // number, no file, and an option without its value. No file f is created, so status 2 rather
    // than 1 shows that the arguments are refused before the file matters.
    for (const vt::cli::Args& args : std::vector<vt::cli::Args>{
             {},
             {"--service", "dwd", "f", "--at", "2024-05-01T13:20:00Z", "--lat", "1", "--lon", "1"},
             {"--service", "met", "f", "--at", "yesterday", "--lat", "1", "--lon", "1"},
             // A time the wall clock cannot hold is no time at all.
             {"--service", "met", "f", "--at", "9999-12-31T23:59:59Z", "--lat", "1", "--lon", "1"},
             {"--service", "bright", "f", "--at", "1012-05-01T13:00:00Z", "--lat", "1", "--lon", "1"},
             {"--service", "met", "f", "--at", "2024-05-01T13:20:00Z", "--lat", "x", "--lon", "1"},
             {"--service", "met", "--at", "2024-05-01T13:20:00Z", "--lat", "1", "--lon", "1"},
             {"--service", "met", "f", "--at"},
         }) {
        auto r = runCommand("weather decode", args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("użycie"), std::string::npos);
        EXPECT_EQ(r.out, "");
    }
}

TEST(OutsideCli, CatalogReadAndSearch) {
    // Only generation V fits the query below: IV ended in 2004, before the 2005 asked for, and VI
    // starts in 2008 with a 1.6 engine.
    vt::test::TempDir dir;
    std::string csv = "make;model;generation;gen_year_start;gen_year_end;engine_label;curb_weight_kg;drivetrain\n"
                      "Volkswagen;Golf;V;2003;2008;1.9 TDI;1281;Front\n"
                      "Volkswagen;Golf;IV;1997;2004;1.9 TDI;1200;Front\n"
                      "Volkswagen;Golf;VI;2008;2012;1.6 TDI;1300;Front\n";
    auto path = vt::utf8(dir.path() / "engines.csv");
    vt::test::writeFile(dir.path() / "engines.csv", csv);
    auto read = runCommand("catalog read", {path});
    EXPECT_EQ(read.status, 0);
    EXPECT_EQ(read.out, "{\"variants\":3}\n");

    auto found = runCommand("catalog search", {path, "VW Golf 1.9 TDI 2005"});
    EXPECT_EQ(found.status, 0);
    // "VW" has to match Volkswagen. The empty part between the bars is a detail this table has no
    // column for.
    EXPECT_EQ(parsed(found.out), vt::Json::array({"Volkswagen Golf 1.9 TDI | V 2003–2008 |  | Front | 1281 kg"}));
    // "golf" alone matches all three rows, so the size of 2 comes from the limit.
    auto capped = runCommand("catalog search", {path, "golf", "--max", "2"});
    EXPECT_EQ(parsed(capped.out).size(), 2u);
    // Finding nothing is not an error: the command prints an empty list.
    auto none = runCommand("catalog search", {path, "fiat"});
    EXPECT_EQ(none.out, "[]\n");

    // The header has no engine_label column, and the error has to name it.
    vt::test::writeFile(dir.path() / "bad.csv", "make,model\nA,B\n");
    auto bad = runCommand("catalog read", {vt::utf8(dir.path() / "bad.csv")});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(parsed(bad.out), vt::Json::parse(R"({"error":"Brak kolumny engine_label"})"));
    auto badSearch = runCommand("catalog search", {vt::utf8(dir.path() / "bad.csv"), "x"});
    EXPECT_EQ(badSearch.status, 1);

    // A missing query, a limit that is not a number and a missing path are usage errors, unlike
    // the unusable table above.
    EXPECT_EQ(runCommand("catalog search", {path}).status, 2);
    EXPECT_EQ(runCommand("catalog search", {path, "golf", "--max", "many"}).status, 2);
    EXPECT_EQ(runCommand("catalog read", {}).status, 2);
}

}  // namespace
