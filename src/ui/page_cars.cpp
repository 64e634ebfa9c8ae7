// The vehicle list page "cars": search the cards, correct a card's data,
// load a card into the measurement form, or list its runs in the archive.
#include <algorithm>
#include <mutex>

#include "app/page_titles.h"
#include "capture/global_lock.h"
#include "store/archive_copy.h"
#include "ui/archive_pages.h"
#include "ui/list_views.h"
#include "ui/page_hooks.h"
#include "ui/pages.h"
#include "ui/program.h"
#include "ui/registry.h"
#include "ui/run_form.h"
#include "ui/window_state.h"
#include "view/archive_lists.h"
#include "view/cars_layout.h"
#include "view/cards_rules.h"
#include "view/form_profile.h"

namespace vt::ui {

namespace {

// Ids of the listed cards, parallel to carRows().cells: index i in both is row i of the list.
// listCars replaces the two together, and itemID reads the selected card's id from here, with 0
// treated as no card.
std::vector<std::int64_t>& cardIds() {
    static std::vector<std::int64_t> ids;
    return ids;
}

// The rows the list shows (it is virtual and asks for visible cells only)
// and the order its header chose.
struct CarRows {
    // Read by the cell callback of setupCarsList whenever the list asks for text, so it must match
    // the row count last given to setReportRows.
    std::vector<view::CarCells> cells;
    // A column below 0 means no header was chosen and listCars keeps the order view::listCars
    // gave. The choice outlives a new search, because listCars reads it and does not reset it.
    view::HeaderSort header;
};
CarRows& carRows() {
    static CarRows r;
    return r;
}

// Row of the card with that id selected, told to no one (as CB_SETCURSEL
// was); none when the card is not listed.
void selectCard(std::int64_t id) {
    QuietSelection quiet;
    // Clearing comes first; without it an id that is not found would leave the old row selected.
    selectRow(Ctl::CarsList, -1, false);
    for (std::size_t i = 0; i < cardIds().size(); ++i)
        if (cardIds()[i] == id) {
            selectRow(Ctl::CarsList, static_cast<int>(i), true);
            // FALSE asks for the whole row to be scrolled into view, not just a part of it.
            if (HWND h = control(Ctl::CarsList)) SendMessageW(h, LVM_ENSUREVISIBLE, i, FALSE);
        }
}

// Lock held.
void showCar() {
    Program& p = program();
    std::int64_t id = itemID(cardIds(), Ctl::CarsList);
    const Json* card = id != 0 ? find(p.db.db.vehicles, id) : nullptr;
    // Without a card the texts are default ones, so the edits lose the previous card's data as
    // well as being disabled.
    view::CardTexts t = card ? view::cardTexts(*card) : view::CardTexts{};
    for (int i = 0; i < 8; ++i) {
        set(Ctl::CarsEditFirst + i, t[static_cast<std::size_t>(i)]);
        enable(Ctl::CarsEditFirst + i, card != nullptr);
    }
    // CarsArchive is not in this group because showArchiveOf(0) needs no card.
    for (Ctl b : {Ctl::CarsSave, Ctl::CarsLoad, Ctl::CarsRuns}) enable(b, card != nullptr);
}

// Lock held. The first row is selected, as the drop-down chose its first
// item; `keep` (a card id) is selected instead when it is listed.
void listCars(std::int64_t keep = 0) {
    // Rebuilds the list from the database and the search text, then selects a row and fills the
    // edits.
    view::CarList l = view::listCars(program().db.db, get(Ctl::CarsSearch));
    CarRows& r = carRows();
    if (r.header.column >= 0) {
        // One order is computed from the cells and applied to both vectors. Sorting only one of
        // them would make a row show one card and act on another.
        auto order = view::carSortOrder(l.cells, static_cast<view::CarColumn>(r.header.column), r.header.reversed);
        l.cells = view::inOrder(std::move(l.cells), order);
        l.ids = view::inOrder(std::move(l.ids), order);
    }
    if (ReportList* rl = reportList(Ctl::CarsList)) {
        rl->sortColumn = r.header.column;
        rl->sortReversed = r.header.reversed;
    }
    // Cells and ids are replaced before setReportRows, since the virtual list fetches its text
    // through the callback that reads them.
    r.cells = std::move(l.cells);
    cardIds() = std::move(l.ids);
    setReportRows(Ctl::CarsList, static_cast<int>(cardIds().size()), true);
    const auto& ids = cardIds();
    bool listed = std::find(ids.begin(), ids.end(), keep) != ids.end();
    // With ids 4, 9, 2 a keep of 9 selects 9, while a keep of 7 or 0 selects 4. An empty list
    // passes 0, which matches no row.
    selectCard(keep != 0 && listed ? keep : ids.empty() ? 0 : ids.front());
    // selectCard is quiet, so carEvent hears of no new selection and the edits have to be filled
    // here.
    showCar();
}

// Takes the global lock itself, so it must not be called with the lock held. The checks before it
// drop a click that comes during a dialog or a tick, and the range check keeps the later cast to
// CarColumn valid.
void sortCars(int column) {
    WindowState& w = win();
    if (w.modal || w.tickRunning || column < 0 || column >= view::kCarColumns) return;
    std::lock_guard<std::mutex> lock(globalLock());
    CarRows& r = carRows();
    r.header = view::clickHeader(r.header, column);
    // The selected id is read before listCars replaces cardIds, so the same card stays selected in
    // its new row.
    listCars(itemID(cardIds(), Ctl::CarsList));
}

void setupCarsList() {
    ReportList l;
    l.columns = view::carColumns();
    // Captures nothing and looks the rows up at each call, so it follows every listCars without
    // being set again. A row or column out of range gives empty text.
    l.cell = [](int row, int column) -> std::string {
        const auto& cells = carRows().cells;
        if (row < 0 || static_cast<std::size_t>(row) >= cells.size() || column < 0 || column >= view::kCarColumns) return {};
        return cells[static_cast<std::size_t>(row)].text[column];
    };
    l.headerClick = sortCars;
    setupReportList(Ctl::CarsList, std::move(l));
}

// Lock held, id not 0. The eight edits are read by the same offsets showCar uses to fill them.
void saveCard(std::int64_t id) {
    Program& p = program();
    view::CardTexts typed;
    for (int i = 0; i < 8; ++i) typed[static_cast<std::size_t>(i)] = get(Ctl::CarsEditFirst + i);
    // A failure returns before the list is rebuilt, so what was typed stays in the edits for
    // correction.
    if (Status s = view::saveCardFields(p.db, id, typed); !s) {
        setStatus(s.error().message);
        return;
    }
    refreshArchive();
    // The new data can change the card's place or take it out of the search. In the second case
    // the card is no longer listed and the first row is selected instead.
    listCars(id);
    setStatus("Zapisano kartę. Dane historyczne pozostały bez zmian.");
}

void loadIntoForm(std::int64_t id) {
    Program& p = program();
    // The filter is lifted before refreshArchive, so that a card that is no favourite can be found
    // in vehicleIds below.
    archivePage().favouritesOnly = false;
    set(Ctl::AllCars, "Wszystkie auta");
    refreshArchive();
    std::size_t at = view::indexOfId(archivePage().vehicleIds, id);
    // Position 0 counts as not found. The favourites filter stays off even when this returns
    // early.
    if (id == 0 || at == 0) return;
    // Selected before loadVehicle, which is passed no card id and has to learn the choice from the
    // form.
    formControls().select(Ctl::Vehicle, static_cast<int>(at));
    view::loadVehicle(formControls(), formState(), p.db.db.vehicles);
    set(Ctl::RunName, "Nazwa pomiaru");
    switchPage(Page::Run);
}

// Lock held. The callers pass 0 to show the runs of all vehicles.
void showArchiveOf(std::int64_t vehicle) {
    archivePage().vehicleFilter = vehicle;
    // Setting the text of an edit raises EN_CHANGE at once; quiet marks that change as the
    // program's own while it lasts.
    archivePage().quiet = true;
    set(Ctl::ArchiveSearch, "");
    archivePage().quiet = false;
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the vehicleFilter set above is not overwritten
    // through a selection event.
    if (HWND h = control(Ctl::ArchiveVehicleFilter)) SendMessageW(h, CB_SETCURSEL, 0, 0);
    switchPage(Page::Db);
}

void createCars() {
    Program& p = program();
    p.app.pageTitles.add(pageKey(Page::Cars), kCarsPageTitle);
    makeControl(Ctl::Vehicles, L"BUTTON", view::kVehiclesCaption, Page::Db, kPushButton);
    makeControl(Ctl::MoreOptions, L"BUTTON", view::kMoreOptionsCaption, Page::Db, kPushButton);
    makeControl(Ctl::CarsSearchLabel, L"STATIC", view::kCarsSearchCaption, Page::Cars, kLabel);
    makeControl(Ctl::CarsSearch, L"EDIT", "", Page::Cars, kEdit);
    makeControl(Ctl::CarsList, WC_LISTVIEWW, "", Page::Cars, kReportListSingle);
    setupCarsList();
    for (int i = 0; i < 8; ++i) {
        makeControl(Ctl::CarsLabelFirst + i, L"STATIC", view::kCarsLabels[static_cast<std::size_t>(i)], Page::Cars, kLabel);
        makeControl(Ctl::CarsEditFirst + i, L"EDIT", "", Page::Cars, kEdit);
    }
    // Relies on four consecutive ids from CarsSave on, in the order of view::kCarsButtons.
    for (int i = 0; i < 4; ++i)
        makeControl(Ctl::CarsSave + i, L"BUTTON", view::kCarsButtons[static_cast<std::size_t>(i)], Page::Cars, kPushButton);
    makeControl(Ctl::AllVehicles, L"BUTTON", view::kAllVehiclesCaption, Page::Db, kPushButton);
}

PageModule carsModule([] {
    onCreate(CreateSlot::ArchiveExtras, createCars);
});

}  // namespace

// Returns true when the event was taken. It locks for itself, so callers must not hold the global
// lock.
bool carEvent(Ctl c, int n) {
    if (c == Ctl::CarsSearch && n == EN_CHANGE) {
        std::lock_guard<std::mutex> lock(globalLock());
        // No card is kept here: each change of the search text selects the first hit.
        listCars();
        return true;
    }
    // The list tells a new selection as a list box does (code 1), once it
    // has settled.
    if (c == Ctl::CarsList && n == LBN_SELCHANGE) {
        std::lock_guard<std::mutex> lock(globalLock());
        showCar();
        return true;
    }
    if (n != BN_CLICKED) return false;
    // Handled before the lock below is taken, so moreArchive runs without it.
    if (c == Ctl::MoreOptions) {
        if (Status s = moreArchive(); !s) showError(s.error());
        return true;
    }
    std::lock_guard<std::mutex> lock(globalLock());
    Program& p = program();
    // Refuses even the buttons that only change the page while a measurement or performance run is
    // active.
    if (p.busy() || p.receiver.performance.running) {
        setStatus("Najpierw zakończ pomiar");
        return true;
    }
    std::int64_t card = itemID(cardIds(), Ctl::CarsList);
    switch (c) {
        case Ctl::Vehicles:
            listCars();
            switchPage(Page::Cars);
            break;
        case Ctl::CarsSave:
            if (card != 0) saveCard(card);
            break;
        // Passes 0 on as well; loadIntoForm tests for it.
        case Ctl::CarsLoad: loadIntoForm(card); break;
        case Ctl::CarsRuns:
            if (card != 0) showArchiveOf(card);
            break;
        case Ctl::CarsArchive: case Ctl::AllVehicles: showArchiveOf(0); break;
        default: break;
    }
    return true;
}

}  // namespace vt::ui
