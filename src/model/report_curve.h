#pragma once
// The rules for showing curves, and two runs together.
#include <optional>
#include <utility>

#include "model/json.h"
#include "model/run.h"

namespace vt {

// Whether a curve (a list of curve points) is fit to be drawn.
Status validateReportCurve(const Json& curve);

// A demonstration model and a road measurement, in that order whichever was
// picked first; nothing unless exactly one of the two is a demonstration run
// and both curves can be drawn.
std::optional<std::pair<const Run*, const Run*>> mixedPair(const Run* a, const Run* b);

}  // namespace vt
