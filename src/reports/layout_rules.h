#pragma once
// The run rules the report relies on: kinds, display pairs and the curve
// check. They belong to the database and the computation; the report keeps
// this private copy so its pages can be laid out and tested on their own.
#include <optional>
#include <string>
#include <utility>

#include "model/error.h"
#include "model/json.h"

namespace vt::reportrules {

// Run records are JSON objects; null (or any non-object) stands for no run.
bool present(const Json& run);

std::string kindName(const Json& run);
// "stock" or "stage1" for the demonstration model, else "".
std::string caddyDemoVariant(const Json& run);

using Pair = std::pair<const Json*, const Json*>;
std::optional<Pair> comparisonPair(const Json& a, const Json& b);
std::optional<Pair> mixedPair(const Json& a, const Json& b);
std::optional<Pair> displayPair(const Json& a, const Json& b);

// A curve fit to be drawn: at least two points, every rpm, hp and nm finite
// and within 0..100000, rpm positive and strictly rising.
Status validateReportCurve(const Json& curve);

}  // namespace vt::reportrules
