// The archive page "db": the three lists and their filters, the selection
// of the archive list with the buttons it enables, opening a run and
// choosing a reference, "Porównaj dwa" and "SERIA → nowy MOD", copies,
// restore and delete with their questions, the "Więcej opcji…" menu, the
// diagnostic export of the GPS page and the daily copy of the tick.
#include <windows.h>

#include <cstdio>
#include <mutex>
#include <optional>

#include "capture/daily_copy.h"
#include "capture/global_lock.h"
#include "store/archive_copy.h"
#include "ui/archive_pages.h"
#include "ui/everyday.h"
#include "ui/command.h"
#include "ui/page_hooks.h"
#include "ui/pages.h"
#include "ui/program.h"
#include "ui/dpi.h"
#include "ui/list_views.h"
#include "ui/registry.h"
#include "ui/run_display.h"
#include "ui/run_form.h"
#include "ui/window_state.h"
#include "view/archive_actions.h"
#include "view/archive_lists.h"
#include "view/archive_runs.h"
#include "view/archive_selection.h"
#include "view/command_guards.h"
#include "view/form_profile.h"
#include "view/stock_to_modified.h"

namespace vt::ui {

namespace {

constexpr UINT kCueBanner = 0x1501;  // EM_SETCUEBANNER

void repaintChart() {
    invalidateLogical(win().chart);
}

// The caller passes its cached texts as shown. Equal texts only get their selection corrected, so
// a refresh that changed nothing does not refill the box. New texts replace the cache, and each
// row gets its id as item data. Without the control the function returns before touching the
// cache, so a later call still sees the difference.
void fillWithIds(Ctl id, std::vector<std::string>& shown, std::vector<std::string>&& items,
                 const std::vector<std::int64_t>& ids, std::int64_t keep) {
    int sel = static_cast<int>(view::indexOfId(ids, keep));
    HWND h = control(id);
    if (!h) return;
    if (items == shown) {
        if (comboIndex(id) != sel) SendMessageW(h, CB_SETCURSEL, static_cast<WPARAM>(sel), 0);
        return;
    }
    shown = std::move(items);
    fillCombo(id, shown, sel);
    for (std::size_t i = 0; i < ids.size(); ++i)
        SendMessageW(h, CB_SETITEMDATA, static_cast<WPARAM>(i), static_cast<LPARAM>(ids[i]));
}

// fillArchive: rows in, and every row whose id was selected selected again.
// The list is virtual: it holds a count and asks for the cells it shows.
void fillArchive(std::vector<std::string>&& rows, std::vector<view::ArchiveCells>&& cells,
                 const std::vector<std::int64_t>& keep) {
    HWND list = control(Ctl::ArchiveList);
    if (!list) return;
    ArchivePage& s = archivePage();
    // The old selection arrives as run ids, because row numbers lose their meaning when the list
    // is sorted or filtered. A run with id 7 picked in row 0 that now stands in row 3 is found
    // again through s.rowIds, which refreshArchive has to replace before it calls here.
    IdSet kept(keep.begin(), keep.end());
    // Compared before the move below, which leaves rows without its contents.
    bool same = rows == s.rows;
    // The rows are selected under QuietSelection; refreshArchive brings the summary and the
    // buttons up to date once, after the last row.
    QuietSelection quiet;
    if (!same) {
        s.rows = std::move(rows);
        s.cells = std::move(cells);
        // Row -1 stands for all rows, as in selectAll. The old marks belong to positions that may
        // now show other runs.
        selectRow(Ctl::ArchiveList, -1, false);
    }
    setReportRows(Ctl::ArchiveList, static_cast<int>(s.rows.size()), !same);
    for (std::size_t i = 0; i < s.rowIds.size(); ++i) {
        bool on = kept.contains(s.rowIds[i]);
        // Only rows whose state differs are touched, so an unchanged list causes no selection
        // traffic.
        if (rowSelected(Ctl::ArchiveList, static_cast<int>(i)) != on) selectRow(Ctl::ArchiveList, static_cast<int>(i), on);
    }
}

// Comes straight from the list's header, not through the dispatcher, so it takes the global lock
// itself. refreshArchive takes no lock of its own and relies on its caller for it.
void sortByHeader(int column) {
    WindowState& w = win();
    if (w.modal || w.tickRunning) return;
    std::lock_guard<std::mutex> lock(globalLock());
    ArchivePage& s = archivePage();
    s.header = view::clickHeader(s.header, column);
    refreshArchive();
}

void setupArchiveList() {
    ReportList l;
    l.columns = view::archiveColumns();
    l.cell = [](int row, int column) -> std::string {
        const auto& cells = archivePage().cells;
        // fillArchive swaps the cells before it announces the new row count, so a request in
        // between may name a row that is gone. It gets an empty text.
        if (row < 0 || static_cast<std::size_t>(row) >= cells.size() || column < 0 || column >= view::kArchiveColumns)
            return {};
        return cells[static_cast<std::size_t>(row)].text[column];
    };
    l.headerClick = sortByHeader;
    setupReportList(Ctl::ArchiveList, std::move(l));
}

// ArchiveVehicleFilter offers "Wszystkie", "SERIA" and "MOD" and feeds the label filter, while
// ArchiveKindFilter offers the sort orders and feeds sortKey. The filter by vehicle and the
// favourites switch have no box here and come from the page's state.
view::ListFilters filters() {
    view::ListFilters f;
    f.search = get(Ctl::ArchiveSearch);
    f.labelFilter = get(Ctl::ArchiveVehicleFilter);
    f.sortKey = get(Ctl::ArchiveKindFilter);
    f.vehicleFilter = archivePage().vehicleFilter;
    f.favouritesOnly = archivePage().favouritesOnly;
    return f;
}

// Points into the driver's own copy of the run, or is null when no reference is set. The pointer
// is for immediate use under the lock: replacing refRun ends its validity.
const Run* shownRef() {
    Program& p = program();
    return p.driver.refRun ? &*p.driver.refRun : nullptr;
}

const Run* shownCurrent() {
    Program& p = program();
    return p.driver.currentRun ? &*p.driver.currentRun : nullptr;
}

void selectAll(bool on) {
    {
        QuietSelection quiet;
        selectRow(Ctl::ArchiveList, -1, on);
    }
    // Done once, after the quiet scope has closed, in place of an update for each row.
    archiveSummaryUpdate();
}

// --- actions of the dispatcher (lock held) ------------------------------

Status openSelected(Ctl) {
    Program& p = program();
    // An id of 0 means that no row is chosen.
    std::int64_t id = itemID(archivePage().rowIds, Ctl::ArchiveList);
    if (id == 0) return fail("Wybierz pomiar");
    resetChartView();
    view::openRun(p.driver, p.db.db, id);
    switchPage(Page::Run);
    return {};
}

Status referenceSelected(Ctl) {
    Program& p = program();
    resetChartView();
    // The reference is set before the refresh, because refreshArchive selects the entry of the
    // comparison box from driver.refId.
    view::setRef(p.driver, p.db.db, itemID(archivePage().rowIds, Ctl::ArchiveList));
    refreshArchive();
    switchPage(Page::Run);
    repaintChart();
    return {};
}

// The counterpart of referenceSelected for the comparison box: the id comes from refIds, the list
// the box was last filled from, and the page is not switched.
Status referenceChosen(Ctl) {
    Program& p = program();
    resetChartView();
    view::setRef(p.driver, p.db.db, itemID(archivePage().refIds, Ctl::Comparison));
    refreshArchive();
    repaintChart();
    return {};
}

// The button's text tells which filter is in force now, not what the next click will do. The flag
// reaches the lists through filters().
Status favouritesOnly(Ctl) {
    archivePage().favouritesOnly = !archivePage().favouritesOnly;
    set(Ctl::AllCars, archivePage().favouritesOnly ? "★ Ulubione" : "Wszystkie auta");
    refreshArchive();
    return {};
}

// --- "Porównaj dwa" and "SERIA → nowy MOD" (lock held) ------------------

Status compareTwo() {
    Program& p = program();
    auto sel = archiveSelectionIds();
    if (sel.size() != 2) {
        setStatus("Wybierz dwa pomiary");
        return {};
    }
    // The export decides the roles of the two runs: the record itself is the run to open, and the
    // record under "report_reference" becomes the reference. The order of the selection is
    // therefore not interpreted here.
    auto e = view::selectedArchiveExport(p.db.db, sel, shownCurrent(), shownRef());
    if (!e) return std::unexpected(e.error());
    resetChartView();
    view::setRef(p.driver, p.db.db, recordId(vt::get(*e, "report_reference")));
    refreshArchive();
    view::openRun(p.driver, p.db.db, recordId(*e));
    switchPage(Page::Run);
    repaintChart();
    return {};
}

Status stockToMod() {
    Program& p = program();
    auto step = view::stockToModified(p.db.db, archiveSelectionIds());
    if (!step) return std::unexpected(step.error());
    // Nothing to do is not an error: the reason goes to the status line, and the form and the
    // lists stay as they are.
    if (step->nothing) {
        setStatus(step->status);
        return {};
    }
    // Every card back in the vehicle list before the form picks the run's.
    archivePage().favouritesOnly = false;
    set(Ctl::AllCars, "Wszystkie auta");
    set(Ctl::RunName, "Nazwa pomiaru");
    // Refreshed twice on purpose. This pass refills vehicleIds without the favourites filter, so
    // that loadStockIntoForm can look up the vehicle; the later one makes the comparison box
    // follow the new reference.
    refreshArchive();
    view::loadStockIntoForm(formControls(), formState(), *step, archivePage().vehicleIds);
    // The form's state has just changed, so both buttons are asked to draw themselves again.
    for (Ctl b : {Ctl::Stock, Ctl::Modified})
        if (HWND h = control(b)) InvalidateRect(h, nullptr, FALSE);
    resetChartView();
    view::setRef(p.driver, p.db.db, step->referenceId);
    refreshArchive();
    switchPage(Page::Run);
    repaintChart();
    setStatus(step->status);
    return {};
}

// --- the archive page's own events, before the dispatcher ----------------

bool archiveEvent(Ctl id, int code, HWND) {
    // True means the event is used up, false passes it on. Until finishArchiveControls sets ready,
    // everything is passed on.
    if (!archivePage().ready) return false;
    if ((id == Ctl::ArchiveSearch && code == EN_CHANGE) || ((id == Ctl::ArchiveVehicleFilter || id == Ctl::ArchiveKindFilter) && code == CBN_SELCHANGE)) {
        // While quiet is set the change is swallowed without rebuilding the lists.
        if (archivePage().quiet) return true;
        std::lock_guard<std::mutex> lock(globalLock());
        refreshArchive();
        return true;
    }
    // Entered without the global lock, unlike the dispatcher's actions above.
    if (id == Ctl::Vehicles || id == Ctl::MoreOptions || within(id, Ctl::CarsSearchLabel, Ctl::AllVehicles)) return carEvent(id, code);
    if (code != BN_CLICKED) return false;
    Status result;
    if (id == Ctl::DiagnosticsExport) {
        std::lock_guard<std::mutex> lock(globalLock());
        result = program().driver.exportDiagnosticLog();
    } else if (id == Ctl::CompareTwo || id == Ctl::StockToModified) {
        std::lock_guard<std::mutex> lock(globalLock());
        if (program().busy() || program().receiver.performance.running) {
            // result keeps its default, which is success, so a running measurement gives a line in
            // the status and no error.
            setStatus("Zakończ pomiar");
        } else {
            result = id == Ctl::CompareTwo ? compareTwo() : stockToMod();
        }
    } else {
        return false;
    }
    // The lock guards ended with their branches, so the global lock is free while the error is
    // shown.
    if (!result) showError(result.error());
    return true;
}

// --- dialogs: restore picker and the questions ---------------------------

Result<std::string> pickCopy(const std::string& folder) {
    OpenDialog d;
    d.description = L"Kopia pomiarów (*.json)";
    d.pattern = L"*.json";
    d.title = L"Wybierz lokalną kopię pomiarów";
    d.initialDir = wide(folder);
    auto path = openFileDialog(d, "Okno kopii: 0x");
    if (!path) return std::unexpected(path.error());
    // A dialog left without a choice gives an empty string, not an error.
    return path->value_or(std::string());
}

view::Answer ask(const view::Question& q) {
    // The default button is Cancel when there is one and No otherwise, so a stray Enter does not
    // confirm the question.
    UINT flags = q.withCancel ? (MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3) : (MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    int r = MessageBoxW(win().hwnd, wide(q.text).c_str(), wide(q.caption).c_str(), flags);
    if (r == IDYES) return view::Answer::yes;
    if (r == IDNO) return view::Answer::no;
    // Cancel also covers a message box that could not be opened, for which MessageBoxW returns 0.
    return view::Answer::cancel;
}

// The archive operations know neither the window nor the program; they reach both through these
// callbacks. They get the lock as a pointer and not already held, so questions and file dialogs
// can run without it.
view::ArchiveEnv archiveEnv() {
    Program& p = program();
    view::ArchiveEnv env;
    env.db = &p.db;
    env.lock = &globalLock();
    env.busy = [] { return program().busy(); };
    env.folder = [] { return archiveDirFor(program().programFile); };
    env.pickCopy = [] () -> Result<std::string> {
        auto dir = archiveDirFor(program().programFile);
        // A folder that cannot be determined is reported before any dialog opens.
        if (!dir) return std::unexpected(dir.error());
        return pickCopy(*dir);
    };
    env.ask = ask;
    env.window = win().hwnd;
    env.status = [](const std::string& t) { setStatus(t); };
    env.forget = [](const IdSet& ids) {
        Program& pr = program();
        // Checked first, while the driver still holds the ids: forgetDeleted gets the driver to
        // change. The zoom is reset only when a run on the chart is among the deleted ones.
        if (ids.contains(pr.driver.currentRunId) || ids.contains(pr.driver.refId)) resetChartView();
        view::forgetDeleted(pr.driver, pr.receiver, ids);
        syncRunState();
        repaintChart();
    };
    env.refresh = [] { refreshArchive(); };
    return env;
}

// One instance for the whole process: the hook setup gives it its callbacks, and the tick's hook
// steps the same object.
DailyCopy& dailyCopy() {
    static DailyCopy d;
    return d;
}

void createArchiveControls() {
    makeControl(Ctl::ArchiveSearch, L"EDIT", "", Page::Db, kEdit);
    // TRUE keeps the hint visible when the field gets the focus, until something is typed.
    if (HWND h = control(Ctl::ArchiveSearch))
        SendMessageW(h, kCueBanner, TRUE, reinterpret_cast<LPARAM>(L"Szukaj auta lub pomiaru"));
    makeControl(Ctl::ArchiveVehicleFilter, L"COMBOBOX", "", Page::Db, kDropDown);
    // These texts are more than labels: filters() reads the selected text back and hands it to
    // buildLists. Changing one here means changing what the list code compares with. The same
    // holds for the sort orders below.
    fillCombo(Ctl::ArchiveVehicleFilter, {"Wszystkie", "SERIA", "MOD"}, 0);
    makeControl(Ctl::ArchiveKindFilter, L"COMBOBOX", "", Page::Db, kDropDown);
    fillCombo(Ctl::ArchiveKindFilter, {"Data", "Pojazd", "Moc", "Moment"}, 0);
    makeControl(Ctl::CompareTwo, L"BUTTON", "Porównaj dwa", Page::Db, kPushButton);
    makeControl(Ctl::StockToModified, L"BUTTON", "SERIA → nowy MOD", Page::Db, kPushButton);
    makeControl(Ctl::ManualWeather, L"BUTTON", "Pogoda ręczna", Page::Gps, kCheckBox);
    makeControl(Ctl::DiagnosticsExport, L"BUTTON", "Eksport diagnostyki", Page::Gps, kPushButton);
}

// After the card pages exist: the archive buttons offered by the menu leave
// the page, and the page's events are handled from now on.
void finishArchiveControls() {
    // Hidden but not destroyed: moreArchive takes the texts and the enabled state of its menu
    // items from these buttons.
    for (Ctl id : view::kArchiveMenu) setTag(id, Tag::hidden());
    setupArchiveList();
    // Set last, since it opens archiveEvent to the page's events.
    archivePage().ready = true;
}

Status dialogAction(Ctl id) { return handleArchiveAction(id); }

PageModule archiveModule([] {
    onCreate(CreateSlot::ArchiveExtras, createArchiveControls);
    onCreate(CreateSlot::Performance, finishArchiveControls);
    onRefreshLists([] { refreshArchive(); });
    onPageShown(Page::Db, [] { refreshArchive(); });
    // The way back to all vehicles is offered only while the list is narrowed to one; a filter of
    // 0 means none.
    onLayout(Page::Db, [](int, int) { showControl(Ctl::AllVehicles, archivePage().vehicleFilter != 0); });
    onPreCommand(archiveEvent);
    onSelect(Ctl::ArchiveList, [](Ctl) {
        archiveSummaryUpdate();
        return Status{};
    });
    onSelect(Ctl::Comparison, referenceChosen);
    onClick(Ctl::OpenRun, openSelected);
    onClick(Ctl::SetReference, referenceSelected);
    onClick(Ctl::AllCars, favouritesOnly);
    onClick(Ctl::SelectAll, [](Ctl) {
        selectAll(true);
        return Status{};
    });
    onClick(Ctl::SelectNone, [](Ctl) {
        selectAll(false);
        return Status{};
    });
    // Registered apart from the plain clicks because handleArchiveAction takes the global lock
    // itself. Entered with the lock held, it would block on a mutex its own thread already owns.
    for (Ctl id : {Ctl::DeleteSelected, Ctl::DeleteVisible, Ctl::MakeCopy, Ctl::RestoreCopy, Ctl::CopiesFolder})
        onDialogAction(id, [id] { return dialogAction(id); });
    onDriverHooks([](DriverHooks& h) {
        // The callbacks are in place before the tick's hook that uses them is installed.
        DailyCopy& d = dailyCopy();
        d.folder = [] { return archiveDirFor(program().programFile); };
        d.status = [](const std::string& t) { setStatus(t); };
        h.dailyCopy = [](WallTime now, bool busy) {
            Program& p = program();
            (void)dailyCopy().step(p.app, p.db, now, busy);
        };
    });
});

}  // namespace

void resetChartView() {
    runDisplay().chart.resetZoom();
    // A drag in progress would otherwise go on from a view that no longer exists.
    win().chartDragging = false;
}

// The page's single state, made at first use. rows, cells and rowIds run in parallel: index i is
// the same run in all three, and vehicleIds and refIds match the entries of their boxes in the
// same way.
ArchivePage& archivePage() {
    static ArchivePage s;
    return s;
}

// Translates row numbers through the current rowIds, so it has to run before those are replaced. A
// row beyond the ids is left out.
std::vector<std::int64_t> archiveSelectionIds() {
    std::vector<std::int64_t> out;
    const auto& ids = archivePage().rowIds;
    for (int row : selectedRows(Ctl::ArchiveList))
        if (static_cast<std::size_t>(row) < ids.size()) out.push_back(ids[static_cast<std::size_t>(row)]);
    return out;
}

// Points at the record in the database, not at the driver's copy that shownCurrent gives. Null
// when the shown run has no positive id or is not stored; a change to the list of runs can
// invalidate the pointer.
const Run* currentStoredRun() {
    Program& p = program();
    return p.driver.currentRunId > 0 ? find(p.db.db.runs, p.driver.currentRunId) : nullptr;
}

// The driver shows copies, which do not follow an edit of the stored run. Each copy is taken anew
// by its id; one whose id is not found stays as it was.
void retakeShownRuns() {
    Program& p = program();
    if (p.driver.currentRun) {
        if (const Run* r = find(p.db.db.runs, p.driver.currentRunId)) p.driver.currentRun = *r;
    }
    if (p.driver.refRun) {
        if (const Run* r = find(p.db.db.runs, p.driver.refId)) p.driver.refRun = *r;
    }
}

namespace {

// What the lists read of each run, read once per change of the database,
// not at every keystroke of a search.
view::RunIndex& archiveIndex() {
    static view::RunIndex index;
    return index;
}

// Made on the load's thread, taken over on the window's.
std::mutex preparedMutex;
// Guarded by preparedMutex. It holds a value only between the end of the preparation and the
// takeover.
std::optional<view::RunIndex> preparedIndex;

}  // namespace

// The slow part, building the index, runs before the mutex is taken; only the move is guarded, so
// the window's thread hardly waits.
void prepareArchiveIndex(const Database& db) {
    view::RunIndex ix = view::prepareIndex(db);
    std::lock_guard<std::mutex> lock(preparedMutex);
    preparedIndex = std::move(ix);
}

void adoptArchiveIndex() {
    std::optional<view::RunIndex> ix;
    {
        std::lock_guard<std::mutex> lock(preparedMutex);
        // The swap leaves the shared slot empty, so a second call finds nothing and changes
        // nothing.
        ix.swap(preparedIndex);
    }
    Program& p = program();
    // The change counter goes along with the index, as it does in buildLists, to tie it to the
    // database state it is adopted for.
    if (ix) view::adoptIndex(std::move(*ix), p.db.db, p.db.changes, archiveIndex());
}

void refreshArchive() {
    if (!archivePage().ready && !control(Ctl::ArchiveList)) return;
    Program& p = program();
    ArchivePage& s = archivePage();
    // The chosen vehicle and the selected runs are read through the old id lists, before the new
    // ones replace them further down.
    std::int64_t vehicle = itemID(s.vehicleIds, Ctl::Vehicle);
    std::vector<std::int64_t> keep = archiveSelectionIds();
    view::ListFilters f = filters();
    // Another order chosen in the sort selector drops the header's.
    if (f.sortKey != s.sortKey) s.header = {};
    // Remembered so that the next refresh sees no difference: an order chosen by a header click
    // lasts until another entry is picked in the sort selector.
    s.sortKey = f.sortKey;
    view::RunLists l = view::buildLists(p.db.db, f, archiveIndex(), p.db.changes);
    if (s.header.column >= 0) {
        // Texts, ids and cells are rearranged together. With the order 2, 0, 1 the new row 0 gets
        // text, id and cells of the old row 2. Each index may occur only once, as the strings are
        // moved out of their old places.
        auto order = view::sortOrder(l.archiveCells, static_cast<view::ArchiveColumn>(s.header.column), s.header.reversed);
        std::vector<std::string> rows;
        std::vector<std::int64_t> ids;
        std::vector<view::ArchiveCells> cells;
        for (std::size_t i : order) {
            rows.push_back(std::move(l.archiveRows[i]));
            ids.push_back(l.archiveIds[i]);
            cells.push_back(std::move(l.archiveCells[i]));
        }
        l.archiveRows = std::move(rows);
        l.archiveIds = std::move(ids);
        l.archiveCells = std::move(cells);
    }
    if (ReportList* rl = reportList(Ctl::ArchiveList)) {
        // Set even when no header order is active, so that the list does not keep the mark of an
        // earlier one.
        rl->sortColumn = s.header.column;
        rl->sortReversed = s.header.reversed;
    }
    // Two cards may read alike; the selector's item data must follow the ids.
    if (l.vehicleIds != s.vehicleIds) s.vehicleItems.clear();
    s.vehicleIds = std::move(l.vehicleIds);
    s.refIds = std::move(l.refIds);
    // The ids have to be in place before the fills below: fillArchive restores the selection
    // through rowIds.
    s.rowIds = std::move(l.archiveIds);
    fillWithIds(Ctl::Vehicle, s.vehicleItems, std::move(l.vehicleItems), s.vehicleIds, vehicle);
    // The vehicle box keeps its own earlier choice, but this one follows the driver's reference,
    // wherever that was set.
    fillWithIds(Ctl::Comparison, s.refItems, std::move(l.refItems), s.refIds, p.driver.refId);
    fillArchive(std::move(l.archiveRows), std::move(l.archiveCells), keep);
    archiveSummaryUpdate();
}

void archiveSummaryUpdate() {
    Program& p = program();
    auto sel = archiveSelectionIds();
    view::ArchiveSummary s = view::archiveSummary(p.db.db, sel, archivePage().rowIds.size(), shownCurrent(), shownRef(),
                                                  win().exportRunning);
    set(Ctl::RecentLabel, s.selection);
    set(Ctl::Repeatability, s.details);
    // This also decides what the menu of moreArchive offers, since the menu copies the enabled
    // state of the buttons.
    for (const auto& [id, on] : s.enabled) enable(id, on);
}

Status handleArchiveAction(Ctl id) {
    if (win().modal) return {};
    // Lives until the function returns, so the questions and dialogs of the operation all run
    // inside it.
    ModalScope modal;
    view::ArchiveEnv env = archiveEnv();
    switch (id) {
        case Ctl::MakeCopy: return view::archiveCopyNow(env);
        case Ctl::RestoreCopy: return view::restoreArchive(env);
        case Ctl::CopiesFolder: return view::openArchiveFolder(env);
        case Ctl::DeleteSelected: case Ctl::DeleteVisible: {
            // The ids are copied under the lock, which is released before deleteArchiveRuns asks
            // its question. Being ids and not rows, they still name the same runs if the list is
            // rebuilt meanwhile.
            IdSet ids;
            {
                std::lock_guard<std::mutex> lock(globalLock());
                if (id == Ctl::DeleteSelected) {
                    for (std::int64_t i : archiveSelectionIds()) ids.insert(i);
                } else {
                    // Visible means every row that passed the filters, including those scrolled
                    // out of sight.
                    ids.insert(archivePage().rowIds.begin(), archivePage().rowIds.end());
                }
            }
            return view::deleteArchiveRuns(env, ids);
        }
        default: return {};
    }
}

Status moreArchive() {
    HMENU menu = CreatePopupMenu();
    if (!menu) return fail("Nie można otworzyć menu");
    for (Ctl id : view::kArchiveMenu) {
        HWND h = control(id);
        UINT flags = MF_STRING;
        if (!h || !IsWindowEnabled(h)) flags |= MF_GRAYED | MF_DISABLED;
        // The item's command is the number of its control, so ctlOf can turn the choice back into
        // the control.
        AppendMenuW(menu, flags, static_cast<UINT_PTR>(number(id)), wide(get(id)).c_str());
    }
    POINT pt{};
    GetCursorPos(&pt);
    int chosen;
    {
        // The scope has to end before the choice is acted on: handleArchiveAction returns at once
        // while a modal state is set.
        ModalScope modal;
        // TPM_RETURNCMD makes the call return the chosen command, or 0 when the menu was
        // dismissed.
        chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, pt.x, pt.y, 0, win().hwnd, nullptr);
    }
    DestroyMenu(menu);
    if (chosen == 0) return {};
    Ctl picked = ctlOf(chosen);
    // A range test, so it depends on the order in which the Ctl values from DeleteVisible to
    // CopiesFolder are declared.
    if (within(picked, Ctl::DeleteVisible, Ctl::CopiesFolder)) return handleArchiveAction(picked);
    // The import opens its own file dialog: it runs as the button's click,
    // once this menu is gone.
    if (view::isDialogAction(picked)) {
        PostMessageW(win().hwnd, WM_COMMAND, MAKEWPARAM(chosen, BN_CLICKED), 0);
        return {};
    }
    return command(picked, 0);
}

}  // namespace vt::ui
