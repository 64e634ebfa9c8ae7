/*
 * Runs the report exporter from start to collected result, writing real files to a temporary
 * folder and using recording callbacks in place of the window. An export is started, drawn and
 * written by a background task, then collected with finishReportExport; a null record, an unpaired
 * reference or a second start is refused at once by the starting call. The shared fixture holds
 * the folders, the callbacks and the lists they fill, so a test reads the outcome from those lists
 * and from the files on disk. Tests that depend on timing replace the layout step with one that
 * waits on a gate. The SVG path, the folder helpers and the system's folder opener are called
 * directly, without a task.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <future>

#include "platform/files.h"
#include "reports/export_report.h"
#include "reports/layout_sources.h"
#include "support/testutil.h"

namespace vt {
namespace {

// Gives 81 points, 2000 to 6000 rpm in steps of 50, so index 3 is 2150 rpm. Torque starts at 250
// Nm, tops out near 263 a third of the way along and ends at 210.
Json curvePoints() {
    Json c = Json::array();
    for (int rpm = 2000; rpm <= 6000; rpm += 50) {
        double x = (rpm - 2000) / 4000.0;
        double nm = 250 + 80 * x - 120 * x * x;
        c.push_back({{"rpm", rpm}, {"nm", nm}, {"hp", nm * rpm / 7023.5}});
    }
    return c;
}

// The peaks are fixed figures, not computed from the curve. Tests that need two runs to pair
// overwrite vehicle_id with a shared nonzero value.
Json runRecord(int id, const char* label) {
    Json r = {{"id", id},
              {"vehicle_id", 0},
              {"created", "2025-03-05 14:07:09"},
              {"label", label},
              {"demo", false},
              {"profile", {{"name", "Golf 1.9 TDI"}, {"engine", "1.9 TDI"}}},
              {"result", {{"curve", curvePoints()}, {"peak_hp", 151.2}, {"hp_rpm", 4100}, {"peak_nm", 310}, {"nm_rpm", 2500}}}};
    return r;
}

class ExportTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::mutex lock;
    // Filled by the callbacks without any locking, so the tests count on those being called on the
    // test's own thread.
    std::vector<std::string> status, opened, errors;
    std::vector<bool> busy;
    ExportContext ctx;
    ReportUi ui;
    ReportInputs in;

    void SetUp() override {
        // The reports folder is named here but not created, so a successful export also shows that
        // the exporter makes it. The data folder, where the diagnostic goes, does exist.
        ctx.reportsFolder = utf8(dir.path() / "Raporty");
        ctx.dataDir = utf8(dir.path() / "data");
        std::filesystem::create_directory(dir.path() / "data");
        ctx.status = [this](const std::string& s) { status.push_back(s); };
        ctx.openFolder = [this](const std::string& f) -> Status {
            opened.push_back(f);
            return {};
        };
        ui.busy = [this](bool b) { busy.push_back(b); };
        ui.showError = [this](const Error& e) { errors.push_back(e.message); };
        in.contact = "Warsztat Kowalski, tel. 600 100 200";
        in.style.Shop[0] = "Warsztat Kowalski";
    }

    std::filesystem::path diagnostic() const { return dir.path() / "data" / kReportDiagnosticFile; }
    // Builds the name with the same reportStem the export uses, so these tests check where files
    // land, not how names are spelled. For a comparison, pass a record that already carries
    // report_reference, because the pair changes the stem. The extension includes its dot.
    std::filesystem::path target(const Json& rec, const char* ext) const {
        return fsPath(ctx.reportsFolder) / fsPath(reportStem(rec) + ext);
    }
    // Runs an export to its end and collects it the way the window's timer does.
    void runToEnd(ReportExport& ex) {
        // Without this wait the collection below could come too early and return false, as it does
        // for a task that is still drawing.
        ex.wait();
        // A failed ASSERT leaves this helper but not the test that called it, so later checks in
        // the test still run.
        ASSERT_TRUE(ex.finishReportExport(lock, ctx, ui));
        EXPECT_FALSE(ex.running());
    }
};

TEST_F(ExportTest, WritesPngAndPdfAndOpensTheFolder) {
    // A leftover from an earlier failure, planted to show that starting a new export clears it.
    test::writeFile(diagnostic(), "old failure\n");
    Json rec = runRecord(12, "BASE");
    ReportExport ex;
    ASSERT_TRUE(ex.exportPreparedReport(rec, in, ctx, ui));
    EXPECT_TRUE(ex.running());
    EXPECT_EQ(status.front(), "Generowanie raportu PDF i PNG…");
    EXPECT_FALSE(std::filesystem::exists(diagnostic()));
    runToEnd(ex);

    // The streamed text is evaluated just when the check fails, and then the list has an element,
    // so front() is valid here.
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));
    EXPECT_EQ(status.back(), "Zapisano PDF i PNG • " + ctx.reportsFolder);
    ASSERT_EQ(opened.size(), 1u);
    auto png = test::readFile(target(rec, ".png"));
    auto pdf = test::readFile(target(rec, ".pdf"));
    // Byte 0 of a PNG is the non-text byte 0x89; the letters follow at offset 1.
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_EQ(pdf.substr(0, 8), "%PDF-1.4");
    // The footer contact and the shop line reached the page.
    EXPECT_NE(pdf.find("tel. 600 100 200"), std::string::npos);
    // The closing parenthesis and Tj end a PDF text string. In the footer contact the same name is
    // followed by a comma, so this can match the shop line alone.
    EXPECT_NE(pdf.find("Warsztat Kowalski) Tj"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(diagnostic()));
    EXPECT_FALSE(ex.finishReportExport(lock, ctx, ui));  // nothing more queued
}

TEST_F(ExportTest, SecondStartWhileRunningIsRefused) {
    std::promise<void> release;
    // A shared_future can be copied, which lets the lambda hold it by value and be copied along
    // with the steps.
    std::shared_future<void> gate = release.get_future().share();
    ReportSteps steps = defaultReportSteps();
    // Taken before the step is replaced, so the wrapper can still draw the real page once the gate
    // opens.
    auto layout = steps.layout;
    steps.layout = [gate, layout](const Json& r) {
        gate.wait();
        return layout(r);
    };
    ReportExport ex(steps);
    Json rec = runRecord(12, "BASE");
    ASSERT_TRUE(ex.exportPreparedReport(rec, in, ctx, ui));
    auto second = ex.exportPreparedReport(rec, in, ctx, ui);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().message, "Eksport raportu już trwa");
    EXPECT_FALSE(ex.finishReportExport(lock, ctx, ui));  // still drawing: nothing to collect, still running
    EXPECT_TRUE(ex.running());
    // The gate stays open from here on, so the later export through the same steps passes it
    // without waiting.
    release.set_value();
    runToEnd(ex);
    // Collected: the next export may start.
    ASSERT_TRUE(ex.exportPreparedReport(rec, in, ctx, ui));
    runToEnd(ex);
    EXPECT_TRUE(errors.empty());

    auto none = ex.exportPreparedReport(Json(), in, ctx, ui);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().message, "Wybierz pomiar");
}

TEST_F(ExportTest, TaskWorksOnADeepCopy) {
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    Json seen;
    ReportSteps steps = defaultReportSteps();
    // Runs on the task's thread and writes to a local of the test; reading it is in order once
    // runToEnd has waited. The empty op list is enough because the test looks at the record, not
    // at the files.
    steps.layout = [&seen, gate](const Json& r) -> Result<reportOps> {
        gate.wait();
        seen = r;
        return reportOps{};
    };
    ReportExport ex(steps);
    Json rec = runRecord(12, "BASE");
    // Keeps the 81 curve points for the comparison below, since the curve in rec is cleared while
    // the task waits.
    const Json before = rec;
    ASSERT_TRUE(ex.exportPreparedReport(rec, in, ctx, ui));
    // The database changes the run while the task is still waiting.
    rec["profile"]["name"] = "Zmieniony";
    rec["result"]["curve"].clear();
    release.set_value();
    runToEnd(ex);

    // The contact and style checked below were added to the task's copy; the caller's record must
    // not gain them.
    EXPECT_FALSE(rec.contains("style"));
    EXPECT_FALSE(rec.contains("report_photo"));
    EXPECT_FALSE(rec.contains("report_contact"));
    EXPECT_EQ(str(seen["profile"], "name"), "Golf 1.9 TDI");
    EXPECT_EQ(seen["result"]["curve"].size(), before["result"]["curve"].size());
    EXPECT_EQ(str(seen, "report_contact"), in.contact);
    ASSERT_TRUE(seen.contains("style"));
    EXPECT_EQ(seen["style"], styleRecord(in.style));
    // Numbers come out of the copy as doubles, as a JSON round trip makes them.
    EXPECT_TRUE(seen["id"].is_number_float());
}

// JSON text has no binary type, so a plain dump and parse would lose the photo's kind and
// is_binary would fail.
TEST_F(ExportTest, DeepCopyKeepsBinaryValues) {
    Json rec = runRecord(3, "MOD");
    rec["report_photo"] = Json::binary({0xff, 0xd8, 1, 2, 3});
    Json copy = deepCopyRecord(rec);
    ASSERT_TRUE(copy["report_photo"].is_binary());
    EXPECT_EQ(copy["report_photo"].get_binary(), rec["report_photo"].get_binary());
    EXPECT_EQ(num(copy["result"], "peak_hp"), 151.2);
    EXPECT_DOUBLE_EQ(num(copy["result"]["curve"][3], "rpm"), 2150);
}

// The start succeeds in both cases; the failure appears when the export is collected, once as a
// shown error and once as the first line of the diagnostic file.
TEST_F(ExportTest, FailuresAndAbortsLeaveADiagnostic) {
    struct Case {
        const char* name;
        std::function<Result<reportOps>(const Json&)> layout;
        std::string message;
        std::string diagnosticStart;
    } cases[] = {
        {"curve", {}, "Pomiar: Brak wykresu", "Pomiar: Brak wykresu\n"},
        {"abort",
         [](const Json&) -> Result<reportOps> { throw std::runtime_error("zabrakło pamięci"); },
         "Błąd eksportu raportu: zabrakło pamięci", "Błąd eksportu raportu: zabrakło pamięci\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        ReportSteps steps = defaultReportSteps();
        // An empty function tests false, so the curve case keeps the real layout, which rejects a
        // one-point curve. The other case throws before looking at the curve.
        if (c.layout) steps.layout = c.layout;
        ReportExport ex(steps);
        Json rec = runRecord(12, "BASE");
        rec["result"]["curve"] = Json::array({{{"rpm", 3000}, {"hp", 100}, {"nm", 200}}});
        ASSERT_TRUE(ex.exportPreparedReport(rec, in, ctx, ui));
        runToEnd(ex);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], c.message);
        std::string diag = test::readFile(diagnostic());
        // Compares the beginning alone, so the file may hold more after its first line.
        EXPECT_EQ(diag.substr(0, c.diagnosticStart.size()), c.diagnosticStart);
        EXPECT_FALSE(std::filesystem::exists(target(rec, ".png")));
        EXPECT_FALSE(std::filesystem::exists(target(rec, ".pdf")));
    }
}

TEST_F(ExportTest, PngFailureLeavesNoPdfAndPdfFailureKeepsThePng) {
    Json rec = runRecord(12, "BASE");
    // The parent has to exist first, because create_directory makes a single level.
    std::filesystem::create_directories(fsPath(ctx.reportsFolder));
    // Something that is not a file where the PNG must go.
    std::filesystem::create_directory(target(rec, ".png"));
    {
        ReportExport ex;
        ASSERT_TRUE(ex.exportPreparedReport(rec, in, ctx, ui));
        runToEnd(ex);
    }
    ASSERT_EQ(errors.size(), 1u);
    // The PNG is written first, and its failure ends the export before the PDF.
    EXPECT_FALSE(std::filesystem::exists(target(rec, ".pdf")));
    EXPECT_TRUE(std::filesystem::exists(diagnostic()));
    EXPECT_TRUE(opened.empty());

    // Removes the empty directory that blocked the PNG, so this time the export gets as far as the
    // PDF.
    std::filesystem::remove(target(rec, ".png"));
    std::filesystem::create_directory(target(rec, ".pdf"));
    errors.clear();
    {
        ReportExport ex;
        ASSERT_TRUE(ex.exportPreparedReport(rec, in, ctx, ui));
        runToEnd(ex);
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(std::filesystem::is_regular_file(target(rec, ".png")));
}

TEST_F(ExportTest, RefreshRunsUnderTheLockAndNothingElseDoes) {
    // The -1 tells a callback that never ran from one that found the lock free (0) or held (1).
    std::atomic<int> heldDuringRefresh{-1}, heldDuringOpen{-1};
    auto probe = [this] {
        // Asked from another thread: a try_lock on the owning thread itself
        // would be undefined.
        return std::async(std::launch::async, [this] {
                   if (lock.try_lock()) {
                       lock.unlock();
                       return 0;
                   }
                   return 1;
               }).get();
    };
    ui.refreshLocked = [&] { heldDuringRefresh = probe(); };
    ctx.openFolder = [&](const std::string&) -> Status {
        heldDuringOpen = probe();
        return {};
    };
    ReportExport ex;
    // The temporary record is gone after this statement, which is fine because the task works on
    // its own copy.
    ASSERT_TRUE(ex.exportPreparedReport(runRecord(12, "BASE"), in, ctx, ui));
    runToEnd(ex);
    EXPECT_EQ(heldDuringRefresh, 1);
    EXPECT_EQ(heldDuringOpen, 0);
}

TEST_F(ExportTest, UncheckedOpenOptionNamesTheFolderInTheStatus) {
    ctx.openAfterExport = false;
    ReportExport ex;
    ASSERT_TRUE(ex.exportPreparedReport(runRecord(12, "BASE"), in, ctx, ui));
    runToEnd(ex);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(status.back(), "Zapisano PDF i PNG • " + ctx.reportsFolder);

    // A folder the shell cannot open is said so, not reported as opened.
    ctx.openAfterExport = true;
    // The opener's own error text does not appear in the status; the user sees the folder path
    // instead.
    ctx.openFolder = [](const std::string&) -> Status { return fail("ShellExecute: 2"); };
    afterExport(ctx.reportsFolder, "Raporty", ctx);
    EXPECT_EQ(status.back(), "Raporty — nie można otworzyć folderu: " + ctx.reportsFolder);
}

TEST(ReportsFolder, BesideTheProgramFile) {
    EXPECT_EQ(fsPath(reportsPath(utf8(fsPath("/opt/veltrack/velTRACK.exe")))), fsPath("/opt/veltrack/Raporty"));
    test::TempDir dir;
    ExportContext ctx;
    // Neither level exists yet, so ensureReports has to create the parent as well.
    ctx.reportsFolder = utf8(dir.path() / "a" / "Raporty");
    auto f = ensureReports(ctx);
    ASSERT_TRUE(f);
    EXPECT_TRUE(std::filesystem::is_directory(fsPath(*f)));
    // A file where the folder should be.
    test::writeFile(dir.path() / "plik", "x");
    ctx.reportsFolder = utf8(dir.path() / "plik" / "Raporty");
    auto bad = ensureReports(ctx);
    ASSERT_FALSE(bad);
    // Finding the text at position 0 is a starts-with test; the system's reason after the colon
    // differs between platforms and is left out.
    EXPECT_EQ(bad.error().message.rfind("Nie można utworzyć folderu Raporty obok EXE (" + ctx.reportsFolder + "): ", 0),
              0u);
}

}  // namespace
}  // namespace vt

namespace vt {
namespace {

TEST_F(ExportTest, SvgOfOneRunOrOfItsComparison) {
    Json base = runRecord(9, "BASE"), mod = runRecord(12, "MOD");
    base["vehicle_id"] = 4;
    mod["vehicle_id"] = 4;
    auto none = exportSVG(Json(), Json(), Json(), in, ctx);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().message, "Wybierz pomiar");

    // Alone: the run's own report.
    ASSERT_TRUE(exportSVG(base, Json(), Json(), in, ctx));
    std::string alone = test::readFile(fsPath(ctx.reportsFolder) / fsPath(reportStem(base) + ".svg"));
    EXPECT_EQ(alone.rfind("<svg", 0), 0u);
    EXPECT_NE(alone.find("tel. 600 100 200"), std::string::npos);
    EXPECT_EQ(status.back(), "Zapisano SVG • " + ctx.reportsFolder);

    // The measurement page shows MOD against this SERIA: the comparison.
    ASSERT_TRUE(exportSVG(base, mod, base, in, ctx));
    // Although the SERIA run was the one asked for, the comparison is filed under MOD with SERIA
    // as its reference, so the expected name is built that way round.
    Json pair = mod;
    pair["report_reference"] = base;
    auto file = fsPath(ctx.reportsFolder) / fsPath(reportStem(pair) + ".svg");
    ASSERT_TRUE(std::filesystem::is_regular_file(file)) << reportStem(pair);
    EXPECT_NE(test::readFile(file).find("SERIA / MOD"), std::string::npos);
    EXPECT_FALSE(base.contains("style"));
}

TEST_F(ExportTest, CurrentRunExportsAloneOrWithAPairingReference) {
    Json base = runRecord(9, "BASE"), mod = runRecord(12, "MOD"), other = runRecord(5, "BASE");
    base["vehicle_id"] = 4;
    mod["vehicle_id"] = 4;
    other["vehicle_id"] = 8;
    ReportExport ex;
    auto none = ex.exportReport(Json(), Json(), in, ctx, ui);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().message, "Wybierz pomiar");
    // A reference of another car does not pair: refused before any thread starts.
    auto bad = ex.exportReport(mod, other, in, ctx, ui);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message, "Wybierz SERIĘ i MOD tego samego pojazdu lub model i pomiar");
    // A refused start must leave the exporter idle, or the valid export that follows would be
    // turned away.
    EXPECT_FALSE(ex.running());

    ASSERT_TRUE(ex.exportReport(mod, base, in, ctx, ui));
    runToEnd(ex);
    Json pair = mod;
    pair["report_reference"] = base;
    EXPECT_TRUE(std::filesystem::is_regular_file(target(pair, ".png"))) << reportStem(pair);
    EXPECT_TRUE(std::filesystem::is_regular_file(target(pair, ".pdf")));
    EXPECT_TRUE(errors.empty());
}

TEST_F(ExportTest, FolderIsOpenedThroughTheSystemWithoutAShell) {
    // A name a shell would act on; the opener must receive it as one
    // argument, unchanged.
    auto folder = dir.path() / "Raporty $(touch pwned); echo x";
    std::filesystem::create_directories(folder);
    // With no callback set, openReportFolder goes to the system's opener instead of the fixture's
    // recorder.
    ctx.openFolder = nullptr;
#ifdef _WIN32
    // Under Wine a missing folder is a refusal by ShellExecuteW (no window
    // opens); it must be reported as such, not as success.
    std::string missing = utf8(dir.path() / "brak");
    openReportFolder(missing, "Raporty", ctx);
    EXPECT_EQ(status.back(), "Raporty — nie można otworzyć folderu: " + missing);
#else
    auto bin = dir.path() / "bin";
    std::filesystem::create_directory(bin);
    auto log = dir.path() / "argv.txt";
    test::writeFile(bin / "xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + log.string() +
                                          "'\nexit 0\n");
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    // Copied into a string before setenv, which may invalidate the pointer getenv returned.
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", bin.c_str(), 1);
    openReportFolder(utf8(folder), "Raporty", ctx);
    // No opener can be found now, so the second call has to report failure and leaves the log as
    // the first call wrote it.
    setenv("PATH", "/nonexistent", 1);
    openReportFolder(utf8(folder), "Raporty", ctx);
    // Restored before the checks, so a failed ASSERT cannot leave later tests with a broken PATH.
    setenv("PATH", oldPath.c_str(), 1);
    EXPECT_EQ(test::readFile(log), utf8(folder) + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "pwned"));
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    // Guards the size() - 2 index below, which would wrap around on a shorter list.
    ASSERT_GE(status.size(), 2u);
    EXPECT_EQ(status[status.size() - 2], "Raporty • " + utf8(folder));
    EXPECT_EQ(status.back(), "Raporty — nie można otworzyć folderu: " + utf8(folder));
#endif
}

}  // namespace
}  // namespace vt
