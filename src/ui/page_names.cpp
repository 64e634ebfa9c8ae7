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
    std::string returnPage = "run";
    // Decided when the page opens; the layout runs without the lock.
    bool vehicleButton = false, assignButton = false, lastRunButton = false;
};
NamesState& names() {
    static NamesState s;
    return s;
}

void setNextRunName(const std::string& name) {
    formState().nextRunName = name;
    set(312, view::nextRunCaption(name));
}

// Lock held, from the dispatcher.
Status openNames(int c) {
    Program& p = program();
    if (p.busy() || p.receiver.performance.running) return fail("Najpierw zakończ pomiar");
    NamesState& s = names();
    if (win().page != "names") s.returnPage = win().page;
    s.target = 0;
    if (c == 313) {
        auto sel = archiveSelectionIds();
        if (sel.size() != 1) return fail("Zaznacz jeden pomiar");
        s.target = sel.front();
    } else if (c == 321) {
        if (p.driver.currentRunId <= 0) return fail("Brak pomiaru");
        s.target = p.driver.currentRunId;
    }
    const Run* target = s.target ? find(p.db.db.runs, s.target) : nullptr;
    if (s.target) {
        if (!target || target->demo()) {
            s.target = 0;
            return fail("Wybierz rzeczywisty pomiar");
        }
        set(315, str(target->profile(), "name"));
        set(316, "Pomiar #" + std::to_string(s.target) + " • zmiana nazwy nie zmienia wyniku");
        set(317, "Zapisz nazwę tylko tego pomiaru");
        set(322, "Zmiana nazwy pojazdu obejmuje jego pomiary bez indywidualnej nazwy.");
    } else {
        std::string name = formState().nextRunName;
        if (name.empty()) {
            std::int64_t card = formControls().selectedData(11);
            if (const Json* v = card ? find(p.db.db.vehicles, card) : nullptr)
                name = str(*v, "name");
            else if (formState().pendingCatalog)
                name = str(*formState().pendingCatalog, "name");
        }
        set(315, name);
        set(316, "Nazwa kolejnych przejazdów — bez zakładania karty pojazdu.");
        set(317, "Zastosuj nazwę do następnych pomiarów");
        set(322, "Puste pole przywraca domyślną nazwę z bazy lub katalogu.");
    }
    const Run* current = currentStoredRun();
    s.vehicleButton = target && vehicleIdOf(*target) > 0;
    s.assignButton = target != nullptr;
    s.lastRunButton = !target && current && !current->demo();
    switchPage("names");
    if (HWND h = control(315)) SetFocus(h);
    return {};
}

Status namesCommand(int c) {
    Program& p = program();
    if (p.busy() || p.receiver.performance.running) return fail("Najpierw zakończ pomiar");
    NamesState& s = names();
    if (c == 312 || c == 313 || c == 321) return openNames(c);
    if (c == 319) {
        switchPage(s.returnPage);
        return {};
    }
    if (c == 320) {
        if (!s.target) return fail("Brak pomiaru");
        resetChartView();
        view::openRun(p.driver, p.db.db, s.target);
        switchPage("save");
        return {};
    }
    if (win().page != "names") return {};
    std::string typed = get(315);
    if (s.target) {
        Run* r = find(p.db.db.runs, s.target);
        Result<view::Undo> undo = c == 318 ? view::renameSavedVehicle(p.db.db, r ? vehicleIdOf(*r) : 0, typed)
                                           : view::renameRun(r, typed);
        if (!undo) return std::unexpected(undo.error());
        if (Status st = view::storeOrUndo(p.db, *undo); !st) return st;
        retakeShownRuns();
        refreshArchive();
        switchPage(s.returnPage);
        setStatus("Zapisano nazwę");
        return {};
    }
    if (c != 317) return {};
    std::string name;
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
    addPageTitle(program().app, "names", "NAZWA POJAZDU / POMIARU");
    makeControl(312, L"BUTTON", "Nazwa pomiaru", "run", kPushButton);
    makeControl(313, L"BUTTON", "Edytuj nazwę", "db", kPushButton);
    makeControl(314, L"STATIC", "Nazwa auta / przejazdu", "names", kLabel);
    if (HWND h = control(314)) setControlFont(h, theme().titleFont);
    makeControl(315, L"EDIT", "", "names", kEdit);
    if (HWND h = control(315)) SendMessageW(h, EM_LIMITTEXT, view::kMaxNameLength, 0);
    makeControl(316, L"STATIC", "", "names", kLabel);
    makeControl(317, L"BUTTON", "Zapisz nazwę pomiaru", "names", kPushButton);
    makeControl(318, L"BUTTON", "Zmień nazwę pojazdu w bazie", "names", kPushButton);
    makeControl(319, L"BUTTON", "Wróć", "names", kPushButton);
    makeControl(320, L"BUTTON", "Przypisz do bazy…", "names", kPushButton);
    makeControl(321, L"BUTTON", "Zmień nazwę ostatniego pomiaru", "names", kPushButton);
    makeControl(322, L"STATIC", "", "names", kLabel);
}

void layoutNames(int W, int) {
    int w = std::min(W - 56, 700), x = (W - w) / 2;
    place(314, x, 140, w, 34);
    place(316, x, 181, w, 26);
    place(315, x, 218, w, 42);
    place(317, x, 280, w, 46);
    place(318, x, 338, w, 42);
    place(321, x, 338, w, 42);
    place(320, x, 390, w, 42);
    place(322, x, 448, w, 30);
    place(319, x, 500, 180, 40);
    // The switch showed every control of the page; these three belong to
    // the target the page was opened for.
    const NamesState& s = names();
    showControl(318, s.vehicleButton);
    showControl(320, s.assignButton);
    showControl(321, s.lastRunButton);
}

PageModule namesModule([] {
    onCreate(CreateSlot::Names, createNames);
    onLayout("names", layoutNames);
    for (int id : {312, 313, 317, 318, 319, 320, 321}) onClick(id, namesCommand);
});

}  // namespace

}  // namespace vt::ui
