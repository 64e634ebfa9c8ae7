// The names page "names": a name for the next runs without a card, a new
// name for one stored run, or a vehicle renamed with those of its runs that
// have no name of their own.
#include <algorithm>

#include "app/page_titles.h"
#include "store/archive_copy.h"
#include "ui/archive_pages.h"
#include "ui/page_hooks.h"
#include "ui/pages.h"
#include "ui/program.h"
#include "ui/dpi.h"
#include "ui/registry.h"
#include "ui/run_form.h"
#include "ui/theme.h"
#include "ui/window_state.h"
#include "view/archive_runs.h"
#include "view/names_rules.h"

namespace vt::ui {

namespace {

struct NamesState {
    std::int64_t target = 0;  // the run edited; 0: the next-run name
    // Where Back and a successful save lead.
    Page returnPage = Page::Run;
    // Decided when the page opens; the layout runs without the lock.
    bool vehicleButton = false, assignButton = false, lastRunButton = false;
};
NamesState& names() {
    static NamesState s;
    return s;
}

// Keeps the stored name and the button caption in step. An empty name means none was given, and
// openNames then proposes one.
void setNextRunName(const std::string& name) {
    formState().nextRunName = name;
    set(Ctl::RunName, view::nextRunCaption(name));
}

// Lock held, from the dispatcher.
Status openNames(Ctl c) {
    Program& p = program();
    if (p.busy() || p.receiver.performance.running) return fail("Najpierw zakończ pomiar");
    NamesState& s = names();
    // RenameLast is pressed on the names page itself. Without this test the page would become its
    // own return page and Back would lead nowhere.
    if (win().page != Page::Names) s.returnPage = win().page;
    // RunName takes neither branch below and keeps 0, which selects the next-run mode.
    s.target = 0;
    if (c == Ctl::EditName) {
        auto sel = archiveSelectionIds();
        if (sel.size() != 1) return fail("Zaznacz jeden pomiar");
        s.target = sel.front();
    } else if (c == Ctl::RenameLast) {
        if (p.driver.currentRunId <= 0) return fail("Brak pomiaru");
        s.target = p.driver.currentRunId;
    }
    const Run* target = s.target ? find(p.db.db.runs, s.target) : nullptr;
    if (s.target) {
        // Catches both an id whose run is not in the database and a demo run. The target is
        // cleared so that no later command acts on it.
        if (!target || target->demo()) {
            s.target = 0;
            return fail("Wybierz rzeczywisty pomiar");
        }
        set(Ctl::Name, str(target->profile(), "name"));
        set(Ctl::NameInfo, "Pomiar #" + std::to_string(s.target) + " • zmiana nazwy nie zmienia wyniku");
        set(Ctl::SaveName, "Zapisz nazwę tylko tego pomiaru");
        set(Ctl::NameStatus, "Zmiana nazwy pojazdu obejmuje jego pomiary bez indywidualnej nazwy.");
    } else {
        // The proposal is the name given earlier, else that of the selected card, else that of the
        // pending catalog entry. With no earlier name and card 5 selected, card 5's name is shown;
        // if card 5 is not found, the catalog entry is tried.
        std::string name = formState().nextRunName;
        if (name.empty()) {
            std::int64_t card = formControls().selectedData(Ctl::Vehicle);
            if (const Json* v = card ? find(p.db.db.vehicles, card) : nullptr)
                name = str(*v, "name");
            else if (formState().pendingCatalog)
                name = str(*formState().pendingCatalog, "name");
        }
        set(Ctl::Name, name);
        set(Ctl::NameInfo, "Nazwa kolejnych przejazdów — bez zakładania karty pojazdu.");
        set(Ctl::SaveName, "Zastosuj nazwę do następnych pomiarów");
        set(Ctl::NameStatus, "Puste pole przywraca domyślną nazwę z bazy lub katalogu.");
    }
    const Run* current = currentStoredRun();
    // Renaming the vehicle needs a run that is tied to a card.
    s.vehicleButton = target && vehicleIdOf(*target) > 0;
    s.assignButton = target != nullptr;
    // Offered only in next-run mode, and only when the current run is stored and is no demo.
    s.lastRunButton = !target && current && !current->demo();
    // The three flags must be set before this call, because the layout it triggers runs
    // showTargetButtons, which reads them.
    switchPage(Page::Names);
    // Focus comes after the switch, once the edit is visible.
    if (HWND h = control(Ctl::Name)) SetFocus(h);
    return {};
}

// Lock held, from the dispatcher. Handles all the buttons of this page and the two that open it
// from elsewhere; the target decides whether saving renames a stored run or names the next ones.
Status namesCommand(Ctl c) {
    Program& p = program();
    if (p.busy() || p.receiver.performance.running) return fail("Najpierw zakończ pomiar");
    NamesState& s = names();
    if (c == Ctl::RunName || c == Ctl::EditName || c == Ctl::RenameLast) return openNames(c);
    if (c == Ctl::NamesBack) {
        // Leaves without reading the edit, so typed text is dropped.
        switchPage(s.returnPage);
        return {};
    }
    if (c == Ctl::NamesAssign) {
        if (!s.target) return fail("Brak pomiaru");
        resetChartView();
        // The run is opened before the save page is shown, so that page meets the target as the
        // driver's run.
        view::openRun(p.driver, p.db.db, s.target);
        switchPage(Page::Save);
        return {};
    }
    if (win().page != Page::Names) return {};
    std::string typed = get(Ctl::Name);
    if (s.target) {
        Run* r = find(p.db.db.runs, s.target);
        // RenameVehicle goes through the run to its card, passing 0 when the run is gone; SaveName
        // changes the run alone. The result is an undo record, which storeOrUndo needs if storing
        // fails.
        Result<view::Undo> undo = c == Ctl::RenameVehicle ? view::renameSavedVehicle(p.db.db, r ? vehicleIdOf(*r) : 0, typed)
                                           : view::renameRun(r, typed);
        if (!undo) return std::unexpected(undo.error());
        // Both error returns come before the page switch, so the user stays here with the typed
        // text.
        if (Status st = view::storeOrUndo(p.db, *undo); !st) return st;
        // The shown runs and the archive lists are refreshed only after the new name has been
        // stored.
        retakeShownRuns();
        refreshArchive();
        switchPage(s.returnPage);
        setStatus("Zapisano nazwę");
        return {};
    }
    // Without a target there is no vehicle to rename, so RenameVehicle does nothing.
    if (c != Ctl::SaveName) return {};
    std::string name;
    // An empty edit skips cleanRunName and clears the next-run name; other text must pass it, and
    // an error leaves the old name in force.
    if (!typed.empty()) {
        auto clean = view::cleanRunName(typed);
        if (!clean) return std::unexpected(clean.error());
        name = *clean;
    }
    setNextRunName(name);
    switchPage(s.returnPage);
    setStatus("Zapisano nazwę kolejnych pomiarów");
    return {};
}

void createNames() {
    program().app.pageTitles.add(pageKey(Page::Names), "NAZWA POJAZDU / POMIARU");
    makeControl(Ctl::RunName, L"BUTTON", "Nazwa pomiaru", Page::Run, kPushButton);
    makeControl(Ctl::EditName, L"BUTTON", "Edytuj nazwę", Page::Db, kPushButton);
    makeControl(Ctl::NameLabel, L"STATIC", "Nazwa auta / przejazdu", Page::Names, kLabel);
    if (HWND h = control(Ctl::NameLabel)) setControlFont(h, theme().titleFont);
    makeControl(Ctl::Name, L"EDIT", "", Page::Names, kEdit);
    // EM_LIMITTEXT limits what the user types, not text set by the program, so a longer stored
    // name still appears whole.
    if (HWND h = control(Ctl::Name)) SendMessageW(h, EM_LIMITTEXT, view::kMaxNameLength, 0);
    makeControl(Ctl::NameInfo, L"STATIC", "", Page::Names, kLabel);
    makeControl(Ctl::SaveName, L"BUTTON", "Zapisz nazwę pomiaru", Page::Names, kPushButton);
    makeControl(Ctl::RenameVehicle, L"BUTTON", "Zmień nazwę pojazdu w bazie", Page::Names, kPushButton);
    makeControl(Ctl::NamesBack, L"BUTTON", "Wróć", Page::Names, kPushButton);
    makeControl(Ctl::NamesAssign, L"BUTTON", "Przypisz do bazy…", Page::Names, kPushButton);
    // Sits on the names page, which is why openNames can be entered while that page is already
    // shown.
    makeControl(Ctl::RenameLast, L"BUTTON", "Zmień nazwę ostatniego pomiaru", Page::Names, kPushButton);
    makeControl(Ctl::NameStatus, L"STATIC", "", Page::Names, kLabel);
}

// Runs as a layout hook and ignores the size. It has to follow the switch, which would otherwise
// leave all three buttons visible.
void showTargetButtons(int, int) {
    // The switch showed every control of the page; these three belong to
    // the target the page was opened for.
    const NamesState& s = names();
    showControl(Ctl::RenameVehicle, s.vehicleButton);
    showControl(Ctl::NamesAssign, s.assignButton);
    showControl(Ctl::RenameLast, s.lastRunButton);
}

PageModule namesModule([] {
    onCreate(CreateSlot::Names, createNames);
    onLayout(Page::Names, showTargetButtons);
    // One handler serves all seven ids and tells them apart by the id it is passed. A new button
    // must be added here and in namesCommand.
    for (Ctl id : {Ctl::RunName, Ctl::EditName, Ctl::SaveName, Ctl::RenameVehicle, Ctl::NamesBack, Ctl::NamesAssign, Ctl::RenameLast}) onClick(id, namesCommand);
});

}  // namespace

}  // namespace vt::ui
