#pragma once
// What the archive page, the vehicle card pages and the names page share:
// the state of the three lists, the selection of the archive list, and the
// actions one page starts on another's behalf. UI thread; functions marked
// "lock held" expect the global lock.
#include <cstdint>
#include <string>
#include <vector>

#include "model/error.h"
#include "model/run.h"
#include "view/list_columns.h"
#include "ui/ids.h"

namespace vt::ui {

struct ArchivePage {
    std::vector<std::int64_t> vehicleIds;  // control 11
    std::vector<std::int64_t> refIds;      // control 30
    std::vector<std::int64_t> rowIds;      // control 81
    // What the three controls hold now: a list whose lines did not change is
    // not filled again (a search keystroke changes the archive list only).
    std::vector<std::string> vehicleItems, refItems, rows;
    std::vector<view::ArchiveCells> cells;  // the columns of the rows
    view::HeaderSort header;                // a click on a column's header
    std::string sortKey = "Data";           // the sort selector as last read
    bool favouritesOnly = false;
    std::int64_t vehicleFilter = 0;
    bool ready = false;  // the archive page's controls exist
    // Set while code that holds the global lock changes the search field:
    // the notification it sends back must not take the lock again.
    bool quiet = false;
};
ArchivePage& archivePage();

// The three lists rebuilt from the database (lock held).
void refreshArchive();
// A database loaded beside the window: its runs summarised on the load's
// thread, and the summaries taken over with the database (under the lock),
// so the first lists after the load read no run again.
void prepareArchiveIndex(const Database& db);
void adoptArchiveIndex();
// Ids of the selected rows of the archive list, in row order.
std::vector<std::int64_t> archiveSelectionIds();
// Labels 160 and 86 and the enabled archive buttons (lock held).
void archiveSummaryUpdate();
// The stored record of the current run, or null (lock held).
const Run* currentStoredRun();
// The driver keeps copies of the current and the reference run: after a
// change of stored records they are taken again (lock held).
void retakeShownRuns();

// Opening a run or choosing a reference starts the chart at its whole range.
void resetChartView();

// The vehicle card pages' events (controls 345, 346, 390–415).
bool carEvent(Ctl id, int code);
// 172–176, from the buttons or the "Więcej opcji…" menu; without the lock.
Status handleArchiveAction(Ctl id);
// "Więcej opcji…"; without the lock.
Status moreArchive();

}  // namespace vt::ui
