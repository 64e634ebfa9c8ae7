#pragma once
// The measured road grade put in place of the typed one in a recomputed copy
// of a stored run that names its source, as a mass revision does (into a
// profile alone: applyMeasuredGrade of road_grade.h). Nothing here stores
// anything.
#include "model/json.h"
#include "rava/revision.h"
#include "rava/road_grade.h"
#include "model/run.h"

namespace vt {

// The run recomputed with its measured grade; mass, smoothing and weather as
// stored. The copy's profile carries `original_run_id`.
Result<Revision> gradeRevisedRun(const Run* run);

// For a run the final analysis refuses (an NMEA log, a logger below 15 Hz):
// the measured grade applied to its preview, the result marked as such
// ("final" false, "refusal" the final analysis's reason). Any other failure
// is returned as gradeRevisedRun returns it.
Result<Revision> gradeRevisedPreview(const Run* run);

}  // namespace vt
