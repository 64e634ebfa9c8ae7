#pragma once
// The catalog page's state and handlers on the UI thread: the catalog in
// memory, the rows of the last search, the background job and its
// collection on the tick. Controls are reached through PageAccess, so every
// handler runs in the tests exactly as in the window.
#include <functional>
#include <optional>
#include <string>

#include "catalog/catalog_job.h"
#include "catalog/catalog_search.h"
#include "view/form_profile.h"
#include "view/list_columns.h"
#include "view/page_access.h"

namespace vt::view {

using StatusLine = std::function<void(const std::string&)>;

class CatalogPage {
public:
    Catalog catalog;
    Catalog results;  // row i of list 187 is results[i]
    CatalogJob job;
    HeaderSort header;  // the order a click on the list's header chose; none: catalog order

    // `openCatalog`: the stored catalog is read the first time the page is
    // opened (a missing or broken file only leaves the catalog empty).
    void open(PageAccess& ui, const std::string& dataDir);
    // Label 186 from the catalog size.
    void showStatus(PageAccess& ui) const;
    // "Szukaj": the query of 182, the result list, the mass fields cleared.
    void search(PageAccess& ui);
    // The variant of the selected row, or null.
    const catalogCar* selected(const PageAccess& ui) const;
    // A new row selected in 187.
    void select(PageAccess& ui);
    // A click on the header of a column of 187: the rows in its order (the
    // same column again reverses it), the chosen variant still chosen.
    void sortBy(PageAccess& ui, int column);
    // "Zastosuj do pomiaru", reading the page: what the measurement form and
    // the pending catalog selection become. Nothing is changed here.
    Result<CatalogApplied> apply(const PageAccess& ui) const;

    // "Pobierz katalog" (empty path) and the import of a chosen file. False
    // when a job already runs.
    bool startJob(PageAccess& ui, const std::string& path, const std::string& dataDir);
    // The chosen file of the import dialog: it must be a ".csv".
    Status importChosen(PageAccess& ui, const std::string& path, const std::string& dataDir);
    // Timer 1: takes a finished job over without waiting. True when one was.
    bool finishJob(PageAccess& ui, const StatusLine& status);
    // The take-over itself, with the job's result.
    void collect(PageAccess& ui, CatalogJobResult result, const StatusLine& status);
};

// The form side of an applied variant: the pending catalog selection (it
// replaces an earlier one) and no next-run name; mass, cleared gear
// calibration, drive, vehicle selector back to "Nowy / bez przypisania" so
// the selection and not a saved card feeds the next profile, and the label
// above the selector.
void applyCatalogToForm(FormAccess& form, FormState& state, const CatalogApplied& applied);

}  // namespace vt::view
