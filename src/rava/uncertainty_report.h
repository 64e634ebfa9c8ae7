#pragma once
// A run's interval in words: the quality page's section, the peak cards'
// and the report's "146.1 ± 3.2 KM", and what the user can do to narrow it.
#include <string>

#include "model/json.h"
#include "model/run.h"

namespace vt {

// "146.1 ± 3.2 KM" from a stored result, or "146.1 KM" for a run stored
// without an interval (older runs).
std::string peakWithUncertainty(const Json& result, const char* key, double value, const char* unit);

// "Zważ auto: −2.1 KM niepewności" for one entry of "sources", or "" when
// the entry has nothing to suggest.
std::string hintLine(const Json& source);

// The quality page's section, opened by a blank line, each line ending in a
// line feed.
std::string uncertaintyDetails(const Run& run);

}  // namespace vt
