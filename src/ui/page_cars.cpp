// The vehicle list page "cars": search the cards, correct a card's data,
// load a card into the measurement form, or list its runs in the archive.
#include <mutex>

#include "app/page_titles.h"
#include "capture/global_lock.h"
#include "store/archive_copy.h"
#include "ui/archive_pages.h"
#include "ui/page_hooks.h"
#include "ui/pages.h"
#include "ui/program.h"
#include "ui/registry.h"
#include "ui/run_form.h"
#include "ui/window_state.h"
#include "view/archive_lists.h"
#include "view/cards_rules.h"
#include "view/form_profile.h"

namespace vt::ui {

namespace {

// The id behind each row of list 392. listCars replaces it together with the rows, so a row number
// can always be turned into a card.
std::vector<std::int64_t>& cardIds() {
    static std::vector<std::int64_t> ids;
    return ids;
}

// Lock held.
void showCar() {
    Program& p = program();
    std::int64_t id = itemID(cardIds(), 392);
    // An id of 0 or a card that is gone leaves a null pointer; the eight fields are then emptied
    // and disabled, and so are the three buttons that need a card.
    const Json* card = id != 0 ? find(p.db.db.vehicles, id) : nullptr;
    view::CardTexts t = card ? view::cardTexts(*card) : view::CardTexts{};
    for (int i = 0; i < 8; ++i) {
        set(401 + i, t[static_cast<std::size_t>(i)]);
        enable(401 + i, card != nullptr);
    }
    for (int b : {409, 410, 411}) enable(b, card != nullptr);
}

// Lock held.
void listCars() {
    view::CarList l = view::listCars(program().db.db, get(391));
    // The ids go in before showCar, which translates the selected row through them. The search
    // always ends on row 0.
    cardIds() = l.ids;
    fillCombo(392, l.items, 0);
    showCar();
}

void saveCard(std::int64_t id) {
    Program& p = program();
    view::CardTexts typed;
    for (int i = 0; i < 8; ++i) typed[static_cast<std::size_t>(i)] = get(401 + i);
    if (Status s = view::saveCardFields(p.db, id, typed); !s) {
        // Nothing has been filled again at this point, so the typed text stays in the fields for
        // another try.
        setStatus(s.error().message);
        return;
    }
    refreshArchive();
    listCars();
    // listCars has just gone back to row 0, so the saved card is selected again. CB_SETCURSEL
    // sends no CBN_SELCHANGE, hence the second showCar.
    if (HWND h = control(392)) SendMessageW(h, CB_SETCURSEL, view::indexOfId(cardIds(), id), 0);
    showCar();
    setStatus("Zapisano kartę. Dane historyczne pozostały bez zmian.");
}

void loadIntoForm(std::int64_t id) {
    Program& p = program();
    archivePage().favouritesOnly = false;
    set(161, "Wszystkie auta");
    // Rebuilds the vehicle list with the favourites filter off, and the card's row is looked up in
    // that list.
    refreshArchive();
    std::size_t at = view::indexOfId(archivePage().vehicleIds, id);
    // Position 0 counts as not found. The page then stays open, though the favourites filter has
    // already been lifted.
    if (id == 0 || at == 0) return;
    // Selected first, because loadVehicle is not given the id and has only the form to tell it
    // which vehicle is meant.
    formControls().select(11, static_cast<int>(at));
    view::loadVehicle(formControls(), formState(), p.db.db.vehicles);
    set(312, "Nazwa pomiaru");
    switchPage("run");
}

// A vehicle of 0 lifts the filter. The search text and the label filter are cleared as well, so
// they cannot hide the vehicle's runs; the sort order and the favourites filter stay.
void showArchiveOf(std::int64_t vehicle) {
    archivePage().vehicleFilter = vehicle;
    // Stops archiveEvent from refreshing, and from taking the lock this thread already holds, when
    // the emptied field reports its change.
    archivePage().quiet = true;
    set(340, "");
    archivePage().quiet = false;
    if (HWND h = control(341)) SendMessageW(h, CB_SETCURSEL, 0, 0);
    // Showing the page "db" refreshes the archive through its page hook, so no refresh is needed
    // here.
    switchPage("db");
}

void createCars() {
    Program& p = program();
    addPageTitle(p.app, "cars", "ZAPISANE POJAZDY");
    makeControl(345, L"BUTTON", "Pojazdy", "db", kPushButton);
    makeControl(346, L"BUTTON", "Więcej opcji…", "db", kPushButton);
    makeControl(390, L"STATIC", "Szukaj auta", "cars", kLabel);
    makeControl(391, L"EDIT", "", "cars", kEdit);
    makeControl(392, L"COMBOBOX", "", "cars", kDropDown);
    static const char* labels[] = {"Marka i model", "Rok", "Silnik / wersja", "Rejestracja",
                                   "Klient", "Seryjne KM", "Seryjne Nm", "Uwagi"};
    // Label 393 + i goes with field 401 + i, and showCar, saveCard and layoutCars count on the
    // same order of the eight texts.
    for (int i = 0; i < 8; ++i) {
        makeControl(393 + i, L"STATIC", labels[i], "cars", kLabel);
        makeControl(401 + i, L"EDIT", "", "cars", kEdit);
    }
    static const char* buttons[] = {"Zapisz dane", "Wczytaj do pomiaru", "Pomiary pojazdu", "Całe archiwum"};
    for (int i = 0; i < 4; ++i) makeControl(409 + i, L"BUTTON", buttons[i], "cars", kPushButton);
    makeControl(413, L"BUTTON", "Wszystkie pojazdy", "db", kPushButton);
}

void layoutCars(int W, int) {
    place(390, 28, 143, 125, 24);
    place(391, 156, 135, 210, 35);
    place(392, 382, 135, W - 410, 290);
    for (int k = 0; k < 8; ++k) {
        // Even k goes left and odd k right, two to a row 75 high. At W = 1000 the right column
        // starts at 500, and a left field of 457 ends at 485.
        int x = k % 2 == 0 ? 28 : 28 + (W - 56) / 2;
        int y = 75 * (k / 2);
        place(393 + k, x, 190 + y, 220, 24);
        place(401 + k, x, 215 + y, (W - 85) / 2, 36);
    }
    // At W = 1000 the buttons start at 28, 264, 500 and 736 and are 226 wide, which leaves gaps of
    // 10.
    for (int k = 0; k < 4; ++k) place(409 + k, (W - 56) * k / 4 + 28, 510, (W - 95) / 4, 40);
}

PageModule carsModule([] {
    onCreate(CreateSlot::ArchiveExtras, createCars);
    onLayout("cars", layoutCars);
});

}  // namespace

bool carEvent(int c, int n) {
    if (c == 391 && n == EN_CHANGE) {
        std::lock_guard<std::mutex> lock(globalLock());
        listCars();
        return true;
    }
    if (c == 392 && n == CBN_SELCHANGE) {
        std::lock_guard<std::mutex> lock(globalLock());
        showCar();
        return true;
    }
    if (n != BN_CLICKED) return false;
    // Handled before the lock is taken, because the menu's actions lock it themselves and a
    // std::mutex must not be locked twice by one thread.
    if (c == 346) {
        if (Status s = moreArchive(); !s) showError(s.error());
        return true;
    }
    std::lock_guard<std::mutex> lock(globalLock());
    Program& p = program();
    // Holds for all the buttons below, so even opening the vehicle page waits until the
    // measurement has ended.
    if (p.busy() || p.receiver.performance.running) {
        setStatus("Najpierw zakończ pomiar");
        return true;
    }
    std::int64_t card = itemID(cardIds(), 392);
    switch (c) {
        case 345:
            listCars();
            switchPage("cars");
            break;
        case 409:
            if (card != 0) saveCard(card);
            break;
        // No check for 0 here, because loadIntoForm makes its own.
        case 410: loadIntoForm(card); break;
        case 411:
            if (card != 0) showArchiveOf(card);
            break;
        case 412: case 413: showArchiveOf(0); break;
        default: break;
    }
    // Also reached by a click on an id without a case, which counts as handled and does nothing.
    return true;
}

}  // namespace vt::ui
