// The catalog page "catalog": search, the variant and its mass applied to
// the measurement form, the download and import job collected on timer 1,
// and the licence link.
#include <windows.h>
#include <shellapi.h>

#include <mutex>

#include "capture/global_lock.h"
#include "catalog/catalog_job.h"
#include "platform/env.h"
#include "ui/everyday.h"
#include "ui/list_views.h"
#include "ui/page_hooks.h"
#include "ui/pages.h"
#include "ui/program.h"
#include "ui/registry.h"
#include "ui/run_form.h"
#include "ui/window_state.h"
#include "view/catalog_page_layout.h"
#include "view/catalog_page_model.h"
#include "view/list_columns.h"
#include "view/workspace_page_layout.h"

namespace vt::ui {

namespace {

view::CatalogPage& page() {
    static view::CatalogPage p;
    return p;
}

// The download location is a configuration value like the weather services':
// the data set's own address unless the environment names another (a
// workshop's mirror, a test's loopback stand-in).
void configureCatalogSource() {
    CatalogSettings s = catalogSettings();
    if (std::string u = envVar("VELTRACK_CATALOG_URL"); !u.empty()) s.downloadUrl = u;
    setCatalogSettings(s);
}

void createCatalog() {
    configureCatalogSource();
    createPage({view::entryButtons()[0]});  // 180 on the measurement page
    createPage(view::catalogControls());
    ReportList results;
    results.columns = view::catalogColumns();
    // The results are the UI thread's alone: no lock to take.
    results.headerClick = [](int column) {
        if (win().modal || win().tickRunning) return;
        page().sortBy(pageControls(), column);
        if (ReportList* l = reportList(Ctl::CatalogList)) {
            l->sortColumn = page().header.column;
            l->sortReversed = page().header.reversed;
        }
        setReportRows(Ctl::CatalogList, static_cast<int>(page().results.size()), false);
    };
    setupReportList(Ctl::CatalogList, std::move(results));
}

Status openCatalog(Ctl) {
    page().open(pageControls(), program().app.dataDir);
    switchPage(Page::Catalog);
    return {};
}

Status search(Ctl) {
    page().search(pageControls());
    return {};
}

Status download(Ctl) {
    page().startJob(pageControls(), "", program().app.dataDir);
    return {};
}

Status apply(Ctl) {
    auto applied = page().apply(pageControls());
    if (!applied) return std::unexpected(applied.error());
    applyCatalogToForm(formControls(), formState(), *applied);
    switchPage(Page::Run);
    setStatus(applied->statusLine);
    return {};
}

Status back(Ctl) {
    switchPage(Page::Run);
    return {};
}

Status licence(Ctl) {
    std::wstring url = wide(catalogSettings().licenceUrl);
    auto r = reinterpret_cast<INT_PTR>(ShellExecuteW(win().hwnd, L"open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (r <= 32) return fail("Nie można otworzyć strony licencji: " + catalogSettings().licenceUrl);
    return {};
}

Status selected(Ctl) {
    page().select(pageControls());
    return {};
}

// "Import CSV", outside the dispatcher: the file dialog runs without the lock.
Status importDialog() {
    if (win().modal || page().job.running()) return {};
    OpenDialog d;
    d.description = L"Katalog CSV (*.csv)";
    d.pattern = L"*.csv";
    d.title = L"Wybierz engines.csv";
    auto path = openFileDialog(d, "Błąd okna 0x");
    if (!path) return std::unexpected(path.error());
    if (!*path) return {};
    return page().importChosen(pageControls(), **path, program().app.dataDir);
}

void collectJob() { page().finishJob(pageControls(), [](const std::string& s) { setStatus(s); }); }

PageModule catalogModule([] {
    onCreate(CreateSlot::Catalog, createCatalog);
    onClick(Ctl::Catalog, openCatalog);
    onClick(Ctl::CatalogSearch, search);
    onClick(Ctl::CatalogDownload, download);
    onClick(Ctl::CatalogApply, apply);
    onClick(Ctl::CatalogBack, back);
    onClick(Ctl::CatalogLicence, licence);
    onSelect(Ctl::CatalogList, selected);
    onDialogAction(Ctl::CatalogImport, importDialog);
    onTimerStep(TickSlot::CatalogJob, collectJob);
});

}  // namespace

bool catalogJobRunning() { return page().job.running(); }

}  // namespace vt::ui
