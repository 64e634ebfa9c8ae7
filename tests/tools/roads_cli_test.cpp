/*
 * Drives the analyze, revise, directions, import and quality subcommands end to end on simulated
 * drives whose slope, wind and gears are known. The first tests read single run files; the later
 * ones import logs into a database in a temporary folder, load it again and compare it with what
 * the command printed. Runs are stored newest first, so index 0 is the last pull imported. Several
 * tests run one command after another on the same data folder, and their order matters, because
 * ids, duplicates and the vehicle card carry over.
 */
#include <gtest/gtest.h>

#include "tools/cli_runner.h"

#include <cmath>
#include <string>

#include "cli/registry.h"
#include "model/json_io.h"
#include "model/profile.h"
#include "rava/analyze.h"
#include "rava/grade_revision.h"
#include "rava/standard_air.h"
#include "store/database.h"
#include "store/db_format.h"
#include "model/run.h"
#include "support/testutil.h"
#include "update/zip.h"
#include "vehsim/gear_log.h"
#include "vehsim/session_log.h"
#include "vehsim/vehicle_sim.h"

namespace {

using vt::Json;

using Cli = vt::test::CliJson;

Cli runCommand(const char* name, const vt::cli::Args& args) { return vt::test::runJsonCommand(name, args); }

// Gives each test its own folder and the means to write JSON files into it.
class GradeCliTest : public ::testing::Test {
protected:
    vt::test::TempDir dir;

    std::string write(const std::string& name, const Json& j) {
        auto p = dir.path() / name;
        vt::test::writeFile(p, *vt::toJson(j));
        return dir.str() + "/" + name;
    }
    // A pull up a 4 % road typed as flat, without a coast-down.
    static Json hillRecord(bool keepVerticalData = true) {
        vt::sim::Car car;
        car.road = {{0, 4}};
        vt::sim::Drive drive;
        drive.rateHz = 25;
        // A coast-down would measure the load on the slope, and the error of the typed grade would
        // no longer show in the power.
        drive.coast = false;
        Json rec = vt::sim::VehicleSim(car, drive, vt::sim::ubloxAt25Hz(3)).runRecord();
        if (!keepVerticalData)
            for (Json& s : rec["raw"]) {
                s.erase("vd");
                s.erase("alt");
            }
        return rec;
    }
};

TEST_F(GradeCliTest, AnalyzeWithTheMeasuredGrade) {
    Json rec = hillRecord();
    std::string file = write("hill.json", rec);
    Cli plain = runCommand("analyze", {file});
    Cli measured = runCommand("analyze", {file, "--grade", "measured"});
    ASSERT_EQ(plain.status, 0) << plain.text;
    ASSERT_EQ(measured.status, 0) << measured.text;
    // Without the option the output is the analysis exactly as before.
    vt::Run run = vt::runFromJson(rec);
    auto want = vt::asRecord(vt::analyze(run.raw, *vt::profile(run.profile()), true));
    ASSERT_TRUE(want);
    EXPECT_EQ(plain.out, *want);
    EXPECT_FALSE(plain.out.contains("grade"));

    const Json& g = measured.out["grade"];
    EXPECT_NEAR(vt::num(g, "measured"), 4, 0.3) << g.dump();
    EXPECT_GT(vt::num(g, "uncertainty"), 0);
    // The grade typed into the profile is reported beside the measured one and is not overwritten
    // in this field.
    EXPECT_EQ(g["profile"], 0);
    EXPECT_EQ(g["method"], "prędkość pionowa");
    EXPECT_FALSE(g.contains("note"));
    // The result is the analysis with the measured grade in the profile,
    // its uncertainty beside it (the interval uses it).
    Json prof = *vt::profile(run.profile());
    // Changes the profile in place; a false value would mean that no grade could be measured.
    ASSERT_TRUE(vt::applyMeasuredGrade(prof, run.raw));
    // Compared exactly, not within a tolerance: the command and the library must arrive at the
    // same number.
    EXPECT_EQ(prof["grade"], g["measured"]);
    auto withGrade = vt::asRecord(vt::analyze(run.raw, prof, true));
    ASSERT_TRUE(withGrade);
    Json bare = measured.out;
    // The grade block is the only addition to the output, so without it the record must equal the
    // library's.
    bare.erase("grade");
    EXPECT_EQ(bare, *withGrade);
    // The flat profile leaves out the work of climbing, so the measured slope must raise the peak
    // by more than 5 %.
    EXPECT_GT(vt::num(measured.out, "peak_hp"), vt::num(plain.out, "peak_hp") * 1.05);

    // Revision through the same choice.
    Cli rev = runCommand("revise", {file, "--mass", "1400", "--grade", "measured"});
    ASSERT_EQ(rev.status, 0) << rev.text;
    EXPECT_EQ(rev.out["profile"]["grade"], g["measured"]);
    // The revised copy also keeps the grade it replaced.
    EXPECT_EQ(rev.out["profile"]["previous_grade"], 0);
}

TEST_F(GradeCliTest, NoGradeIsNullWithTheReason) {
    std::string file = write("bare.json", hillRecord(false));
    Cli plain = runCommand("analyze", {file});
    Cli r = runCommand("analyze", {file, "--grade", "measured"});
    // Analysis goes on without a measured grade, so the status is 0; only a revision, which would
    // have to store the grade, fails.
    ASSERT_EQ(r.status, 0) << r.text;
    const Json& g = r.out["grade"];
    EXPECT_TRUE(g["measured"].is_null());
    EXPECT_TRUE(g["uncertainty"].is_null());
    // The profile's own grade is still given, as it is the one the result was computed with.
    EXPECT_EQ(g["profile"], 0);
    EXPECT_EQ(g["note"], "Brak prędkości pionowej i wysokości GNSS — nachylenia nie można zmierzyć");
    // The result itself is the one with the profile's grade.
    Json bare = r.out;
    bare.erase("grade");
    EXPECT_EQ(bare, plain.out);
    // A revision asking for it fails with that reason.
    Cli rev = runCommand("revise", {file, "--mass", "1400", "--grade", "measured"});
    EXPECT_EQ(rev.status, 1);
    EXPECT_EQ(rev.out["error"], g["note"]);

    // An option without a value and one with an unknown value are both usage errors.
    for (const vt::cli::Args& bad : {vt::cli::Args{file, "--grade"}, vt::cli::Args{file, "--grade", "profile"}})
        EXPECT_EQ(runCommand("analyze", bad).status, 2);
}

TEST_F(GradeCliTest, StandardAirBesideTheMeasuredFigures) {
    Json rec = hillRecord();
    rec["profile"]["temp"] = 30;
    rec["profile"]["pressure"] = 990;
    std::string file = write("warm.json", rec);
    Cli r = runCommand("analyze", {file, "--standard-air"});
    ASSERT_EQ(r.status, 0) << r.text;
    const Json& sa = r.out["standard_air"];
    EXPECT_EQ(sa["din70020"]["standard"], "DIN 70020");
    // For 30 °C and 990 hPa the factor is 1013 / 990 times the root of 303.15 / 293.15, that is
    // 1.0232 * 1.0169 = 1.0405. Warm, thin air scales the power up.
    EXPECT_NEAR(vt::num(sa["din70020"], "factor"), 1.0405, 1e-9);
    // The tolerance leaves room for a figure rounded to two decimals, which may be off by 0.005.
    EXPECT_NEAR(vt::num(sa["din70020"], "peak_hp"), vt::num(r.out, "peak_hp") * vt::din70020Factor(30, 990), 0.006);
    EXPECT_EQ(sa["sae_j1349"]["standard"], "SAE J1349");
    // The factor is printed with four decimals, so the expected one is rounded the same way before
    // the comparison.
    EXPECT_NEAR(vt::num(sa["sae_j1349"], "factor"), vt::round(4, vt::saeJ1349Factor(30, 98)), 1e-9);
    ASSERT_EQ(sa["sae_j1349"]["notes"].size(), 1u);
    // The measured figures themselves are untouched.
    Json bare = r.out;
    bare.erase("standard_air");
    EXPECT_EQ(bare, runCommand("analyze", {file}).out);
}

TEST_F(GradeCliTest, DirectionsPairsThereAndBack) {
    vt::Database db;
    // Simulates one pull and wraps it as a stored run with its finished analysis. Grade and
    // heading are set together by the caller, because the same road driven back has the opposite
    // slope.
    auto stored = [&](double grade, double heading, int id, const char* created) {
        vt::sim::Car car;
        car.road = {{0, grade}};
        vt::sim::Drive drive;
        drive.rateHz = 25;
        drive.coast = false;
        vt::sim::Gnss g;
        g.heading = heading;
        vt::sim::VehicleSim sim(car, drive, g);
        vt::Run r;
        // The checked profile is used both for the analysis and for the stored fields, so the two
        // agree.
        auto prof = vt::profile(sim.profile());
        r.raw = sim.capturedRaw();
        r.fields = Json{{"id", id},           {"vehicle_id", 3}, {"label", "MOD"},
                        {"demo", false},      {"created", created}, {"profile", *prof},
                        {"result", *vt::asRecord(vt::analyze(r.raw, *prof, true))}};
        return r;
    };
    // Newest first, as the store keeps them: run 5 at index 0 is the way back down the 2 % slope,
    // run 4 at index 1 the way up. The headings 1 and 181 are exactly opposite.
    db.runs = {stored(-2, 181, 5, "2026-06-01 10:05:00"), stored(2, 1, 4, "2026-06-01 10:01:00")};
    // The counter has to lie above the highest id in use, which is 5.
    db.next = 6;
    vt::test::writeFile(dir.path() / "database.json", *vt::databaseText(db));
    Cli all = runCommand("directions", {"--data", dir.str()});
    ASSERT_EQ(all.status, 0) << all.text;
    ASSERT_EQ(all.out["pairs"].size(), 1u) << all.text;
    const Json& p = all.out["pairs"][0];
    // The list of all pairs puts the earlier run first.
    EXPECT_EQ(p["runs"], Json::array({4, 5}));
    EXPECT_EQ(p["headings"], Json::array({1.0, 181.0}));
    // a belongs to run 4 and b to run 5, in the order of the pair; the sign of the difference
    // depends on it.
    double a = vt::num(db.runs[1].result(), "peak_hp"), b = vt::num(db.runs[0].result(), "peak_hp");
    EXPECT_NEAR(vt::num(p, "mean_hp"), (a + b) / 2, 0.006);
    EXPECT_NEAR(vt::num(p, "diff_hp"), a - b, 0.006);
    Cli one = runCommand("directions", {"--data", dir.str(), "--run", "5"});
    ASSERT_EQ(one.status, 0) << one.text;
    // When one run is asked for, it leads the pair, so the order turns round.
    EXPECT_EQ(one.out["pair"]["runs"], Json::array({5, 4}));
    Cli missing = runCommand("directions", {"--data", dir.str(), "--run", "9"});
    EXPECT_EQ(missing.status, 1);
    // Only the start of the message is compared; what follows it is left open.
    EXPECT_EQ(vt::str(missing.out, "error").rfind("Nie ma pomiaru #9 w bazie ", 0), 0u) << missing.text;
    EXPECT_EQ(runCommand("directions", {}).status, 2);
}

TEST_F(GradeCliTest, ImportAMultiPullLogEndToEnd) {
    auto ubx = vt::sim::sessionLog(vt::sim::LogFormat::Ubx, 3, 25);
    // 10 Hz lies below the 15 Hz that a final result needs, so these two pulls can only become
    // previews.
    auto nmea = vt::sim::sessionLog(vt::sim::LogFormat::Nmea, 2, 10);
    // Both imports share this profile, taken from the first drive of the UBX log.
    std::string prof = write("p.json", ubx.drives.front().profile());
    vt::test::writeFile(dir.path() / "session.ubx", ubx.bytes);
    vt::test::writeFile(dir.path() / "session.nmea", nmea.bytes);
    // The test does not create this folder; the import has to do it.
    std::string data = dir.str() + "/data";

    Cli r = runCommand("import", {dir.str() + "/session.ubx", "--profile", prof, "--data", data, "--all"});
    ASSERT_EQ(r.status, 0) << r.text;
    EXPECT_EQ(r.out["format"], "UBX");
    ASSERT_EQ(r.out["pulls"].size(), 3u) << r.text;
    for (const Json& p : r.out["pulls"]) {
        EXPECT_EQ(p["capture"], "done");
        // At 25 Hz the pulls give final results, and no preview is printed beside them.
        EXPECT_EQ(p["final"], true);
        EXPECT_GT(vt::num(p["result"], "peak_hp"), 100);
        EXPECT_FALSE(p.contains("preview"));
    }
    Cli n = runCommand("import", {dir.str() + "/session.nmea", "--profile", prof, "--data", data, "--all"});
    ASSERT_EQ(n.status, 0) << n.text;
    EXPECT_EQ(n.out["format"], "NMEA");
    // Every NMEA sample must have found its height.
    EXPECT_EQ(n.out["heights"], n.out["samples"]);
    ASSERT_EQ(n.out["pulls"].size(), 2u) << n.text;
    for (const Json& p : n.out["pulls"]) {
        EXPECT_EQ(p["final"], false);
        EXPECT_FALSE(p.contains("result"));  // a preview is never printed as a result
        // The refusal names the rate as its cause, while the preview beside it still holds
        // plausible figures.
        EXPECT_NE(p["refusal"].get<std::string>().find("GPS poniżej 15 Hz"), std::string::npos);
        EXPECT_GT(vt::num(p["preview"], "peak_hp"), 100);
    }
    // All five runs are in the database, ids in the order of the pulls.
    vt::DbStore st;
    ASSERT_TRUE(vt::loadDatabase(st, data + "/database.json"));
    ASSERT_EQ(st.db.runs.size(), 5u);
    // Index 0 is the last NMEA pull and index 4 the first UBX pull. A stored preview carries final
    // = false, whereas a final result has no such key, although the printed pull says true.
    EXPECT_EQ(vt::get(st.db.runs[0].result(), "final"), false);
    EXPECT_FALSE(vt::has(st.db.runs[4].result(), "final"));
    // Three UBX pulls took the ids 1 to 3, so the second NMEA pull gets 5.
    EXPECT_EQ(n.out["pulls"][1]["run_id"], 5);

    // Without a data folder there is nowhere to store the runs, which is a usage error; a log that
    // is not there is an ordinary failure with status 1.
    EXPECT_EQ(runCommand("import", {dir.str() + "/session.ubx", "--profile", prof}).status, 2);
    Cli missing = runCommand("import", {dir.str() + "/none.ubx", "--profile", prof, "--data", data});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.out.contains("error"));
}

TEST_F(GradeCliTest, ImportListsEveryPullWithItsSpanAndReason) {
    vt::sim::GearCar car;
    // The log comes with the true start, end and speeds of each scripted pull, which the listing
    // is compared with.
    auto log = vt::sim::gearLog(vt::sim::LogFormat::Ubx, 25, vt::sim::roadScript(), car);
    vt::test::writeFile(dir.path() / "road.ubx", log.bytes);
    Json prof = vt::sim::gearProfile(car);
    // Without its own calibration the profile depends on the --gear-speed given to the import.
    prof.erase("gear_speed");
    std::string p = write("p.json", prof), data = dir.str() + "/data";
    // The calibration given per import: the pulls of other gears are listed as such.
    Cli r = runCommand("import", {dir.str() + "/road.ubx", "--profile", p, "--data", data, "--all", "--gear-speed", "90"});
    ASSERT_EQ(r.status, 0) << r.text;
    const Json& pulls = r.out["pulls"];
    // Pulls that are not stored are listed as well, so the count must equal the script's.
    ASSERT_EQ(pulls.size(), log.pulls.size()) << r.text;
    for (std::size_t i = 0; i < pulls.size(); ++i) {
        const Json& j = pulls[i];
        EXPECT_NEAR(vt::num(j, "t0"), log.pulls[i].t0, 0.35);
        EXPECT_NEAR(vt::num(j, "t1"), log.pulls[i].t1, 0.35);
        // The duration has to agree with the printed ends themselves, apart from rounding.
        EXPECT_NEAR(vt::num(j, "duration_s"), vt::num(j, "t1") - vt::num(j, "t0"), 0.011);
        // The script holds metres per second and the listing km/h, hence the factor 3.6.
        EXPECT_NEAR(vt::num(j, "v0_kmh"), 3.6 * log.pulls[i].v0, 3);
        EXPECT_NEAR(vt::num(j, "v1_kmh"), 3.6 * log.pulls[i].v1, 3);
        // A run id and no reason, or a reason and no run.
        EXPECT_NE(j["run"].is_null(), j["reason"].is_null()) << j.dump();
    }
    EXPECT_EQ(vt::str(pulls[0], "reason").rfind("Inny bieg niż skalibrowany", 0), 0u) << pulls[0].dump();
    EXPECT_EQ(pulls[0]["end"], "zmiana biegu");
    // Index 3 holds the first run stored; rejected pulls before it use up no id.
    EXPECT_EQ(pulls[3]["run"], 1);
    // The last pull is cut off by the end of the log, not by a change of gear.
    EXPECT_EQ(pulls[5]["end"], "koniec dziennika");
    EXPECT_FALSE(r.out.contains("reason"));

    // A start speed above everything the log drove: nothing stored, and why.
    Cli none = runCommand("import", {dir.str() + "/road.ubx", "--profile", p, "--data", data, "--all", "--again", "--start-speed", "20"});
    // The import was run with --again, since the same log is already stored and would otherwise be
    // refused as a duplicate before its speeds mattered.
    EXPECT_EQ(none.status, 1);
    // A start speed of 20 km/h gives a threshold of 17 in the message: the car must first have
    // been slower than that for a pull to begin.
    EXPECT_EQ(vt::str(none.out, "reason"),
              "Prędkość nie spadła poniżej 17 km/h — żaden przejazd nie mógł się zacząć; obniż start_rpm lub użyj "
              "--start-speed") << none.text;
    // A calibration that is not a number is caught as a usage error.
    EXPECT_EQ(runCommand("import", {dir.str() + "/road.ubx", "--profile", p, "--data", data, "--gear-speed", "x"}).status, 2);
}

TEST_F(GradeCliTest, ImportOntoACardPairsBothDirectionsOfOneLog) {
    using K = vt::sim::StepKind;
    // Third gear north, a coast-down, turn round, third gear south.
    std::vector<vt::sim::Step> script = {{K::Cruise, 6},         {K::Pull, 0, 3, 5200}, {K::Coast, 17},
                                         {K::Brake, 0, 0, 0, 40}, {K::UTurn, 8},        {K::Cruise, 6},
                                         {K::Pull, 0, 3, 5200},  {K::Coast, 17}};
    vt::sim::GearCar car;
    car.startKmh = 40;
    // The wind keeps its direction over the ground while the car turns round, so it works against
    // one pull and for the other.
    car.car.wind = 2;  // a head wind north, a tail wind south
    vt::sim::Gnss gnss;
    gnss.noiseSigma = 0.02;
    auto log = vt::sim::gearLog(vt::sim::LogFormat::Ubx, 25, script, car, gnss);
    vt::test::writeFile(dir.path() / "both.ubx", log.bytes);
    Json prof = vt::sim::gearProfile(car);
    // The profile claims still air although the simulation has wind, so the single results are
    // wrong in opposite directions.
    prof["wind"] = 0;  // as typed: the wind is what the pair cancels
    std::string p = write("p.json", prof), data = dir.str() + "/data", file = dir.str() + "/both.ubx";

    Cli r = runCommand("import", {file, "--profile", p, "--data", data, "--all", "--vehicle-name", "Golf GTI"});
    ASSERT_EQ(r.status, 0) << r.text;
    // The script has two pull steps, and the turn between them must not count as a third.
    ASSERT_EQ(r.out["pulls"].size(), 2u) << r.text;
    // No weather was given, so the output has to say that default conditions were used.
    EXPECT_EQ(r.out["weather"], "Warunki domyślne (15 °C, 1013 hPa)");
    vt::DbStore st;
    ASSERT_TRUE(vt::loadDatabase(st, data + "/database.json"));
    ASSERT_EQ(st.db.vehicles.size(), 1u);
    // The id is a JSON number and is read as a double; it is cast to int wherever it goes back
    // onto a command line.
    const double card = vt::num(st.db.vehicles[0], "id");
    EXPECT_EQ(vt::str(st.db.vehicles[0], "name"), "Golf GTI");
    EXPECT_EQ(r.out["vehicle"], card);
    ASSERT_EQ(st.db.runs.size(), 2u);
    // The name on the card replaces the one in the profile file, and both runs point to the same
    // card.
    for (const auto& run : st.db.runs) {
        EXPECT_EQ(vt::num(run.fields, "vehicle_id"), card);
        EXPECT_EQ(vt::str(run.profile(), "name"), "Golf GTI");
    }
    // The two directions pair; the mean is that of both peaks.
    Cli d = runCommand("directions", {"--data", data});
    ASSERT_EQ(d.status, 0) << d.text;
    ASSERT_EQ(d.out["pairs"].size(), 1u) << d.text;
    const Json& pair = d.out["pairs"][0];
    // a is the earlier, northbound pull at index 1 and b the southbound one at index 0.
    double a = vt::num(st.db.runs[1].result(), "peak_hp"), b = vt::num(st.db.runs[0].result(), "peak_hp");
    EXPECT_NEAR(vt::num(pair, "mean_hp"), (a + b) / 2, 0.006);
    EXPECT_LT(a, b);  // into the wind reads low

    // The same bytes again: refused with the runs they made, unless asked.
    Cli again = runCommand("import", {file, "--profile", p, "--data", data, "--all", "--vehicle", std::to_string(int(card))});
    EXPECT_EQ(again.status, 1);
    // The runs are 2 and 3, not 1 and 2, because the new vehicle card took the first number from
    // the same counter.
    EXPECT_EQ(again.out["reason"], "Ten dziennik został już zaimportowany: pomiary 2–3") << again.text;
    Cli forced = runCommand("import", {file, "--profile", p, "--data", data, "--all", "--again", "--vehicle",
                                       std::to_string(int(card)), "--temp", "22,5", "--pressure", "990"});
    ASSERT_EQ(forced.status, 0) << forced.text;
    // Temperature and pressure were typed in, so the note about default conditions disappears.
    EXPECT_FALSE(forced.out.contains("weather"));
    vt::DbStore st2;
    ASSERT_TRUE(vt::loadDatabase(st2, data + "/database.json"));
    // Two runs from the first import and two from the forced one; the refused attempt in between
    // stored nothing.
    ASSERT_EQ(st2.db.runs.size(), 4u);
    EXPECT_EQ(vt::num(st2.db.runs[0].fields, "vehicle_id"), card);
    EXPECT_EQ(vt::str(st2.db.runs[0].profile(), "weather_source"), "Ręczne");
    // The decimal comma in "22,5" is read as 22.5.
    EXPECT_EQ(vt::num(st2.db.runs[0].profile(), "temp"), 22.5);
    Cli noCard = runCommand("import", {file, "--profile", p, "--data", data, "--again", "--vehicle", "99"});
    // A well-formed number of a card that does not exist is a failure with status 1, not a usage
    // error.
    EXPECT_EQ(noCard.status, 1);
    EXPECT_EQ(vt::str(noCard.out, "error"), "Brak pojazdu #99 w bazie");

    // The quality report says which weather the run was computed with, and
    // gives no standard-air figure for the model's.
    auto q = vt::test::runCommand("quality", {"--data", data, "--run", "3"});
    // Run 3 comes from the first import, which had no weather of its own.
    ASSERT_EQ(q.status, 0) << q.err;
    const std::string text = q.out;
    EXPECT_NE(text.find("Warunki domyślne (15 °C, 1013 hPa)"), std::string::npos) << text;
    // The default figures must not appear as if they were the conditions of the drive, hence the
    // checks that these texts are absent.
    EXPECT_EQ(text.find("Warunki przejazdu: 15.0"), std::string::npos) << text;
    EXPECT_EQ(text.find("DIN 70020 ("), std::string::npos) << text;
}

TEST_F(GradeCliTest, ImportAZipLogByLog) {
    auto a = vt::sim::sessionLog(vt::sim::LogFormat::Ubx, 1, 25);
    auto b = vt::sim::sessionLog(vt::sim::LogFormat::Nmea, 2, 10);
    // The archive holds a log inside a folder, the folder's own entry, a second log, and the first
    // log again under another name.
    vt::test::writeFile(dir.path() / "logs.zip",
                        vt::zipWrite({{"dzien/a.ubx", a.bytes}, {"dzien/", ""}, {"b.nmea", b.bytes}, {"a-kopia.ubx", a.bytes}}));
    std::string p = write("p.json", a.drives.front().profile()), data = dir.str() + "/data";
    Cli r = runCommand("import", {dir.str() + "/logs.zip", "--profile", p, "--data", data, "--all"});
    ASSERT_EQ(r.status, 0) << r.text;
    const Json& logs = r.out["logs"];
    // Four entries give three logs, because the folder's entry holds no data.
    ASSERT_EQ(logs.size(), 3u) << r.text;
    // A log is named by its full path in the archive, and the list keeps the archive's order.
    EXPECT_EQ(logs[0]["log"], "dzien/a.ubx");
    EXPECT_EQ(logs[0]["format"], "UBX");
    EXPECT_EQ(logs[0]["pulls"].size(), 1u);
    EXPECT_EQ(logs[1]["format"], "NMEA");
    EXPECT_EQ(logs[1]["pulls"].size(), 2u);
    // The same log twice in one archive is imported once.
    EXPECT_EQ(logs[2]["reason"], "Ten dziennik został już zaimportowany: pomiar 1") << logs[2].dump();
    vt::DbStore st;
    ASSERT_TRUE(vt::loadDatabase(st, data + "/database.json"));
    // One run from the first log, two from the second and none from the copy.
    EXPECT_EQ(st.db.runs.size(), 3u);
}

TEST_F(GradeCliTest, AnNmeaImportGetsItsGradeOnThePreviewAndItsWeatherFromAFile) {
    vt::sim::Car car;
    // The simulated slope is 3 %, while the profile given to the import says 0, so a value near 3
    // can only have been measured.
    car.grade = 3;
    auto nmea = vt::sim::sessionLog(vt::sim::LogFormat::Nmea, 1, 10, car);
    vt::test::writeFile(dir.path() / "hill.nmea", nmea.bytes);
    Json prof = nmea.drives.front().profile();
    prof["grade"] = 0;  // typed flat
    std::string p = write("p.json", prof), data = dir.str() + "/data";
    // The keys of a weather file are capitalised and differ from the profile's; the import turns
    // Temp into temp, for instance.
    std::string weather = write("pogoda.json", Json{{"Source", "MET Norway"}, {"Temp", 21.5}, {"PressureSL", 1020},
                                                    {"WindSpeed", 3}, {"WindFrom", 0}, {"At", "2026-06-01T10:00:00Z"}});
    Cli r = runCommand("import", {dir.str() + "/hill.nmea", "--profile", p, "--data", data, "--all", "--weather", weather});
    ASSERT_EQ(r.status, 0) << r.text;
    // With weather from the file there is no note about default conditions.
    EXPECT_FALSE(r.out.contains("weather"));
    vt::DbStore st;
    ASSERT_TRUE(vt::loadDatabase(st, data + "/database.json"));
    ASSERT_EQ(st.db.runs.size(), 1u);
    const vt::Run& run = st.db.runs[0];
    EXPECT_EQ(vt::str(run.profile(), "weather_source"), "MET Norway");
    EXPECT_EQ(vt::num(run.profile(), "temp"), 21.5);
    // GGA heights carry no vertical accuracy, so the station's pressure is
    // not carried to them: the model's, and the run says so.
    EXPECT_EQ(vt::str(run.profile(), "pressure_source"), "model");

    // The quality report applies the measured grade to the preview and
    // keeps the refusal in sight.
    auto q = vt::test::runCommand("quality", {"--data", data, "--run", std::to_string(int(run.id()))});
    ASSERT_EQ(q.status, 0) << q.err;
    // The text fixes the sign and the whole part, 3, and leaves the decimals open.
    EXPECT_NE(q.out.find("Nachylenie zmierzone: +3."), std::string::npos) << q.out;
    EXPECT_NE(q.out.find("wynik poglądowy, nie końcowy (Pomiar odrzucony: "), std::string::npos) << q.out;
    // So does analyze --grade measured; it never passes for a final result.
    Json raw = Json::array();
    // The stored samples are turned back into JSON to make a run file from them, here without an
    // id or a result.
    for (const auto& s : run.raw) raw.push_back(vt::sampleToJson(s));
    std::string file = write("run.json", Json{{"profile", run.profile()}, {"raw", raw}});
    Cli a = runCommand("analyze", {file, "--grade", "measured"});
    // The command succeeds although the measurement was refused: the preview is printed, marked as
    // not final and with the refusal beside it.
    ASSERT_EQ(a.status, 0) << a.text;
    EXPECT_EQ(a.out["final"], false);
    EXPECT_EQ(vt::str(a.out, "refusal").rfind("Pomiar odrzucony: ", 0), 0u);
    EXPECT_NEAR(vt::num(a.out["grade"], "measured"), 3, 0.3) << a.out["grade"].dump();
    EXPECT_EQ(runCommand("analyze", {file}).status, 1);  // without the grade asked for: the refusal alone
    // And revise: a preview recomputed is a preview again.
    raw = Json::array();
    for (const auto& s : run.raw) raw.push_back(vt::sampleToJson(s));
    // Unlike run.json, this file also holds the id and the stored preview result.
    std::string stored = write("stored.json", Json{{"id", run.id()}, {"profile", run.profile()}, {"raw", raw},
                                                  {"result", run.result()}});
    Cli rv = runCommand("revise", {stored, "--mass", "1450", "--grade", "measured"});
    ASSERT_EQ(rv.status, 0) << rv.text;
    // A new mass does not cure the refusal, so the recomputed result keeps both the mark and the
    // reason.
    EXPECT_EQ(rv.out["result"]["final"], false);
    EXPECT_EQ(vt::str(rv.out["result"], "refusal").rfind("Pomiar odrzucony: ", 0), 0u);
    // The revised profile holds the measured grade in place of the typed 0.
    EXPECT_NEAR(vt::num(rv.out["profile"], "grade"), 3, 0.3);
}

}  // namespace
