#pragma once
// Recomputation of a stored run with a corrected mass or smoothing window.
#include "model/json.h"
#include "model/run.h"

namespace vt {

struct Revision {
    Json profile;
    Json result;
};

// Which road grade a recomputation uses: the profile's, or the one the
// receiver measured on the pull (an error when there is no trustworthy one).
enum class GradeChoice { Profile, Measured };

// Builds the profile and result of a corrected copy of `run`; stores
// nothing and leaves `run` untouched. `smooth` 0 keeps the stored window.
Result<Revision> revisedRun(const Run* run, bool weighed, double mass, double smooth,
                            GradeChoice grade = GradeChoice::Profile);

}  // namespace vt
