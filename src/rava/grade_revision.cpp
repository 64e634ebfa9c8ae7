/*
 * Recomputes a run from its stored samples after putting the measured grade into a copy of its
 * profile. Both public functions build that copy through gradedProfile; the preview one tries the
 * final analysis first and falls back only when that analysis rejects the run.
 */
#include "rava/grade_revision.h"

#include <string>

#include "model/profile.h"
#include "rava/analyze.h"

namespace vt {

namespace {

// The run's profile with its measured grade, as the copy's: it names the run
// it was made from.
Result<Json> gradedProfile(const Run* run) {
    if (!run) return fail("Brak pomiaru");
    auto p = profile(run->profile());
    if (!p) return std::unexpected(p.error());
    Json& prof = *p;
    if (auto g = applyMeasuredGrade(prof, run->raw); !g) return std::unexpected(g.error());
    const Json& id = get(run->fields, "id");
    // A numeric id is copied as stored, so an integer stays an integer.
    prof["original_run_id"] = id.is_number() ? id : Json(num(id));
    return prof;
}

}  // namespace

Result<Revision> gradeRevisedRun(const Run* run) {
    auto p = gradedProfile(run);
    if (!p) return std::unexpected(p.error());
    Json& prof = *p;
    auto result = asRecord(analyze(run->raw, prof, true));
    if (!result) return std::unexpected(result.error());
    return Revision{std::move(prof), std::move(*result)};
}

Result<Revision> gradeRevisedPreview(const Run* run) {
    auto rev = gradeRevisedRun(run);
    if (rev || !rev.error().message.starts_with("Pomiar odrzucony: ")) return rev;
    const std::string why = rev.error().message;
    // The failed attempt returned only its error, so the profile is built again.
    auto p = gradedProfile(run);
    if (!p) return std::unexpected(p.error());
    Json& prof = *p;
    auto result = asRecord(analyze(run->raw, prof, false));
    // If the preview fails too, the caller gets the final analysis's reason, not the preview's.
    if (!result) return fail(why);
    (*result)["final"] = false;
    (*result)["refusal"] = why;
    return Revision{std::move(prof), std::move(*result)};
}

}  // namespace vt
