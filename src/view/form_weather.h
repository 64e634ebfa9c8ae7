#pragma once
// The weather switches of the GPS page: automatic weather (consent) and
// manual weather are never on together, and the manual values are kept in
// the personalisation settings beside the workshop's lines.
#include <array>
#include <optional>
#include <string>

#include "model/error.h"
#include "reports/options.h"

namespace vt::view {

// The options as the screen holds them: Manual and Weather from the GPS
// page, Shop from the studio's edits when they exist, logos unchanged. The
// weather texts are checked as a manual-weather run would check them; on
// error nothing is to be saved.
Result<options> optionsFromScreen(const options& current, bool manual, const std::array<std::string, 3>& weather,
                                  const std::optional<std::array<std::string, 4>>& shop);

}  // namespace vt::view
