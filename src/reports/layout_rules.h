#pragma once
// The run rules of the database and the computation (kinds, display pairs,
// the curve check), for report records. Report records are JSON: a run's
// fields plus the keys the export adds, and a null value stands for no run.
#include <optional>
#include <string>
#include <utility>

#include "model/error.h"
#include "model/json.h"

namespace vt::reportrules {

bool present(const Json& run);

std::string kindName(const Json& run);
// "stock" or "stage1" for the demonstration model, else "".
std::string caddyDemoVariant(const Json& run);

// The two records in display order; the pointers are the arguments themselves.
using Pair = std::pair<const Json*, const Json*>;
std::optional<Pair> comparisonPair(const Json& a, const Json& b);
std::optional<Pair> mixedPair(const Json& a, const Json& b);
std::optional<Pair> displayPair(const Json& a, const Json& b);

Status validateReportCurve(const Json& curve);

}  // namespace vt::reportrules
