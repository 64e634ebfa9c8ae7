/*
 * Puts a plain file where the reports folder should be and runs the PDF and PNG, SVG, CSV,
 * performance CSV and recovery exports against it. Each must return the same folder error, and
 * afterwards the directory is compared with its starting contents. Errors travel in the returned
 * Status, so the status and busy callbacks only record calls and must stay unused.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

#include "capture/gps.h"
#include "platform/files.h"
#include "reports/csv_export.h"
#include "reports/export_report.h"
#include "support/testutil.h"
#include "view/performance_page.h"

namespace vt::view {
namespace {

namespace fs = std::filesystem;

// Every export of the everyday pages against a "Raporty" that cannot be
// made: the folder's message, nothing written anywhere, no busy state left.
TEST(ReportsFolderFault, EveryExportRefusesAndWritesNothing) {
    vt::test::TempDir dir;
    fs::path blocked = dir.path() / "Raporty";
    // A file of the same name makes creating the directory fail on any platform, without touching
    // access rights.
    vt::test::writeFile(blocked, "a file where the folder must go");
    fs::create_directory(dir.path() / "data");
    ExportContext ctx;
    ctx.reportsFolder = utf8(blocked);
    ctx.dataDir = utf8(dir.path() / "data");
    std::vector<std::string> status;
    ctx.status = [&](const std::string& s) { status.push_back(s); };
    const std::string prefix = "Nie można utworzyć folderu Raporty obok EXE (" + ctx.reportsFolder + "): ";
    // The ASSERT leaves only this lambda, so one export that wrongly succeeds does not stop the
    // checks of the others.
    auto expectRefused = [&](const Status& s, const char* what) {
        ASSERT_FALSE(s) << what;
        // Only the start is compared, since the rest of the message is the system's own reason.
        EXPECT_EQ(s.error().message.rfind(prefix, 0), 0u) << what << ": " << s.error().message;
    };

    Json curve = Json::array();
    // Power runs from 2000 / 40 = 50 to 6000 / 40 = 150, which matches peak_hp.
    for (int rpm = 2000; rpm <= 6000; rpm += 100) curve.push_back({{"rpm", rpm}, {"hp", rpm / 40.0}, {"nm", 200}});
    Json rec = {{"id", 3}, {"label", "BASE"}, {"created", "2025-03-05 14:07:09"}, {"profile", {{"name", "Golf"}}},
                {"result", {{"curve", curve}, {"peak_hp", 150}, {"peak_nm", 200}}}};

    ReportExport ex;
    std::vector<bool> busy;
    ReportUi ui;
    ui.busy = [&](bool b) { busy.push_back(b); };
    expectRefused(ex.exportPreparedReport(rec, ReportInputs{}, ctx, ui), "PDF + PNG");
    EXPECT_FALSE(ex.running());
    EXPECT_TRUE(busy.empty());  // the buttons never left their captions

    expectRefused(exportSVG(rec, Json(), Json(), ReportInputs{}, ctx), "SVG");
    vt::Run run = runFromJson(rec);
    expectRefused(exportCSV(&run, ctx), "CSV");

    ManualClock clock;
    gps g{CaptureHooks{}, clock.fn()};
    g.performance.results[1] = 4.2;
    PerformanceEnv env;
    env.g = &g;
    env.exports = ctx;
    env.dataDir = ctx.dataDir;
    expectRefused(performanceCommand(Ctl::PerfCsv, env, clock.now()), "Osiagi CSV");
    // The recovery command needs a stored capture to copy, so that the folder is what stops it.
    vt::test::writeFile(dir.path() / "data" / "ostatni-niepelny-pomiar.json", R"({"incomplete":true})");
    expectRefused(performanceCommand(Ctl::RecoverGps, env, clock.now()), "recovery copy");

    EXPECT_TRUE(fs::is_regular_file(blocked));
    EXPECT_EQ(vt::test::readFile(blocked), "a file where the folder must go");
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir.path())) left.push_back(e.path().filename().string());
    // Directory order is unspecified; sorted by bytes, the capital R comes before the small d.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Raporty", "data"}));
    EXPECT_TRUE(status.empty()) << status.front();
}

}  // namespace
}  // namespace vt::view
