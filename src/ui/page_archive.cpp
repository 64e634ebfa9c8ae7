// The archive page "db": the three lists and their filters, the selection
// of the archive list with the buttons it enables, opening a run and
// choosing a reference, "Porównaj dwa" and "SERIA → nowy MOD", copies,
// restore and delete with their questions, the "Więcej opcji…" menu, the
// diagnostic export of the GPS page and the daily copy of the tick.
#include <windows.h>
#include <commdlg.h>

#include <cstdio>
#include <mutex>

#include "capture/daily_copy.h"
#include "capture/global_lock.h"
#include "store/archive_copy.h"
#include "ui/archive_pages.h"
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

namespace vt::ui {

namespace {

constexpr UINT kCueBanner = 0x1501;  // EM_SETCUEBANNER

// The modal-dialog flag for the life of one action: every way out clears it.
struct ModalScope {
    ModalScope() { win().modal = true; }
    ~ModalScope() { win().modal = false; }
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;
};

void repaintChart() {
    invalidateLogical(win().chart);
}

void fillWithIds(int id, std::vector<std::string>& shown, std::vector<std::string>&& items,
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
    HWND list = control(81);
    if (!list) return;
    ArchivePage& s = archivePage();
    IdSet kept(keep.begin(), keep.end());
    bool same = rows == s.rows;
    QuietSelection quiet;
    if (!same) {
        s.rows = std::move(rows);
        s.cells = std::move(cells);
        selectRow(81, -1, false);
    }
    setReportRows(81, static_cast<int>(s.rows.size()), !same);
    for (std::size_t i = 0; i < s.rowIds.size(); ++i) {
        bool on = kept.contains(s.rowIds[i]);
        if (rowSelected(81, static_cast<int>(i)) != on) selectRow(81, static_cast<int>(i), on);
    }
}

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
        if (row < 0 || static_cast<std::size_t>(row) >= cells.size() || column < 0 || column >= view::kArchiveColumns)
            return {};
        return cells[static_cast<std::size_t>(row)].text[column];
    };
    l.headerClick = sortByHeader;
    setupReportList(81, std::move(l));
}

view::ListFilters filters() {
    view::ListFilters f;
    f.search = get(340);
    f.labelFilter = get(341);
    f.sortKey = get(342);
    f.vehicleFilter = archivePage().vehicleFilter;
    f.favouritesOnly = archivePage().favouritesOnly;
    return f;
}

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
        selectRow(81, -1, on);
    }
    archiveSummaryUpdate();
}

// --- actions of the dispatcher (lock held) ------------------------------

Status openSelected(int) {
    Program& p = program();
    std::int64_t id = itemID(archivePage().rowIds, 81);
    if (id == 0) return fail("Wybierz pomiar");
    resetChartView();
    view::openRun(p.driver, p.db.db, id);
    switchPage("run");
    return {};
}

Status referenceSelected(int) {
    Program& p = program();
    resetChartView();
    view::setRef(p.driver, p.db.db, itemID(archivePage().rowIds, 81));
    refreshArchive();
    switchPage("run");
    repaintChart();
    return {};
}

Status referenceChosen(int) {
    Program& p = program();
    resetChartView();
    view::setRef(p.driver, p.db.db, itemID(archivePage().refIds, 30));
    refreshArchive();
    repaintChart();
    return {};
}

Status favouritesOnly(int) {
    archivePage().favouritesOnly = !archivePage().favouritesOnly;
    set(161, archivePage().favouritesOnly ? "★ Ulubione" : "Wszystkie auta");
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
    auto e = view::selectedArchiveExport(p.db.db, sel, shownCurrent(), shownRef());
    if (!e) return std::unexpected(e.error());
    resetChartView();
    view::setRef(p.driver, p.db.db, recordId(vt::get(*e, "report_reference")));
    refreshArchive();
    view::openRun(p.driver, p.db.db, recordId(*e));
    switchPage("run");
    repaintChart();
    return {};
}

Status stockToMod() {
    Program& p = program();
    auto sel = archiveSelectionIds();
    if (sel.size() != 1) {
        setStatus("Wybierz jeden pomiar SERIA");
        return {};
    }
    const Run* r = find(p.db.db.runs, sel.front());
    if (!r || r->demo() || r->label() != "BASE") return fail("Wybierz rzeczywistą SERIĘ");
    std::int64_t id = recordId(*r), vehicle = vehicleIdOf(*r);
    Json profile = r->profile();
    formState().pendingCatalog.reset();
    formState().nextRunName.clear();
    archivePage().favouritesOnly = false;
    set(161, "Wszystkie auta");
    set(312, "Nazwa pomiaru");
    refreshArchive();
    view::FormAccess& form = formControls();
    form.select(11, 0);
    if (vehicle != 0) {
        std::size_t at = view::indexOfId(archivePage().vehicleIds, vehicle);
        if (at != 0) form.select(11, static_cast<int>(at));
    }
    setChecked(131, true);
    setChecked(24, isTrue(profile, "coast"));
    view::loadParameters(form, &profile);
    // The catalog's "Masa katalogowa" no longer describes the mass shown.
    form.setText(view::formid::vehicleLabel, "Pojazd z bazy");
    form.select(23, 0);
    for (int b : {164, 165})
        if (HWND h = control(b)) InvalidateRect(h, nullptr, FALSE);
    resetChartView();
    view::setRef(p.driver, p.db.db, id);
    refreshArchive();
    switchPage("run");
    repaintChart();
    setStatus("Wczytano parametry SERII. Sprawdź pogodę i rozpocznij MOD.");
    return {};
}

// --- the archive page's own events, before the dispatcher ----------------

bool archiveEvent(int id, int code, HWND) {
    if (!archivePage().ready) return false;
    if ((id == 340 && code == EN_CHANGE) || ((id == 341 || id == 342) && code == CBN_SELCHANGE)) {
        if (archivePage().quiet) return true;
        std::lock_guard<std::mutex> lock(globalLock());
        refreshArchive();
        return true;
    }
    if (id == 345 || id == 346 || (id >= 390 && id <= 415)) return carEvent(id, code);
    if (code != BN_CLICKED) return false;
    Status result;
    if (id == 334) {
        std::lock_guard<std::mutex> lock(globalLock());
        result = program().driver.exportDiagnosticLog();
    } else if (id == 343 || id == 344) {
        std::lock_guard<std::mutex> lock(globalLock());
        if (program().busy() || program().receiver.performance.running) {
            setStatus("Zakończ pomiar");
        } else {
            result = id == 343 ? compareTwo() : stockToMod();
        }
    } else {
        return false;
    }
    if (!result) showError(result.error());
    return true;
}

// --- dialogs: restore picker and the questions ---------------------------

Result<std::string> pickCopy(const std::string& folder) {
    std::wstring buf(32768, L'\0');
    std::wstring dir = wide(folder);
    static const wchar_t filter[] = L"Kopia pomiarów (*.json)\0*.json\0\0";
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = win().hwnd;
    ofn.lpstrFilter = filter;
    ofn.lpstrFile = buf.data();
    ofn.nMaxFile = static_cast<DWORD>(buf.size());
    ofn.lpstrInitialDir = dir.c_str();
    ofn.lpstrTitle = L"Wybierz lokalną kopię pomiarów";
    ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    BOOL picked = GetOpenFileNameW(&ofn);
    // Where the dialog was, the window draws itself again at once.
    RedrawWindow(win().hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    if (!picked) {
        DWORD code = CommDlgExtendedError();
        if (code == 0) return std::string();
        char text[64];
        std::snprintf(text, sizeof text, "Okno kopii: 0x%lX", static_cast<unsigned long>(code));
        return fail(text);
    }
    return narrow(buf.c_str());
}

view::Answer ask(const view::Question& q) {
    UINT flags = q.withCancel ? (MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3) : (MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    int r = MessageBoxW(win().hwnd, wide(q.text).c_str(), wide(q.caption).c_str(), flags);
    if (r == IDYES) return view::Answer::yes;
    if (r == IDNO) return view::Answer::no;
    return view::Answer::cancel;
}

view::ArchiveEnv archiveEnv() {
    Program& p = program();
    view::ArchiveEnv env;
    env.db = &p.db;
    env.lock = &globalLock();
    env.busy = [] { return program().busy(); };
    env.folder = [] { return archiveDirFor(program().programFile); };
    env.pickCopy = [] () -> Result<std::string> {
        auto dir = archiveDirFor(program().programFile);
        if (!dir) return std::unexpected(dir.error());
        return pickCopy(*dir);
    };
    env.ask = ask;
    env.window = win().hwnd;
    env.status = [](const std::string& t) { setStatus(t); };
    env.forget = [](const IdSet& ids) {
        Program& pr = program();
        if (ids.contains(pr.driver.currentRunId) || ids.contains(pr.driver.refId)) resetChartView();
        view::forgetDeleted(pr.driver, pr.receiver, ids);
        syncRunState();
        repaintChart();
    };
    env.refresh = [] { refreshArchive(); };
    return env;
}

DailyCopy& dailyCopy() {
    static DailyCopy d;
    return d;
}

void createArchiveControls() {
    makeControl(340, L"EDIT", "", "db", kEdit);
    if (HWND h = control(340))
        SendMessageW(h, kCueBanner, TRUE, reinterpret_cast<LPARAM>(L"Szukaj auta lub pomiaru"));
    makeControl(341, L"COMBOBOX", "", "db", kDropDown);
    fillCombo(341, {"Wszystkie", "SERIA", "MOD"}, 0);
    makeControl(342, L"COMBOBOX", "", "db", kDropDown);
    fillCombo(342, {"Data", "Pojazd", "Moc", "Moment"}, 0);
    makeControl(343, L"BUTTON", "Porównaj dwa", "db", kPushButton);
    makeControl(344, L"BUTTON", "SERIA → nowy MOD", "db", kPushButton);
    makeControl(330, L"BUTTON", "Pogoda ręczna", "gps", kCheckBox);
    makeControl(334, L"BUTTON", "Eksport diagnostyki", "gps", kPushButton);
}

// After the card pages exist: the archive buttons offered by the menu leave
// the page, and the page's events are handled from now on.
void finishArchiveControls() {
    for (int id : view::kArchiveMenu) setTag(id, "hidden");
    setupArchiveList();
    archivePage().ready = true;
}

Status dialogAction(int id) { return handleArchiveAction(id); }

PageModule archiveModule([] {
    onCreate(CreateSlot::ArchiveExtras, createArchiveControls);
    onCreate(CreateSlot::Performance, finishArchiveControls);
    onRefreshLists([] { refreshArchive(); });
    onPageShown("db", [] { refreshArchive(); });
    onLayout("db", [](int, int) { showControl(413, archivePage().vehicleFilter != 0); });
    onPreCommand(archiveEvent);
    onSelect(81, [](int) {
        archiveSummaryUpdate();
        return Status{};
    });
    onSelect(30, referenceChosen);
    onClick(82, openSelected);
    onClick(83, referenceSelected);
    onClick(161, favouritesOnly);
    onClick(170, [](int) {
        selectAll(true);
        return Status{};
    });
    onClick(171, [](int) {
        selectAll(false);
        return Status{};
    });
    for (int id = 172; id <= 176; ++id) onDialogAction(id, [id] { return dialogAction(id); });
    onDriverHooks([](DriverHooks& h) {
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
    win().chartDragging = false;
}

ArchivePage& archivePage() {
    static ArchivePage s;
    return s;
}

std::vector<std::int64_t> archiveSelectionIds() {
    std::vector<std::int64_t> out;
    const auto& ids = archivePage().rowIds;
    for (int row : selectedRows(81))
        if (static_cast<std::size_t>(row) < ids.size()) out.push_back(ids[static_cast<std::size_t>(row)]);
    return out;
}

const Run* currentStoredRun() {
    Program& p = program();
    return p.driver.currentRunId > 0 ? find(p.db.db.runs, p.driver.currentRunId) : nullptr;
}

void retakeShownRuns() {
    Program& p = program();
    if (p.driver.currentRun) {
        if (const Run* r = find(p.db.db.runs, p.driver.currentRunId)) p.driver.currentRun = *r;
    }
    if (p.driver.refRun) {
        if (const Run* r = find(p.db.db.runs, p.driver.refId)) p.driver.refRun = *r;
    }
}

void refreshArchive() {
    if (!archivePage().ready && !control(81)) return;
    Program& p = program();
    ArchivePage& s = archivePage();
    std::int64_t vehicle = itemID(s.vehicleIds, 11);
    std::vector<std::int64_t> keep = archiveSelectionIds();
    view::ListFilters f = filters();
    // Another order chosen in the sort selector drops the header's.
    if (f.sortKey != s.sortKey) s.header = {};
    s.sortKey = f.sortKey;
    // What the lists read of each run is read once per change of the
    // database, not at every keystroke of a search.
    static view::RunIndex index;
    view::RunLists l = view::buildLists(p.db.db, f, index, p.db.changes);
    if (s.header.column >= 0) {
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
    if (ReportList* rl = reportList(81)) {
        rl->sortColumn = s.header.column;
        rl->sortReversed = s.header.reversed;
    }
    // Two cards may read alike; the selector's item data must follow the ids.
    if (l.vehicleIds != s.vehicleIds) s.vehicleItems.clear();
    s.vehicleIds = std::move(l.vehicleIds);
    s.refIds = std::move(l.refIds);
    s.rowIds = std::move(l.archiveIds);
    fillWithIds(11, s.vehicleItems, std::move(l.vehicleItems), s.vehicleIds, vehicle);
    fillWithIds(30, s.refItems, std::move(l.refItems), s.refIds, p.driver.refId);
    fillArchive(std::move(l.archiveRows), std::move(l.archiveCells), keep);
    archiveSummaryUpdate();
}

void archiveSummaryUpdate() {
    Program& p = program();
    auto sel = archiveSelectionIds();
    view::ArchiveSummary s = view::archiveSummary(p.db.db, sel, archivePage().rowIds.size(), shownCurrent(), shownRef(),
                                                  win().exportRunning);
    set(160, s.selection);
    set(86, s.details);
    for (const auto& [id, on] : s.enabled) enable(id, on);
}

Status handleArchiveAction(int id) {
    if (win().modal) return {};
    ModalScope modal;
    view::ArchiveEnv env = archiveEnv();
    switch (id) {
        case 174: return view::archiveCopyNow(env);
        case 175: return view::restoreArchive(env);
        case 176: return view::openArchiveFolder(env);
        case 172: case 173: {
            IdSet ids;
            {
                std::lock_guard<std::mutex> lock(globalLock());
                if (id == 172) {
                    for (std::int64_t i : archiveSelectionIds()) ids.insert(i);
                } else {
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
    for (int id : view::kArchiveMenu) {
        HWND h = control(id);
        UINT flags = MF_STRING;
        if (!h || !IsWindowEnabled(h)) flags |= MF_GRAYED | MF_DISABLED;
        AppendMenuW(menu, flags, static_cast<UINT_PTR>(id), wide(get(id)).c_str());
    }
    POINT pt{};
    GetCursorPos(&pt);
    win().modal = true;
    int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, pt.x, pt.y, 0, win().hwnd, nullptr);
    win().modal = false;
    DestroyMenu(menu);
    if (chosen == 0) return {};
    if (chosen >= 173 && chosen <= 176) return handleArchiveAction(chosen);
    // The import opens its own file dialog: it runs as the button's click,
    // once this menu is gone.
    if (view::isDialogAction(chosen)) {
        PostMessageW(win().hwnd, WM_COMMAND, MAKEWPARAM(chosen, BN_CLICKED), 0);
        return {};
    }
    return command(chosen, 0);
}

}  // namespace vt::ui
