/*
 * Splits the move from a stored BASE run to a new measurement into a decision that only reads the
 * database and a form step that applies it. A wrong number of selected runs is a success with
 * nothing left true, an unsuitable run an error.
 */
#include "view/stock_to_modified.h"

#include "store/archive_copy.h"
#include "view/archive_lists.h"

namespace vt::view {

Result<StockStep> stockToModified(const Database& db, const std::vector<std::int64_t>& selected) {
    StockStep s;
    if (selected.size() != 1) {
        s.status = kPickOneStock;
        return s;
    }
    const Run* r = find(db.runs, selected.front());
    if (!r || r->demo() || r->label() != "BASE") return fail(kNotAStock);
    s.nothing = false;
    s.status = kStockLoaded;
    s.referenceId = recordId(*r);
    s.vehicleId = vehicleIdOf(*r);
    s.profile = r->profile();
    return s;
}

void loadStockIntoForm(FormAccess& form, FormState& state, const StockStep& step,
                       const std::vector<std::int64_t>& vehicleIds) {
    state.pendingCatalog.reset();
    state.nextRunName.clear();
    form.select(Ctl::Vehicle, 0);
    if (step.vehicleId != 0) {
        // Index 0 is the entry for no vehicle, selected above, so a card that is not found leaves
        // it.
        std::size_t at = indexOfId(vehicleIds, step.vehicleId);
        if (at != 0) form.select(Ctl::Vehicle, static_cast<int>(at));
    }
    form.setChecked(Ctl::Advanced, true);
    form.setChecked(Ctl::Coast, isTrue(step.profile, "coast"));
    loadParameters(form, &step.profile);
    // The catalog's "Masa katalogowa" no longer describes the mass shown.
    form.setText(Ctl::VehicleLabel, "Pojazd z bazy");
    form.select(Ctl::RunKind, 0);
}

}  // namespace vt::view
