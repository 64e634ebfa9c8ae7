#pragma once
// "SERIA → nowy MOD": a stored stock run (BASE) becomes the reference of the
// next measurement, and its parameters fill the form for the modified run.
// The decision (which run, which refusal) and the form step are here, so the
// window only refreshes its lists in between and switches to the chart.
#include <cstdint>
#include <string>
#include <vector>

#include "model/error.h"
#include "store/database.h"
#include "view/form_profile.h"

namespace vt::view {

inline constexpr const char* kPickOneStock = "Wybierz jeden pomiar SERIA";
inline constexpr const char* kNotAStock = "Wybierz rzeczywistą SERIĘ";
inline constexpr const char* kStockLoaded = "Wczytano parametry SERII. Sprawdź pogodę i rozpocznij MOD.";

struct StockStep {
    // Nothing to do but say `status` (not one run selected).
    bool nothing = true;
    std::string status;
    std::int64_t referenceId = 0;  // the stock run
    std::int64_t vehicleId = 0;    // its card, 0 for none
    Json profile;                  // its parameters
};

// The step for the archive's selection: one real BASE run, or a refusal.
Result<StockStep> stockToModified(const Database& db, const std::vector<std::int64_t>& selected);

// Fills the form for the modified run: the stock run's card (when the
// vehicle list, as refreshed, offers it; else none), advanced mode, its
// coast-down choice and parameters, kind MOD; the other pages' leftovers for
// the next capture are dropped.
void loadStockIntoForm(FormAccess& form, FormState& state, const StockStep& step,
                       const std::vector<std::int64_t>& vehicleIds);

}  // namespace vt::view
