#pragma once
// What the everyday pages (catalog, performance and quality, mass revision,
// preferences, report studio, exports, local update) share on the window:
// their control tables made into controls, the controls as the page logic
// of src/view reaches them, and the one report export and the one set of
// personalisation options of the program. UI thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/error.h"
#include "model/run.h"
#include "reports/export_folder.h"
#include "reports/export_report.h"
#include "reports/options.h"
#include "view/page_access.h"
#include "view/page_spec.h"
#include "view/studio_page.h"

namespace vt::ui {

// Creates the controls of a table in its order.
void createPage(const view::PageTable& table);

// The registry's controls as PageAccess.
view::PageAccess& pageControls();

// The personalisation options in effect (the studio's, read at its
// creation; the file's until then).
options& currentOptions();
// `saveOptions`: the manual weather of the GPS page and the studio's shop
// lines into "personalizacja.json"; the options in effect change only when
// the file holds them.
Status saveOptions();

// The program's one report export: at most one runs, whichever button
// started it.
ReportExport& reportExport();
ExportContext exportContext();
ReportUi reportUi();
ReportInputs reportInputs();
// "Raport PDF + PNG" of a prepared record (the archive page's 88, the
// measurement page's 150 through exportReport).
Status startReportExport(const Json& record);

// A catalog download or import is still on its way to its file.
bool catalogJobRunning();

// The file-open dialog of every picker, with the modal flag set for its
// duration; no path when cancelled, failText + the dialog's error code in
// hex when it fails. A filter is what the user reads and the patterns; a
// second one (say "Wszystkie pliki") follows the first in the list.
struct OpenDialog {
    std::wstring description;  // "Katalog CSV (*.csv)"
    std::wstring pattern;      // "*.csv", several joined with ';'
    std::wstring title;
    std::wstring defaultExt;
    std::wstring initialDir;  // empty: the system's choice
    std::wstring otherDescription;  // empty: the one filter only
    std::wstring otherPattern;
};
Result<std::optional<std::string>> openFileDialog(const OpenDialog& d, const char* failText);

}  // namespace vt::ui

namespace vt::ui {
// The report studio's state (options, decoded logos, previews); the options
// are read from the data folder the first time anything asks for them.
view::StudioPage& studio();
view::StudioHooks studioHooks();
}  // namespace vt::ui

namespace vt::ui {
// What the everyday pages need of the archive page (the selected runs, the
// current stored run, opening a run, its summary), in one place. All with
// the global lock held.
struct ArchiveLink {
    std::function<std::vector<std::int64_t>()> selection;  // selected run ids, in row order
    std::function<const Run*()> current;                   // the current run's stored record
    std::function<void()> retake;                          // the driver's copies after a store
    std::function<void(std::int64_t)> open;                // the run becomes the current run
    std::function<void()> summary;                         // the archive summary and its buttons
};
ArchiveLink& archiveLink();
}  // namespace vt::ui
