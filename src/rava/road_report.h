#pragma once
// The road part of a run's quality page: the grade the receiver measured
// against the one typed, what the peaks become with the measured one, the
// pair driven the other way, and the peaks in standard air. Nothing is
// stored; every figure is a scenario beside the measured run.
#include <string>

#include "model/run.h"

namespace vt {

// Sections, each opened by a blank line, each line ending in a line feed.
std::string roadDetails(const Run& run, const Database& db);

}  // namespace vt
