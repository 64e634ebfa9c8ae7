/*
 * Runs the analyze, revise and timing subcommands on run files made from one simulated drive, and
 * compares their JSON with what the library gives for the same data. The fixture keeps the record
 * both in memory and on disk: a test that changes the record has to write it again, and run() then
 * rebuilds the expected input from the changed record. Accepted input must match the library's
 * result in full, while refused input must give a JSON error with status 1, or status 2 for a
 * wrong command line.
 */
#include <gtest/gtest.h>

#include "tools/cli_runner.h"

#include <string>

#include "cli/registry.h"
#include "model/json_io.h"
#include "model/profile.h"
#include "model/run.h"
#include "rava/analyze.h"
#include "rava/calculate.h"
#include "support/testutil.h"
#include "vehsim/vehicle_sim.h"
#include "weather/run_weather.h"

namespace {

using vt::Json;

using Cli = vt::test::CliJson;

Cli runCommand(const char* name, const vt::cli::Args& args) { return vt::test::runJsonCommand(name, args); }

class AnalyzeCliTest : public ::testing::Test {
protected:
    vt::test::TempDir dir;
    // The source of both the file and the expected values. SetUp builds it anew for each test, so
    // changes do not leak into the next one.
    Json record;
    std::string file;

    void SetUp() override {
        vt::sim::Drive drive;
        drive.rateHz = 25;
        record = vt::sim::VehicleSim({}, drive, {}).runRecord();
        // The id is set so that the revise test can find it again as original_run_id.
        record["id"] = 31;
        file = write("run.json", record);
    }
    std::string write(const std::string& name, const Json& j) { return writeText(name, *vt::toJson(j)); }
    // Takes raw text, so that files which are not valid JSON can be written too. The path returned
    // is the one given to the command.
    std::string writeText(const std::string& name, const std::string& text) {
        auto p = dir.path() / name;
        vt::test::writeFile(p, text);
        return dir.str() + "/" + name;
    }
    // Converts the record as it is now, including what the test has changed since SetUp.
    vt::Run run() const { return vt::runFromJson(record); }
};

TEST_F(AnalyzeCliTest, PrintsTheFinalAnalysis) {
    Cli r = runCommand("analyze", {file});
    ASSERT_EQ(r.status, 0) << r.text;
    // One compact object on one line.
    EXPECT_EQ(r.text.find('\n'), r.text.size() - 1);
    vt::Run run = this->run();
    auto want = vt::asRecord(vt::analyze(run.raw, *vt::profile(run.profile()), true));
    ASSERT_TRUE(want);
    // The whole record is compared, so a field added to only one side fails the test.
    EXPECT_EQ(r.out, *want);
    EXPECT_TRUE(r.out.contains("algorithm"));
    EXPECT_GT(vt::num(r.out["peak_hp"]), 0);
}

TEST_F(AnalyzeCliTest, PreviewIsTheBareCalculation) {
    Cli r = runCommand("analyze", {file, "--preview"});
    ASSERT_EQ(r.status, 0) << r.text;
    vt::Run run = this->run();
    // Of the pull alone: the transition and the coast-down after it are no
    // part of the acceleration.
    vt::Samples pull;
    for (const auto& s : run.raw)
        if (s.phase.empty()) pull.push_back(s);
    // Proves that the filter removed something; otherwise the comparison could not tell the pull
    // from the whole recording.
    ASSERT_LT(pull.size(), run.raw.size());
    auto want = vt::asRecord(vt::calculate(pull, *vt::profile(run.profile()), false));
    ASSERT_TRUE(want);
    Json out = r.out;
    // The command adds this key itself; the bare calculation does not have it.
    out.erase("weather");
    EXPECT_EQ(out, *want);
    EXPECT_EQ(vt::num(r.out, "samples"), static_cast<double>(pull.size()));
    EXPECT_FALSE(r.out.contains("algorithm"));
}

TEST_F(AnalyzeCliTest, WeatherIsAppliedOnlyWhenAsked) {
    record["profile"]["weather_source"] = "MET Norway";
    record["profile"]["weather_pressure_sl"] = 1020;
    record["profile"]["weather_speed"] = 6;
    record["profile"]["weather_from"] = 0;  // the simulated road runs north
    record["profile"]["pressure_source"] = "model";
    record["profile"]["coast"] = false;  // the measured load would hide the wind
    // The changed record goes to a new file, because the one from SetUp still holds the old
    // profile.
    file = write("met.json", record);
    Cli plain = runCommand("analyze", {file});
    // The option stands before the file here and after it in other tests; both orders have to
    // work.
    Cli corrected = runCommand("analyze", {"--weather", file});
    ASSERT_EQ(plain.status, 0) << plain.text;
    ASSERT_EQ(corrected.status, 0) << corrected.text;
    vt::Run run = this->run();
    Json prof = *vt::profile(run.profile());
    // The weather is written into the profile before the analysis, as the command must do it;
    // corrected figures cannot be had from a finished result.
    vt::applyRunWeather(prof, run.raw);
    auto want = vt::asRecord(vt::analyze(run.raw, prof, true));
    ASSERT_TRUE(want);
    EXPECT_EQ(corrected.out, *want);
    // A head wind takes power to overcome: the corrected run reads higher.
    EXPECT_GT(vt::num(corrected.out["peak_hp"]), vt::num(plain.out["peak_hp"]));
}

TEST_F(AnalyzeCliTest, Refusals) {
    // The broken variants are copies, so the record itself stays whole for the next one.
    Json noName = record;
    noName["profile"].erase("name");
    Json short10 = record;
    // Keeps only the first ten samples of the drive.
    short10["raw"] = Json(std::vector<Json>(record["raw"].begin(), record["raw"].begin() + 10));
    Json noRaw = record;
    noRaw.erase("raw");
    struct Case {
        const char* name;
        std::string file;
        const char* want;  // nullptr: any text
    } cases[] = {
        {"missing file", dir.str() + "/nie-ma.json", nullptr},
        {"not JSON", writeText("bad.json", "{\"profile\":"), nullptr},
        {"a list", write("list.json", Json::array({1, 2})), "Brak pomiaru"},
        {"no raw", write("noraw.json", noRaw), "Brak pomiaru"},
        {"profile without name", write("noname.json", noName), "Podaj nazwę auta"},
        {"ten samples", write("short.json", short10), "Za mało próbek"},
    };
    for (const Case& c : cases)
        for (const char* mode : {"", "--preview"}) {
            vt::cli::Args args{c.file};
            // An empty mode means no option at all; passing it on would add an empty argument to
            // the command line.
            if (*mode) args.push_back(mode);
            Cli r = runCommand("analyze", args);
            EXPECT_EQ(r.status, 1) << c.name;
            // The type is tested before the key is read, because indexing a JSON list or string by
            // name throws.
            ASSERT_TRUE(r.out.is_object() && r.out["error"].is_string()) << c.name << ": " << r.text;
            EXPECT_FALSE(r.out["error"].get<std::string>().empty()) << c.name;
            if (c.want) {
                EXPECT_EQ(r.out["error"], c.want) << c.name;
            }
        }
    // A missing file name or an unknown option is a usage error with status 2, distinct from the
    // refused files above with 1.
    EXPECT_EQ(runCommand("analyze", {}).status, 2);
    EXPECT_EQ(runCommand("analyze", {file, "--bogus"}).status, 2);
}

TEST_F(AnalyzeCliTest, ReviseBuildsTheCorrectedCopy) {
    // One number has a decimal comma and the other a point; both forms are read, giving 1450.5 and
    // 1.2.
    Cli r = runCommand("revise", {file, "--mass", "1450,5", "--smooth", "1.2", "--weighed"});
    ASSERT_EQ(r.status, 0) << r.text;
    const Json& p = r.out["profile"];
    EXPECT_EQ(vt::num(p, "mass"), 1450.5);
    EXPECT_EQ(vt::num(p, "smooth"), 1.2);
    EXPECT_EQ(p["mass_source"], "Ważona (deklaracja użytkownika)");
    EXPECT_EQ(p["original_run_id"], 31);
    // The copy keeps the mass it replaced, so the change can be traced.
    EXPECT_EQ(vt::num(p, "previous_mass"), vt::num(record["profile"], "mass"));
    // The smoothing given on the command line appears in the algorithm's name, which shows that
    // the result was computed anew.
    EXPECT_EQ(vt::str(r.out["result"], "algorithm"), "4.1 / quadratic 1.2 s + SG 9 / 50 RPM");

    // Without the other two options the smoothing stays as recorded and the mass counts as
    // unverified.
    Cli keep = runCommand("revise", {file, "--mass", "1500"});
    ASSERT_EQ(keep.status, 0) << keep.text;
    EXPECT_EQ(keep.out["profile"]["mass_source"], "Masa skorygowana (niezweryfikowana)");
    EXPECT_EQ(vt::num(keep.out["profile"], "smooth"), vt::num(record["profile"], "smooth"));
}

TEST_F(AnalyzeCliTest, ReviseRefusals) {
    struct Case {
        vt::cli::Args args;
        int status;
        const char* want;
    } cases[] = {
        {{file, "--mass", "6001"}, 1, "Masa poza zakresem 300–6000 kg"},
        {{file, "--mass", "ciężka"}, 1, "Uzupełnij poprawnie parametry liczbowe"},
        {{file, "--mass", "1500", "--smooth", "2,5"}, 1, "Wygładzanie poza zakresem 0,4–2,0 s"},
        {{dir.str() + "/nie-ma.json", "--mass", "1500"}, 1, nullptr},
        {{file}, 2, nullptr},
        {{file, "--mass"}, 2, nullptr},
        {{"--mass", "1500"}, 2, nullptr},
    };
    // Values out of range or unreadable end with 1 and a message, a missing file with 1, and a
    // missing mass, value or file name with 2. The 6001 lies one above the limit.
    for (const Case& c : cases) {
        Cli r = runCommand("revise", c.args);
        EXPECT_EQ(r.status, c.status) << ::testing::PrintToString(c.args);
        if (c.want) {
            EXPECT_EQ(r.out["error"], c.want) << ::testing::PrintToString(c.args);
        }
    }
}

// A run file is the frame of its records: its profile may nest as deep as a
// profile file, no deeper. Past that, and however deep, each command refuses
// it by name before anything else happens to it.
TEST_F(AnalyzeCliTest, ARunFileNestedPastTheLimitIsRefusedByName) {
    std::string plain = *vt::toJson(record);
    // Splices the nesting into the finished text right after the 11 characters of "profile":{,
    // replacing nothing. The comma that follows is valid because the profile already has other
    // members.
    auto withProfileDepth = [&](int depth) {
        std::string text = plain;
        // The profile's own braces are its first level.
        text.replace(text.find("\"profile\":{") + 11, 0, "\"deep\":" + vt::test::nestedJson(depth - 1) + ",");
        return writeText("deep.json", text);
    };
    // The first word is the command and the rest its options; the file name is put between them
    // below.
    const vt::cli::Args commands[] = {{"analyze"}, {"revise", "--mass", "1500"}, {"timing"}};
    // The limit itself, one level past it, and a depth far beyond. At 501 the message must read
    // 501 levels, at most 500: the depth is counted from the profile, without the braces of the
    // run file around it.
    for (int depth : {vt::kMaxJsonDepth, vt::kMaxJsonDepth + 1, 200000}) {
        std::string path = withProfileDepth(depth);
        for (const auto& c : commands) {
            SCOPED_TRACE(c[0] + " " + std::to_string(depth));
            vt::cli::Args args{path};
            args.insert(args.end(), c.begin() + 1, c.end());
            Cli r = runCommand(c[0].c_str(), args);
            if (depth <= vt::kMaxJsonDepth) {
                EXPECT_EQ(r.status, 0) << r.text;
                continue;
            }
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out["error"], "Nieprawidłowy JSON w pliku " + path + ": zbyt głębokie zagnieżdżenie (" +
                                          std::to_string(depth) + " poziomów, najwyżej 500)");
        }
    }
}

}  // namespace

