/*
 * Builds, on the first call, the one shared table of callbacks that leads to the archive's
 * functions.
 */
#include "ui/archive_pages.h"
#include "ui/everyday.h"
#include "ui/program.h"
#include "view/archive_runs.h"

namespace vt::ui {

ArchiveLink& archiveLink() {
    static ArchiveLink l = [] {
        ArchiveLink d;
        d.selection = [] { return archiveSelectionIds(); };
        d.current = [] { return currentStoredRun(); };
        d.retake = [] { retakeShownRuns(); };
        // The driver and database are looked up at each call, not stored when the table is built.
        d.open = [](std::int64_t id) { view::openRun(program().driver, program().db.db, id); };
        d.summary = [] { archiveSummaryUpdate(); };
        return d;
    }();
    return l;
}

}  // namespace vt::ui
