#pragma once
// The quality page of a stored run: its diagnostic report, what ±50 kg of
// mass would make of it, and how it compares with the other drives of the
// same car. A sensitivity analysis, not a confidence interval.
#include <string>

#include "model/json.h"
#include "model/run.h"

namespace vt {

Result<std::string> qualityDetails(const Run* run, const Database& db);

// The spread of the last (at most three) comparable drives of the run's car
// and kind; a recomputed copy and its source are one drive.
Result<std::string> repeatability(const Run* run, const Database& db);

}  // namespace vt
