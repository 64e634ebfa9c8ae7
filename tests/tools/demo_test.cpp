/*
 * Runs the demo command into a temporary folder and checks what it leaves behind against three
 * references: the stored database, the simulator's exact engine figures and the text the command
 * printed. The helpers each take a stored run or a report stem and compare one kind of output with
 * it, so the database has to be loaded before they can be used. The main test then repeats the
 * demo in the same folder to see that runs are added to the existing vehicle. A second test covers
 * a database that cannot be read and an option without its value.
 */
#include <gtest/gtest.h>

#include "tools/cli_runner.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/data_folder.h"
#include "cli/registry.h"
#include "model/json.h"
#include "platform/files.h"
#include "platform/raster.h"
#include "reports/layout_sources.h"
#include "store/database.h"
#include "store/kinds.h"
#include "support/testutil.h"
#include "vehsim/vehicle_sim.h"

namespace {

namespace fs = std::filesystem;
using vt::Json;

// An environment is torn down once, after the last test of the program, so the caches stay filled
// between tests and are released before exit.
class RasterCaches : public ::testing::Environment {
public:
    void TearDown() override { vt::releaseRasterCaches(); }
};
// Initialising this constant registers the environment before main runs the tests. GoogleTest owns
// the object from then on, so it must not be deleted here.
const auto* const kRasterCaches = ::testing::AddGlobalTestEnvironment(new RasterCaches);

vt::test::CliRun demo(const vt::cli::Args& args) { return vt::test::runCommand("demo", args); }

// Blank lines are kept as empty strings, because expectPrintedFigures uses them as the end of a
// block. A newline at the very end adds no extra entry.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// Loads the database from the data folder that dataFolderPath derives from the output folder. A
// failure is recorded but does not stop the test: the caller gets an empty store, and its own
// assertion on the number of runs ends it.
vt::DbStore loadDemoDatabase(const fs::path& folder) {
    vt::DbStore st;
    auto path = vt::dataFolderPath(vt::utf8(folder), "");
    auto r = vt::loadDatabase(st, vt::utf8(vt::fsPath(path) / vt::kDatabaseFile));
    // There are two ways to fail: r holds an error when loading failed, and a false value when
    // there was no file to load.
    EXPECT_TRUE(r && *r) << (r ? "no database file" : r.error().message);
    return st;
}

// The figures printed under "Pomiar #<id> • ..." must be the stored result's,
// at the precision they are printed with.
void expectPrintedFigures(const std::vector<std::string>& out, const vt::Run& run) {
    // The separator after the number belongs to the search text, so that run 1 is not found in the
    // line of run 12.
    std::string head = "Pomiar #" + std::to_string(static_cast<long long>(run.id())) + " • ";
    std::size_t at = 0;
    while (at < out.size() && out[at].rfind(head, 0) != 0) ++at;
    // An ASSERT in a helper leaves only the helper; the calling test goes on.
    ASSERT_LT(at, out.size()) << head;
    const Json& res = run.result();
    double hp = 0, hpRpm = 0, nm = 0, nmRpm = 0, wheel = 0, cov = 0, coast = 0;
    std::size_t n = 0;
    // The figures of a run end at the first blank line, which keeps those of the next run out.
    for (std::size_t i = at + 1; i < out.size() && !out[i].empty(); ++i) {
        const char* l = out[i].c_str();
        // sscanf returns how many numbers it read, so a line that fits adds 1 to n and another
        // line adds 0.
        n += std::sscanf(l, "  Moc maksymalna: %lf KM przy %lf RPM", &hp, &hpRpm) == 2;
        n += std::sscanf(l, "  Moment maksymalny: %lf Nm przy %lf RPM", &nm, &nmRpm) == 2;
        n += std::sscanf(l, "  Moc na kołach: %lf KM", &wheel) == 1;
        n += std::sscanf(l, "  Pokrycie RPM: %lf%%", &cov) == 1;
        n += std::sscanf(l, "  Opory z wybiegu: %lf%%", &coast) == 1;
    }
    // Exactly five matches are required, so neither a missing line nor a repeated one gets
    // through.
    ASSERT_EQ(n, 5u) << "a figure line is missing for " << head;
    // The tolerances are half of the last printed digit: 0.05 for one decimal, 0.5 for whole
    // revolutions.
    EXPECT_NEAR(hp, vt::num(res, "peak_hp"), 0.05);
    EXPECT_NEAR(hpRpm, vt::num(res, "hp_rpm"), 0.5);
    EXPECT_NEAR(nm, vt::num(res, "peak_nm"), 0.05);
    EXPECT_NEAR(nmRpm, vt::num(res, "nm_rpm"), 0.5);
    EXPECT_NEAR(wheel, vt::num(res, "wheel_hp"), 0.05);
    EXPECT_NEAR(cov, vt::num(res, "coverage"), 0.05);
    EXPECT_NEAR(coast, vt::num(res, "coast_coverage"), 0.05);
    for (const Json& w : vt::get(res, "warnings"))
        EXPECT_NE(std::find(out.begin(), out.end(), "    - " + w.get<std::string>()), out.end()) << w;
}

void expectReportFiles(const fs::path& reports, const std::string& stem) {
    std::string pdf = vt::test::readFile(reports / vt::fsPath(stem + ".pdf"));
    EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u) << stem;
    while (!pdf.empty() && (pdf.back() == '\n' || pdf.back() == '\r')) pdf.pop_back();
    // The length is tested first, since size() - 5 would wrap round on a shorter text and compare
    // would throw.
    EXPECT_TRUE(pdf.size() > 5 && pdf.compare(pdf.size() - 5, 5, "%%EOF") == 0) << stem;

    std::string png = vt::test::readFile(reports / vt::fsPath(stem + ".png"));
    // The size fields end at byte 24: 8 of signature, 4 of chunk length, 4 of chunk type, then
    // width at 16 and height at 20.
    ASSERT_GE(png.size(), 24u) << stem;
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // PNG numbers are big-endian. Each char passes through uint8_t first, because a signed one
    // from 0x80 up would smear ones over the higher bytes. The bytes 00 00 06 94 give 6 * 256 +
    // 148 = 1684.
    auto be32 = [&](std::size_t i) {
        return (std::uint32_t(std::uint8_t(png[i])) << 24) | (std::uint32_t(std::uint8_t(png[i + 1])) << 16) |
               (std::uint32_t(std::uint8_t(png[i + 2])) << 8) | std::uint32_t(std::uint8_t(png[i + 3]));
    };
    EXPECT_EQ(be32(16), 1684u) << stem;
    EXPECT_EQ(be32(20), 1190u) << stem;

    std::string svg = vt::test::readFile(reports / vt::fsPath(stem + ".svg"));
    EXPECT_NE(svg.find("<svg"), std::string::npos) << stem;
}

void expectCsvFiles(const fs::path& reports, const vt::Run& run) {
    std::string stem = vt::reportStem(run.fields);
    // The set gathers the keys of every curve point in sorted order, so a key that only some
    // points have still expects its column.
    std::set<std::string> keys;
    for (const Json& p : vt::get(run.result(), "curve"))
        for (auto it = p.begin(); it != p.end(); ++it) keys.insert(it.key());
    ASSERT_FALSE(keys.empty());
    // The demonstration has the model's weather: every row says so, and
    // there are no figures in standard air (nothing to correct with).
    ASSERT_EQ(vt::str(run.profile(), "weather_source"), "Model offline");
    // This column is not a key of the points, yet it takes its sorted place among them.
    keys.insert("weather");
    std::string header;
    for (const auto& k : keys) header += (header.empty() ? "" : ",") + k;
    auto curve = lines(vt::test::readFile(reports / vt::fsPath(stem + "_curve.csv")));
    ASSERT_FALSE(curve.empty()) << stem;
    EXPECT_EQ(curve[0], header);
    // One header line and one row for each curve point.
    EXPECT_EQ(curve.size(), 1 + vt::get(run.result(), "curve").size());
    ASSERT_GT(curve.size(), 1u);
    EXPECT_NE(curve[1].find("Warunki domyślne (15 °C, 1013 hPa)"), std::string::npos) << curve[1];
    auto raw = lines(vt::test::readFile(reports / vt::fsPath(stem + "_raw.csv")));
    EXPECT_EQ(raw.size(), 1 + run.raw.size()) << stem;
}

TEST(Demo, MeasuresStockThenModifiedRunAndWritesTheirReports) {
    vt::test::TempDir tmp;
    auto r = demo({"--out", tmp.str()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");

    vt::DbStore st = loadDemoDatabase(tmp.path());
    ASSERT_EQ(st.db.runs.size(), 2u);
    ASSERT_EQ(st.db.vehicles.size(), 1u);
    // Runs are stored newest first, so the modified run, measured second, is at index 0.
    const vt::Run& mod = st.db.runs[0];
    const vt::Run& base = st.db.runs[1];
    EXPECT_EQ(base.label(), "BASE");
    EXPECT_EQ(mod.label(), "MOD");
    for (const vt::Run* run : {&base, &mod}) {
        EXPECT_FALSE(run->demo());
        EXPECT_EQ(vt::num(run->fields, "vehicle_id"), vt::num(st.db.vehicles[0], "id"));
        // The run came through the capture's own automatic end and coast-down.
        EXPECT_EQ(vt::str(run->profile(), "end_detection"), "sustained_deceleration");
        EXPECT_GT(vt::num(run->result(), "coast_samples"), 300);
        EXPECT_EQ(vt::str(run->result(), "source"), "UBX");
    }
    ASSERT_TRUE(vt::comparisonPair(&base, &mod));
    // The simulator knows the engine exactly: stock, then 8 % more torque
    // everywhere. A run armed with parameters other than the simulated car's
    // (or two runs swapped) lands well outside this.
    for (const auto& [run, scale] : {std::pair{&base, 1.0}, std::pair{&mod, 1.08}}) {
        // The reference car differs from the default only in its torque scale, so the truth for
        // MOD is 1.08 times that for BASE.
        vt::sim::Car car;
        car.torqueScale = scale;
        vt::sim::VehicleSim truth(car);
        const Json& curve = vt::get(run->result(), "curve");
        // Without a minimum number of points the loop below could pass on an empty curve.
        ASSERT_GT(curve.size(), 40u);
        for (const Json& p : curve) {
            double rpm = vt::num(p, "rpm");
            // The ratio must be within 1 % of one. Swapped runs would give about 1.08 or 0.93.
            EXPECT_NEAR(vt::num(p, "nm") / truth.trueTorqueNm(rpm), 1, 0.01) << run->label() << " " << rpm;
            EXPECT_NEAR(vt::num(p, "hp") / truth.truePowerKM(rpm), 1, 0.01) << run->label() << " " << rpm;
        }
    }

    auto out = lines(r.out);
    expectPrintedFigures(out, base);
    expectPrintedFigures(out, mod);

    fs::path reports = tmp.path() / "Raporty";
    std::string baseStem = vt::reportStem(base.fields);
    // The pair's report is named after the modified run with the base run merged in as its
    // reference.
    std::string pairStem = vt::reportStem(vt::reportWithReference(mod.fields, base.fields));
    EXPECT_NE(pairStem.find(" MOD "), std::string::npos) << pairStem;
    EXPECT_NE(pairStem.find("porownanie #" + std::to_string(static_cast<long long>(base.id()))), std::string::npos)
        << pairStem;
    expectReportFiles(reports, baseStem);
    expectReportFiles(reports, pairStem);
    expectCsvFiles(reports, base);
    expectCsvFiles(reports, mod);

    // Every path the demo names is a file it wrote in the reports folder.
    std::size_t named = 0;
    for (const auto& l : out) {
        auto colon = l.find(": ");
        if (l.rfind("  Raport ", 0) != 0 && l.rfind("  CSV ", 0) != 0) continue;
        fs::path p = vt::fsPath(l.substr(colon + 2));
        EXPECT_TRUE(fs::is_regular_file(p)) << l;
        EXPECT_EQ(p.parent_path(), reports) << l;
        ++named;
    }
    // Two reports in three formats make 6, and two CSV files for each of two runs make 4.
    EXPECT_EQ(named, 10u);

    // Again into the same folder: another pair on the same card.
    auto again = demo({"--out", tmp.str()});
    ASSERT_EQ(again.status, 0) << again.err;
    vt::DbStore st2 = loadDemoDatabase(tmp.path());
    ASSERT_EQ(st2.db.runs.size(), 4u);
    EXPECT_EQ(st2.db.vehicles.size(), 1u);
    EXPECT_EQ(st2.db.runs[0].label(), "MOD");
    EXPECT_EQ(st2.db.runs[1].label(), "BASE");
    // The new base run has a higher id than the older modified run, so numbering went on instead
    // of starting again.
    EXPECT_GT(st2.db.runs[1].id(), mod.id());
}

TEST(Demo, FailsInPolishWithoutTouchingAnUnreadableDatabase) {
    vt::test::TempDir tmp;
    fs::path data = vt::fsPath(vt::dataFolderPath(tmp.str(), ""));
    fs::create_directories(data);
    const std::string broken = "{\"vehicles\":[],\"runs\":[{\"id\":";
    vt::test::writeFile(data / vt::kDatabaseFile, broken);

    auto r = demo({"--out", tmp.str()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Nie można wczytać bazy"), std::string::npos) << r.err;
    // The damaged file must survive byte for byte, since the user may still want to rescue it.
    EXPECT_EQ(vt::test::readFile(data / vt::kDatabaseFile), broken);
    EXPECT_FALSE(fs::exists(tmp.path() / "Raporty"));

    // An option without its value ends with status 1 here, and the message names the option.
    auto bad = demo({"--out"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("--out"), std::string::npos);
}

}  // namespace
