/*
 * Runs the report command on a small hand-made database in a temporary folder and checks its exit
 * status, its JSON output and the files it leaves. The fixture writes database.json before a test
 * starts, with a MOD and a BASE run of vehicle 4 and one BASE run of vehicle 7. report() reduces a
 * call to a status and parsed JSON. Success gives an array of file paths and failure an object
 * with an error text, so the tests check the JSON type before they read further.
 */
#include <gtest/gtest.h>

#include "tools/cli_runner.h"

#include <filesystem>
#include <string>

#include "cli/registry.h"
#include "model/json_io.h"
#include "platform/files.h"
#include "platform/raster.h"
#include "support/testutil.h"

namespace {

// The rasteriser's font caches outlive every test by design; released once
// at the end so the sanitizer build reports only leaks of our own.
class RasterCaches : public ::testing::Environment {
public:
    void TearDown() override { vt::releaseRasterCaches(); }
};
// Initialising this constant registers the environment before the tests run. googletest takes
// ownership of the pointer, so nothing here deletes it.
const auto* const kRasterCaches = ::testing::AddGlobalTestEnvironment(new RasterCaches);

using vt::Json;

// Gives 41 points. x runs from 0 to 1, so torque is a parabola: at gain 1 it starts at 250 Nm,
// tops out near 263 Nm around 3300 rpm and falls to 210 Nm at 6000 rpm, where hp is 210 × 6000 /
// 7023.5 ≈ 179.4.
Json curve(double gain) {
    Json c = Json::array();
    for (int rpm = 2000; rpm <= 6000; rpm += 100) {
        double x = (rpm - 2000) / 4000.0;
        double nm = gain * (250 + 80 * x - 120 * x * x);
        c.push_back({{"rpm", rpm}, {"nm", nm}, {"hp", nm * rpm / 7023.5}});
    }
    return c;
}

// The peaks are constants scaled by gain, not read from curve(), so a file name can be predicted:
// 151.2 × 1.15 = 173.88, which appears as 174KM.
Json run(int id, int vehicle, const char* label, double gain) {
    return {{"id", id},
            {"vehicle_id", vehicle},
            {"created", "2025-03-05 14:07:09"},
            {"label", label},
            {"demo", false},
            {"profile", {{"name", "Golf 1.9 TDI"}}},
            {"result", {{"curve", curve(gain)}, {"peak_hp", 151.2 * gain}, {"peak_nm", 310 * gain}}},
            {"raw", Json::array({{{"t", 0.04}, {"v", 12.5}, {"valid", true}}, {{"t", 0.08}, {"v", 12.75}}})}};
}

struct Cli {
    int status = -1;
    Json out;
};

Cli report(const vt::cli::Args& args) {
    auto run = vt::test::runCommand("report", args);
    Cli r{run.status, Json()};
    // Output that does not parse leaves out as JSON null, so the array, object or size check in
    // the calling test fails rather than this helper.
    if (auto parsed = vt::parseJson(run.out)) r.out = *parsed;
    return r;
}

class ReportCliTest : public ::testing::Test {
protected:
    vt::test::TempDir dir;
    std::string data, out;
    void SetUp() override {
        data = vt::utf8(dir.path() / "data");
        out = vt::utf8(dir.path() / "Raporty");
        std::filesystem::create_directory(dir.path() / "data");
        // Runs 12 and 9 share vehicle 4 and can form a pair; run 5 belongs to vehicle 7 and is
        // there to be refused as a partner. The Raporty folder is not created here.
        Json db = {{"vehicles", Json::array()},
                   {"runs", Json::array({run(12, 4, "MOD", 1.15), run(9, 4, "BASE", 1.0), run(5, 7, "BASE", 0.9)})},
                   {"next", 13}};
        vt::test::writeFile(dir.path() / "data" / "database.json", *vt::toJson(db));
    }
};

TEST_F(ReportCliTest, WritesTheChosenFilesOfAPair) {
    // --run is the BASE run and --ref the MOD run, yet the names below lead with #12: being passed
    // as --run does not make a run the main one of a pair.
    auto r = report({"--data", data, "--run", "9", "--ref", "12", "--out", out, "--formats", "png,pdf,svg,csv",
                     "--contact", "  Warsztat   Kowalski  "});
    ASSERT_EQ(r.status, 0) << r.out.dump();
    ASSERT_TRUE(r.out.is_array());
    // Four formats give five files because csv writes two, the curve and the raw samples.
    ASSERT_EQ(r.out.size(), 5u);
    // The pair is named after the MOD run with the SERIA as its reference.
    std::vector<std::string> names;
    for (const auto& p : r.out) {
        auto path = vt::fsPath(p.get<std::string>());
        EXPECT_TRUE(std::filesystem::is_regular_file(path)) << p;
        EXPECT_EQ(path.parent_path(), vt::fsPath(out));
        names.push_back(vt::utf8(path.filename()));
    }
    ASSERT_EQ(names.size(), 5u);
    // Cuts the name at the date, which comes from the run's created field. If the date were
    // missing, find would return npos and the whole name would be compared and fail.
    EXPECT_EQ(names[0].substr(0, names[0].find(" 05.03.25")), "Golf 1.9 TDI 174KM MOD");
    EXPECT_NE(names[0].find("#12 porownanie #9.png"), std::string::npos) << names[0];
    EXPECT_NE(names[1].find("#12 porownanie #9.pdf"), std::string::npos);
    EXPECT_NE(names[2].find("#12 porownanie #9.svg"), std::string::npos);
    // The CSV files are of the main run alone.
    EXPECT_NE(names[3].find("#12_curve.csv"), std::string::npos) << names[3];
    EXPECT_NE(names[4].find("#12_raw.csv"), std::string::npos);
    std::string svg = vt::test::readFile(vt::fsPath(r.out[2].get<std::string>()));
    EXPECT_NE(svg.find("SERIA / MOD"), std::string::npos);
    // The closing < shows that the text ends right there, so trailing blanks are gone as well as
    // the repeated inner ones.
    EXPECT_NE(svg.find("Warsztat Kowalski<"), std::string::npos);
}

TEST_F(ReportCliTest, DefaultsToPdfAndPng) {
    auto r = report({"--data", data, "--run", "5", "--out", out});
    ASSERT_EQ(r.status, 0) << r.out.dump();
    ASSERT_EQ(r.out.size(), 2u);
    // The order is checked too: PNG comes first, then PDF.
    EXPECT_EQ(vt::fsPath(r.out[0].get<std::string>()).extension(), ".png");
    EXPECT_EQ(vt::fsPath(r.out[1].get<std::string>()).extension(), ".pdf");
}

TEST_F(ReportCliTest, ErrorsAreJsonWithStatusOne) {
    struct Case {
        vt::cli::Args args;
        std::string error;  // the start of the message
    } cases[] = {
        {{"--data", data, "--run", "77", "--out", out}, "Nie ma pomiaru #77 w bazie "},
        {{"--data", data, "--run", "5", "--ref", "78", "--out", out}, "Nie ma pomiaru #78 w bazie "},
        {{"--data", data + "-brak", "--run", "5", "--out", out}, "Nie ma folderu " + data + "-brak"},
        {{"--data", data, "--run", "9", "--ref", "5", "--out", out},
         "Wybierz SERIĘ i MOD tego samego pojazdu lub model i pomiar"},
        {{"--data", data, "--run", "9", "--formats", "gif", "--out", out}, "nieznany format: gif"},
        {{"--data", data, "--out", out}, "brak --run ID"},
        {{"--data", data, "--run", "abc"}, "nieprawidłowy numer pomiaru: abc"},
        {{"--data", data, "--run", "9", "--style", vt::utf8(dir.path() / "brak.json"), "--out", out},
         "Nie ma pliku " + vt::utf8(dir.path() / "brak.json")},
    };
    for (const auto& c : cases) {
        auto r = report(c.args);
        EXPECT_EQ(r.status, 1) << c.error;
        ASSERT_TRUE(r.out.is_object()) << c.error;
        std::string msg = vt::str(r.out, "error");
        EXPECT_FALSE(msg.empty());
        // Compares only as many characters as the case lists, since some messages go on after
        // that, for example with a location.
        EXPECT_EQ(msg.substr(0, c.error.size()), c.error);
    }
    // A refused call may leave the output folder behind, but nothing in it.
    EXPECT_FALSE(std::filesystem::exists(vt::fsPath(out)) && !std::filesystem::is_empty(vt::fsPath(out)));
}

}  // namespace
