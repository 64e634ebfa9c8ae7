#pragma once
// Which stored runs count as drives of one measurement: the repeatability
// check and the pairing of the two directions of a road both ask.
#include "model/run.h"

namespace vt {

// Two runs that the repeatability check would compare: no demonstration
// run, the same car, kind and curve method, the same parameters within
// 0.001, a power figure, and the same choice of coast-down.
bool comparableRuns(const Run& x, const Run& r);

}  // namespace vt
