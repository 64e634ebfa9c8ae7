/*
 * Keeps the catalog page in step with three pieces of state: the whole catalog, the rows of the
 * last search and the sort order of the header. Searching and sorting both rebuild the visible
 * list from the result rows, so a row number in the list can be used directly as an index into
 * them. Loading runs as a background job: startJob locks the two loading buttons, finishJob polls
 * on the UI thread, and collect unlocks them and swaps the catalog in. Applying a variant takes
 * two steps, first a pure reading of the page, then applyCatalogToForm writing to the measurement
 * form.
 */
#include "view/catalog_page_model.h"

#include "catalog/catalog_read.h"
#include "platform/files.h"
#include "view/list_columns.h"
#include "view/control_ids.h"

namespace vt::view {

namespace {

constexpr Ctl kQuery = Ctl::CatalogQuery, kDownload = Ctl::CatalogDownload, kImport = Ctl::CatalogImport, kStatus = Ctl::CatalogStatus, kList = Ctl::CatalogList, kVariant = Ctl::CatalogVariant,
              kBase = Ctl::CatalogBase, kExtra = Ctl::CatalogExtra, kConfirmed = Ctl::CatalogChecked, kWeighed = Ctl::CatalogWeighed;

}  // namespace

// The file is read only while memory holds no catalog and no job is at work, so reopening the page
// costs nothing once a catalog is loaded. After a failed read the catalog is still empty, and the
// next opening tries again.
void CatalogPage::open(PageAccess& ui, const std::string& dataDir) {
    if (catalog.empty() && !job.running()) {
        auto c = loadCatalog(utf8(fsPath(dataDir) / kCatalogFile));
        if (c) catalog = std::move(*c);
    }
    showStatus(ui);
}

void CatalogPage::showStatus(PageAccess& ui) const { ui.setText(kStatus, catalogStatusText(catalog.size())); }

namespace {

// Rows go in exactly in the order of results; selected() depends on that.
void fillResults(PageAccess& ui, const Catalog& results) {
    ui.clearList(kList);
    for (const catalogCar& c : results) ui.addCells(kList, catalogCells(c), c.description());
}

}  // namespace

void CatalogPage::search(PageAccess& ui) {
    results = searchCatalog(catalog, ui.text(kQuery), kCatalogMaxResults);
    // A new search keeps the order the header shows.
    if (header.column >= 0) {
        // Sorting happens after the search has cut the list to kCatalogMaxResults, so it reorders
        // the rows found and brings in no others.
        auto order = catalogSortOrder(results, static_cast<CatalogColumn>(header.column), header.reversed);
        results = inOrder(std::move(results), order);
    }
    fillResults(ui, results);
    ui.setText(kVariant, "Wybierz wariant. Masa katalogowa może obejmować kierowcę.");
    ui.setText(kBase, "");
    ui.setText(kExtra, "");
    ui.setChecked(kConfirmed, false);
    ui.setChecked(kWeighed, false);
    ui.setText(kStatus, catalogFoundText(results.size(), catalog.size()));
}

// The pointer leads into results, so it must not be kept across search() or sortBy(), which
// replace that vector. The upper bound check covers a list that shows more rows than results
// holds.
const catalogCar* CatalogPage::selected(const PageAccess& ui) const {
    int row = ui.selection(kList);
    if (row < 0 || static_cast<std::size_t>(row) >= results.size()) return nullptr;
    return &results[static_cast<std::size_t>(row)];
}

void CatalogPage::select(PageAccess& ui) {
    const catalogCar* c = selected(ui);
    if (!c) return;
    CatalogSelectText t = catalogSelectText(*c);
    ui.setText(kVariant, t.label);
    ui.setText(kBase, t.baseField);
    ui.setText(kExtra, "");
    // Both ticks speak about the mass of one particular variant, so they fall with every new
    // choice.
    ui.setChecked(kConfirmed, false);
    ui.setChecked(kWeighed, false);
}

void CatalogPage::sortBy(PageAccess& ui, int column) {
    if (column < 0 || column >= kCatalogColumns) return;
    header = clickHeader(header, column);
    // Read before fillResults clears the list, since the selection cannot be asked for afterwards.
    int chosen = ui.selection(kList);
    // order[i] is the old index of the row now at i. With order {2, 0, 1} and old row 0 chosen,
    // the loop below finds the 0 at i = 1 and selects row 1.
    auto order = catalogSortOrder(results, static_cast<CatalogColumn>(header.column), header.reversed);
    results = inOrder(std::move(results), order);
    fillResults(ui, results);
    // The variant the user chose, with the mass typed for it, stays chosen
    // where it went: sorting is no new choice.
    if (chosen >= 0)
        for (std::size_t i = 0; i < order.size(); ++i)
            if (order[i] == static_cast<std::size_t>(chosen)) ui.setSelection(kList, static_cast<int>(i));
}

Result<CatalogApplied> CatalogPage::apply(const PageAccess& ui) const {
    CatalogChoice choice;
    choice.variant = selected(ui);
    choice.confirmed = ui.checked(kConfirmed);
    choice.weighed = ui.checked(kWeighed);
    choice.baseText = ui.text(kBase);
    choice.extraText = ui.text(kExtra);
    return applyCatalog(choice);
}

bool CatalogPage::startJob(PageAccess& ui, const std::string& path, const std::string& dataDir) {
    // The page is touched only once the job has accepted the work; a refused start leaves the
    // buttons and the status line as they are.
    if (!job.start(path, dataDir)) return false;
    ui.enable(kDownload, false);
    ui.enable(kImport, false);
    ui.setText(kStatus, kCatalogLoading);
    return true;
}

Status CatalogPage::importChosen(PageAccess& ui, const std::string& path, const std::string& dataDir) {
    if (auto ok = catalogImportPathOK(path); !ok) return ok;
    startJob(ui, path, dataDir);
    return {};
}

// False covers two cases, no job at all and a job that has no result yet, so the tick can call
// this again and again.
bool CatalogPage::finishJob(PageAccess& ui, const StatusLine& status) {
    if (!job.running()) return false;
    auto r = job.poll();
    if (!r) return false;
    collect(ui, std::move(*r), status);
    return true;
}

void CatalogPage::collect(PageAccess& ui, CatalogJobResult result, const StatusLine& status) {
    // Unlocked before the error is looked at, so that a failed job can be followed by another try.
    ui.enable(kDownload, true);
    ui.enable(kImport, true);
    if (result.error) {
        // The catalog in memory stays the one that was in use.
        ui.setText(kStatus, catalogJobErrorLabel(*result.error));
        if (status) status(kCatalogJobFailedStatus);
        return;
    }
    catalog = std::move(result.cars);
    // The old results came from the replaced catalog, so the query still in the field runs again,
    // which also clears the mass fields. showStatus comes after it because search leaves its own
    // count of hits in the same label.
    search(ui);
    showStatus(ui);
    // The line may still say the last job failed; it now tells the catalog
    // that is in use.
    if (status) status(catalogStatusText(catalog.size()));
}

void applyCatalogToForm(FormAccess& form, FormState& state, const CatalogApplied& applied) {
    state.nextRunName.clear();
    state.pendingCatalog = applied.selection;
    form.select(Ctl::Vehicle, 0);
    form.setText(Ctl::Mass, applied.massField);
    form.setText(Ctl::GearSpeed, "");
    form.select(Ctl::Drive, applied.driveItem);
    form.setText(Ctl::VehicleLabel, applied.vehicleLabel);
}

}  // namespace vt::view
