// What a user meets on the command line when something is wrong or
// nothing came out: every failure in Polish, naming what failed, on
// standard error and (for the JSON commands) in the JSON as well.
#include <gtest/gtest.h>

#include "tools/cli_runner.h"

#include <filesystem>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/inputs.h"
#include "cli/registry.h"
#include "model/json_io.h"
#include "platform/files.h"
#include "support/testutil.h"
#include "vehsim/stream_encode.h"
#include "vehsim/vehicle_sim.h"

namespace vt {
namespace {

using test::runCommand;

// The error of a JSON command: the same text on standard error and in the
// {"error"} record, exit status 1.
std::string jsonFailure(const test::CliRun& r) {
    // Only EXPECT macros are used, as the ASSERT ones need a function that returns void. A failed
    // parse therefore runs on, which is why j is tested again before its text is read.
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    auto j = parseJson(r.out);
    EXPECT_TRUE(j && j->is_object()) << r.out;
    std::string msg = j ? str(*j, "error") : "";
    EXPECT_FALSE(msg.empty()) << r.out;
    EXPECT_EQ(r.err, msg + "\n");
    return msg;
}

TEST(CliInputs, FilesAndJsonFaultsNameThePathAndThePlace) {
    test::TempDir dir;
    // One path serves all the rows below: it is absent for the first and written anew for each of
    // the others.
    std::string missing = dir.str() + "/brak.json";
    std::string folder = dir.str() + "/folder";
    std::filesystem::create_directory(fsPath(folder));
    struct Case {
        const char* text;  // nullptr: no file at all
        std::string want;
    } cases[] = {
        {nullptr, "Nie ma pliku " + missing},
        {R"({"name": "A",)" "\n" R"(  "mass": 14x0})", "Nieprawidłowy JSON w pliku " + missing + " (wiersz 2, kolumna 13)"},
        // The reader stops at the end of the token it did not expect;
        // columns count characters, not bytes.
        {"{\"name\": \"Łódź\" \"mass\": 1}", "Nieprawidłowy JSON w pliku " + missing + " (wiersz 1, kolumna 22)"},
        {"{\"name\":", "Nieprawidłowy JSON w pliku " + missing + " (wiersz 1, kolumna 9)"},
        {"", "Nieprawidłowy JSON w pliku " + missing + " (wiersz 1, kolumna 1)"},
    };
    for (const auto& c : cases) {
        // Clears what the row before left behind, so that a nullptr row really has no file.
        // Removing a path that does not exist is no error.
        std::filesystem::remove(fsPath(missing));
        if (c.text) test::writeFile(missing, c.text);
        auto j = cli::readJsonArg(missing);
        ASSERT_FALSE(j) << c.want;
        EXPECT_EQ(j.error().message, c.want);
    }
    EXPECT_EQ(cli::readJsonArg(folder).error().message, folder + " jest folderem, a nie plikiem");
    test::writeFile(missing, "{}");
    // The limit is one byte and the file holds two.
    EXPECT_EQ(cli::readInputFile(missing, 1).error().message, "Plik " + missing + " jest za duży");
    EXPECT_EQ(cli::checkDataFolder(dir.str() + "/nic").error().message, "Nie ma folderu " + dir.str() + "/nic");
    EXPECT_EQ(cli::checkDataFolder(missing).error().message, missing + " nie jest folderem");
}

TEST(CliInputs, EveryCommandReadingAFileNamesTheOneThatIsMissing) {
    test::TempDir dir;
    std::string missing = dir.str() + "/brak.json";
    std::string folder = dir.str();
    // "@" marks where the path under test goes. In the replay row x.ubx is not created by the test
    // either, so the message has to name the profile and not the stream.
    const std::vector<std::pair<std::string, cli::Args>> jsonCommands = {
        {"analyze", {"@"}},
        {"revise", {"@", "--mass", "1500"}},
        {"timing", {"@"}},
        {"replay", {"--profile", "@", "x.ubx"}},
        {"catalog read", {"@"}},
        {"catalog search", {"@", "golf"}},
        {"weather decode", {"--service", "met", "@", "--at", "2026-06-01T12:00:00Z", "--lat", "52", "--lon", "21"}},
        {"update check", {"@"}},
    };
    for (const auto& [name, pattern] : jsonCommands) {
        for (const std::string& path : {missing, folder}) {
            // Works on a copy, so that "@" is still in the pattern for the second path.
            cli::Args args = pattern;
            for (auto& a : args)
                if (a == "@") a = path;
            std::string msg = jsonFailure(runCommand(name, args));
            EXPECT_NE(msg.find(path), std::string::npos) << name << ": " << msg;
            EXPECT_TRUE(msg.starts_with("Nie ma pliku") || msg.ends_with("jest folderem, a nie plikiem"))
                << name << ": " << msg;
        }
    }
    // Files read as JSON by these commands: the fault placed.
    test::writeFile(missing, "{\"Version\":");
    // The text written above has 11 characters, so the fault is placed in column 12.
    std::string broken = "Nieprawidłowy JSON w pliku " + missing + " (wiersz 1, kolumna 12)";  // just past the end
    EXPECT_EQ(jsonFailure(runCommand("weather decode", {"--service", "bright", missing, "--at", "2026-06-01T12:00:00Z",
                                                         "--lat", "52", "--lon", "21"})),
              broken);
    EXPECT_EQ(jsonFailure(runCommand("analyze", {missing})), broken);
    std::filesystem::remove(fsPath(missing));

    // parse is checked apart from the JSON commands: only its exit status and standard error are
    // compared, with no error record expected.
    auto parse = runCommand("parse", {missing});
    EXPECT_EQ(parse.status, 1);
    EXPECT_EQ(parse.err, "Nie ma pliku " + missing + "\n");
}

TEST(CliUsage, UnknownOptionsAreNamed) {
    // The test creates none of the input files named here. Status 2 instead of 1 therefore also
    // shows that an unknown option is reported before a missing file.
    const std::vector<std::pair<std::string, cli::Args>> cases = {
        {"analyze", {"run.json", "--fast"}},
        {"revise", {"run.json", "--mass", "1500", "--fast"}},
        {"quality", {"--data", ".", "--fast", "1"}},
        {"replay", {"--profile", "p.json", "--fast", "x.ubx"}},
        {"record", {"--port", "/dev/null", "--fast", "1"}},
        {"catalog search", {"engines.csv", "golf", "--fast"}},
        {"weather decode", {"--service", "met", "a.json", "--fast", "1"}},
    };
    for (const auto& [name, args] : cases) {
        auto r = runCommand(name, args);
        EXPECT_EQ(r.status, 2) << name;
        EXPECT_NE(r.err.find("nieznana opcja: --fast"), std::string::npos) << name << ": " << r.err;
    }
}

TEST(CliUsage, AGroupWordListsItsSubcommands) {
    for (const char* group : {"db", "catalog", "weather", "update"}) {
        // Each capture has to be fetched before the next round starts one, because googletest
        // allows only one open capture per stream.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // cli::run takes the whole command line with the program name first, whereas runCommand is
        // given the command name on its own.
        int status = cli::run({"veltrack-cli", group});
        std::string out = testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 0) << group;
        EXPECT_TRUE(out.starts_with(std::string("polecenia ") + group + ":\n")) << out;
        for (const auto& c : cli::commands()) {
            std::string name = c.name;
            // The space keeps out commands that merely begin with the same letters. The names come
            // from the registry, so a new subcommand is checked without a change here.
            if (name.starts_with(std::string(group) + " ")) {
                EXPECT_NE(out.find("  " + name + "  "), std::string::npos) << out;
            }
        }
    }
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // A group word alone is a question, answered on standard output with status 0. With an unknown
    // subcommand the same kind of list goes to standard error behind the complaint, and the status
    // is 2.
    int status = cli::run({"veltrack-cli", "catalog", "find"});
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 2);
    EXPECT_EQ(out, "");
    EXPECT_TRUE(err.starts_with("nieznane polecenie: catalog find\npolecenia catalog:\n  catalog read")) << err;
}

TEST(CliUsage, EveryCommandAnswersHelpWithItsUsage) {
    for (const auto& c : cli::commands()) {
        const std::string name = c.name;
        for (const char* ask : {"--help", "-h"}) {
            // The command words, then the question anywhere on the line.
            std::vector<std::string> line = {"veltrack-cli"};
            // Splits the name at its spaces, one argument per word. For "catalog read" e is 7 and
            // then 12, giving "catalog" and "read"; b becomes 13, past the end, and the loop
            // stops.
            for (std::size_t b = 0, e; b < name.size(); b = e + 1) {
                e = name.find(' ', b);
                if (e == std::string::npos) e = name.size();
                line.push_back(name.substr(b, e - b));
            }
            // The test does not create this file, and required options are left out too: the
            // request for help has to win over checks of the other arguments.
            line.push_back("plik.json");
            line.push_back(ask);
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            int status = cli::run(line);
            std::string out = testing::internal::GetCapturedStdout();
            std::string err = testing::internal::GetCapturedStderr();
            EXPECT_EQ(status, 0) << name << " " << ask << ": " << err;
            EXPECT_TRUE(err.empty()) << name << ": " << err;
            // Commands that print their own help are held only to the word "użycie"; the others
            // must match the registry text exactly.
            if (!c.ownHelp) EXPECT_EQ(out, "użycie: veltrack-cli " + name + " " + c.help + "\n") << name;
            else EXPECT_NE(out.find("użycie"), std::string::npos) << name << ": " << out;
        }
    }
}

// dir has to stay declared before file, because members are initialised in that order and file is
// built from dir. The folder, and run.json with it, is removed when the object goes.
struct SimulatedRun {
    test::TempDir dir;
    std::string file = dir.str() + "/run.json";
    SimulatedRun() {
        auto r = runCommand("simulate", {"--rate", "25", "--out", file});
        // An ASSERT cannot be used in a constructor, so after a failed simulate the test runs on
        // and fails at its own checks as well.
        EXPECT_EQ(r.status, 0) << r.err;
        sim = r;
    }
    test::CliRun sim;
};

TEST(CliOutput, SimulateTellsWhatItWroteAndTimingLabelsItsTimes) {
    SimulatedRun run;
    // With --out, standard output stays empty and the summary goes to standard error.
    EXPECT_EQ(run.sim.out, "");
    EXPECT_TRUE(run.sim.err.starts_with("Zapisano symulowany pomiar: ")) << run.sim.err;
    EXPECT_NE(run.sim.err.find(" próbek GNSS, 25 Hz → " + run.file), std::string::npos) << run.sim.err;

    auto t = runCommand("timing", {run.file});
    ASSERT_EQ(t.status, 0) << t.out;
    auto j = parseJson(t.out);
    ASSERT_TRUE(j) << t.out;
    const Json& results = (*j)["results"];
    const Json& times = (*j)["times"];
    ASSERT_EQ(results.size(), 6u);
    ASSERT_EQ(times.size(), 6u);
    const char* labels[] = {"0–100 km/h*", "60–100 km/h", "80–120 km/h", "100–200 km/h", "1/8 mili*", "1/4 mili*"};
    for (std::size_t i = 0; i < 6; ++i) {
        // times is a const reference, so looking up an absent key would not add it and is not
        // allowed; presence is asserted first.
        ASSERT_TRUE(times.contains(labels[i])) << t.out;
        const Json& labelled = times[labels[i]];
        // results uses 0 for a time that was not measured, while times shows null in its place.
        if (num(results[i]) > 0)
            EXPECT_EQ(num(labelled), num(results[i])) << labels[i];
        else
            EXPECT_TRUE(labelled.is_null()) << labels[i];
    }
    // Without this the loop above would also pass on a run where no time was measured.
    EXPECT_GT(num(times["60–100 km/h"]), 0) << t.out;
}

TEST(CliOutput, AnalyzeSaysWhenThereIsNoWeatherToCorrect) {
    SimulatedRun run;
    auto plain = runCommand("analyze", {run.file});
    auto weather = runCommand("analyze", {run.file, "--weather"});
    ASSERT_EQ(weather.status, 0) << weather.out;
    // The option must leave the analysis unchanged when the run has no weather; only the notice on
    // standard error tells the two calls apart.
    EXPECT_EQ(weather.out, plain.out);
    EXPECT_EQ(plain.err, "");
    EXPECT_EQ(weather.err, "Pomiar " + run.file + " nie ma zapisanej pogody: --weather niczego nie zmienia\n");
}

TEST(CliOutput, ParseOfAStreamWithoutFramesSaysSo) {
    test::TempDir dir;
    std::string file = dir.str() + "/text.txt";
    test::writeFile(file, "hello, not a receiver\n");
    auto r = runCommand("parse", {file});
    // A readable file without frames is not a failure: the status is 0 and the explanation goes to
    // standard error. The 22 B are the 21 characters of the text and its line break.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Plik " + file + ": 22 B, żadnej ramki UBX NAV-PVT, MON-VER, ACK ani zdania NMEA RMC\n");
    auto f = runCommand("parse", {dir.str()});
    EXPECT_EQ(f.status, 1);
    EXPECT_EQ(f.err, dir.str() + " jest folderem, a nie plikiem\n");
}

TEST(CliOutput, ReportWithoutOutWritesIntoRaportyOfTheCurrentFolder) {
    test::TempDir dir;
    auto demo = runCommand("demo", {"--out", dir.str() + "/demo"});
    ASSERT_EQ(demo.status, 0) << demo.err;
    std::string demoData = dir.str() + "/demo/velTRACK_Rava_EXE";
    auto before = std::filesystem::current_path();
    // The folder is switched for the whole process, so demoData has to be an absolute path to be
    // found from here.
    std::filesystem::current_path(dir.path());
    auto r = runCommand("report", {"--data", demoData, "--run", "2", "--formats", "pdf"});
    // Switched back before the first check, because a failing ASSERT would return from the test
    // with the process still inside a folder that dir is about to remove.
    std::filesystem::current_path(before);
    ASSERT_EQ(r.status, 0) << r.out;
    auto j = parseJson(r.out);
    // One format was asked for, so the answer is a list with one path.
    ASSERT_TRUE(j && j->size() == 1) << r.out;
    auto written = fsPath((*j)[0].get<std::string>());
    EXPECT_EQ(written.parent_path().filename(), "Raporty") << r.out;
    // Only the file name is taken from the answer and looked up under dir, so the check does not
    // depend on how the command spells the folder.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "Raporty" / written.filename())) << r.out;

    auto quality = runCommand("quality", {"--data", demoData, "--run", "42"});
    EXPECT_EQ(quality.status, 1);
    // The path is joined with operator/ to get the platform's own separator; a plain "/" in the
    // text would not match on Windows.
    EXPECT_EQ(quality.err, "Nie ma pomiaru #42 w bazie " + utf8(fsPath(demoData) / "database.json") + "\n");
}

}  // namespace
}  // namespace vt
