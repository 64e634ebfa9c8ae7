#pragma once
// The complete evaluation of one run: pull and coast-down split, calculation,
// measured road load, run-level warnings and the final curve.
#include "model/json.h"
#include "model/sample.h"

namespace vt {

Result<Json> analyze(const Samples& raw, const Json& profile, bool final);

}  // namespace vt
