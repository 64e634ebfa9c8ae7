#pragma once
// The window's import of another logger's log: the pulls found in the
// chosen file shown as a list to choose from, the card the runs go onto,
// and the chosen pulls stored in one write, through the very import the
// command line runs (capture/log_import.h, capture/import_batch.h).
//
// Finding the pulls analyses each of them once without touching the
// database; storing runs the import again with the card's parameters and
// keeps only the chosen pulls. The finder does not read the card, so both
// passes see the same pulls in the same order.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "capture/log_import.h"
#include "model/error.h"
#include "store/database.h"
#include "view/control_ids.h"
#include "view/page_spec.h"

namespace vt::view {

// Controls of the import page "import", and the archive menu's entry.
inline constexpr Ctl kImportMenuButton = Ctl::ImportMenuButton;  // hidden; "Importuj dziennik…" in the menu
inline constexpr Ctl kImportTitle = Ctl::ImportTitle;
inline constexpr Ctl kImportFile = Ctl::ImportFile;
inline constexpr Ctl kImportCardLabel = Ctl::ImportCardLabel;
inline constexpr Ctl kImportCard = Ctl::ImportCard;
inline constexpr Ctl kImportList = Ctl::ImportList;
inline constexpr Ctl kImportSummary = Ctl::ImportSummary;
inline constexpr Ctl kImportStore = Ctl::ImportStore;
inline constexpr Ctl kImportBack = Ctl::ImportBack;
inline constexpr Ctl kImportNone = Ctl::ImportNone;  // "Odznacz wszystkie"
inline constexpr Page kImportPage = Page::Import;

// A log of the chosen file: the file itself, or one entry of a zip.
struct ImportLog {
    std::string name;
    std::string bytes;
};

// What one log gave when its pulls were looked for.
struct FoundLog {
    std::string name;
    std::string refusal;  // the log was not read (no samples, imported before): why
    ImportReport report;
};

// One row of the pull list.
struct PullRow {
    std::size_t log = 0;    // index into the found logs
    std::size_t pull = 0;   // index into that log's pulls
    bool storable = false;  // the pull became a run when analysed
    std::string text;
};

struct ImportChoice {
    std::vector<FoundLog> logs;
    std::vector<PullRow> rows;       // every pull of every log, in log and time order
    std::vector<std::size_t> preselected;  // rows of the pulls that can be stored
    std::string summary;             // label under the list
};

// The pulls of every log, found with `params` (the measurement form's
// parameters) and analysed without storing anything. A log whose bytes were
// imported before is refused with the runs it made.
ImportChoice findImportPulls(const std::vector<ImportLog>& logs, const Json& params, const Database& db);

// "12,4–19,8 s  48–131 km/h  zmiana biegu"; a pull that was skipped ends
// with its reason (the fields named as the window labels them), a preview
// refused by the final analysis says so. With
// more than one log the row starts with the log's name.
std::string pullRowText(const ImportedPull& p, const std::string& logName);

// Items of the card selector: "Bez karty pojazdu" (id 0) first, then the
// cards in database order as "name / plate".
struct CardItems {
    std::vector<std::string> items;
    std::vector<std::int64_t> ids;
};
CardItems importCards(const Database& db);

// What storing did: the new runs' ids, and the status line.
struct StoredImport {
    std::vector<std::int64_t> runs;
    std::string status;
};

// Stores the pulls of the chosen rows that can be stored, onto `cardId`
// (0: none), labelled `label` ("MOD" or "BASE", as the measurement form's
// run kind), with one write of the database; nothing is written when none is
// chosen. The rows are those of `choice`.
Result<StoredImport> storeImportPulls(DbStore& st, const std::vector<ImportLog>& logs, const ImportChoice& choice,
                                      const std::vector<std::size_t>& chosenRows, const Json& params,
                                      std::int64_t cardId, const std::string& label = "MOD");

// "1 pomiar", "3 pomiary", "12 pomiarów".
std::string runCount(std::size_t n);

// The page's controls in creation order and their places for a client size.
PageTable importControls();
PageLayout layoutImport(int W, int H);

}  // namespace vt::view
