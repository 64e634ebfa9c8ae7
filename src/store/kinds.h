#pragma once
// Run kinds and the pairs of runs shown together: a stock run ("SERIA") and
// a modified run ("MOD") of one vehicle card, or the two variants of the
// stored demonstration model. A missing run is a null pointer.
#include <optional>
#include <string>
#include <utility>

#include "model/run.h"

namespace vt {

inline constexpr const char* kCaddyDemoPreset = "caddy-bjb-2005-v1";

// "—", "DEMO SERIA", "DEMO STAGE 1", "DEMO", "SERIA", "MOD" or "TEST".
std::string kindName(const Run* run);
// "stock" or "stage1" for a run of the demonstration model, else none.
std::optional<std::string> caddyDemoVariant(const Run& run);

using RunPair = std::pair<const Run*, const Run*>;
// (stock, modified), or none.
std::optional<RunPair> comparisonPair(const Run* a, const Run* b);
// The model/measurement pair (model first), else the comparison pair.
std::optional<RunPair> displayPair(const Run* a, const Run* b);

}  // namespace vt
