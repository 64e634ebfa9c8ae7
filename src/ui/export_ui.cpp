// The window's side of the report exports: the one export of the program and
// its buttons' captions, its collection on timer 1, and the archive page's
// export rows (84 CSV, 85 folder, 87 SVG, 88 PDF + PNG).
#include <windows.h>
#include <shellapi.h>

#include <mutex>

#include "capture/global_lock.h"
#include "reports/csv_export.h"
#include "app/settings.h"
#include "view/archive_selection.h"
#include "ui/everyday.h"
#include "ui/page_hooks.h"
#include "ui/program.h"
#include "ui/registry.h"
#include "ui/window_state.h"
#include "view/export_page_state.h"
#include "view/workspace_page_layout.h"

namespace vt::ui {

options& currentOptions() { return studio().current; }

namespace {

// The studio's shop edits as they stand, or the options' lines while the
// studio has no controls yet.
class SaveView : public view::PageAccess {
public:
    std::string text(Ctl id) const override {
        if (id >= Ctl::ShopName && id <= Ctl::ShopWeb && !control(id)) return studio().current.Shop[static_cast<std::size_t>(id - Ctl::ShopName)];
        return pageControls().text(id);
    }
    void setText(Ctl, const std::string&) override {}
    bool checked(Ctl id) const override { return pageControls().checked(id); }
    void setChecked(Ctl, bool) override {}
    void enable(Ctl, bool) override {}
    int selection(Ctl) const override { return -1; }
    void setSelection(Ctl, int) override {}
    void clearList(Ctl) override {}
    void addRow(Ctl, const std::string&) override {}
    int position(Ctl id) const override { return pageControls().position(id); }
    void setPosition(Ctl, int) override {}
};

}  // namespace

Status saveOptions() {
    SaveView v;
    return studio().saveOptions(v, program().app.dataDir);
}

// The archive page decides 88's state from its selection.
void refreshExportButtons() { archiveLink().summary(); }

ReportExport& reportExport() {
    static ReportExport e;
    return e;
}

ExportContext exportContext() {
    Program& p = program();
    ExportContext ctx;
    ctx.reportsFolder = reportsPath(p.programFile);
    ctx.dataDir = p.app.dataDir;
    ctx.openAfterExport = p.app.openReportsAfterExport;
    ctx.status = [](const std::string& s) { setStatus(s); };
    ctx.window = win().hwnd;
    ctx.csvPolishExcel = workspaceFlag(p.app, view::kCsvExcelKey);
    return ctx;
}

ReportUi reportUi() {
    ReportUi ui;
    ui.busy = [](bool running) {
        win().exportRunning = running;
        view::showReportExport(pageControls(), running);
    };
    // With the global lock held (finishReportExport takes it).
    ui.refreshLocked = [] {
        Program& p = program();
        enable(view::kRunReportButton, view::reportButtonEnabled(p.driver.currentRun.has_value(), p.busy()));
        refreshExportButtons();
    };
    ui.showError = [](const Error& e) { showError(e); };
    ui.wake = [] { PostMessageW(win().hwnd, kWakeMessage, 0, 0); };
    return ui;
}

ReportInputs reportInputs() {
    ReportInputs in;
    in.style = currentOptions();
    in.contact = str(program().app.workspace, "report_contact");
    in.vehicles = program().db.db.vehicles;
    return in;
}

Status startReportExport(const Json& record) {
    return reportExport().exportPreparedReport(record, reportInputs(), exportContext(), reportUi());
}

namespace {

void collectReport() { reportExport().finishReportExport(globalLock(), exportContext(), reportUi()); }

// The archive selection as the dispatcher's rows take it: the one selected
// run, or none when nothing or several are selected.
const Run* selectedRun() {
    auto ids = archiveLink().selection();
    return ids.size() == 1 ? find(program().db.db.runs, ids.front()) : nullptr;
}

Json shownRecord(const std::optional<Run>& r) { return r ? r->record() : Json(); }

// 84 "Eksport CSV + surowy GPS".
Status csvRow(Ctl) { return exportCSV(selectedRun(), exportContext()); }

// 85 "Otwórz folder Raporty".
Status folderRow(Ctl) {
    ExportContext ctx = exportContext();
    auto folder = ensureReports(ctx);
    if (!folder) return std::unexpected(folder.error());
    auto r = reinterpret_cast<INT_PTR>(
        ShellExecuteW(win().hwnd, L"open", wide(*folder).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (r <= 32) return fail("Nie można otworzyć folderu " + *folder);
    return {};
}

// 87 "Raport SVG": the selected run, compared with the measurement page's
// runs when it is one of them.
Status svgRow(Ctl) {
    const Run* run = selectedRun();
    const CaptureDriver& d = program().driver;
    return exportSVG(run ? run->record() : Json(), shownRecord(d.currentRun), shownRecord(d.refRun), reportInputs(),
                     exportContext());
}

// 88 "Raport PDF + PNG" of the archive page.
Status reportRow(Ctl) {
    Program& p = program();
    const CaptureDriver& d = p.driver;
    const Run* current = d.currentRun ? &*d.currentRun : nullptr;
    const Run* reference = d.refRun ? &*d.refRun : nullptr;
    auto record = view::selectedArchiveExport(p.db.db, archiveLink().selection(), current, reference);
    if (!record) return std::unexpected(record.error());
    return startReportExport(*record);
}

PageModule exportModule([] {
    onTimerStep(TickSlot::ReportExport, collectReport);
    onClick(Ctl::ExportCsv, csvRow);
    onClick(Ctl::OpenReports, folderRow);
    onClick(Ctl::ReportSvg, svgRow);
    onClick(Ctl::ArchiveReport, reportRow);
});

}  // namespace

}  // namespace vt::ui
