#include "rava/revision.h"

#include <cmath>

#include "model/profile.h"
#include "rava/analyze.h"
#include "rava/road_grade.h"

namespace vt {

Result<Revision> revisedRun(const Run* run, bool weighed, double mass, double smooth, GradeChoice grade) {
    if (!run) return fail("Brak pomiaru");
    if (!std::isfinite(mass) || mass < 300 || mass > 6000) return fail("Masa poza zakresem 300–6000 kg");
    auto p = profile(run->profile());
    if (!p) return std::unexpected(p.error());
    Json& prof = *p;
    if (smooth != 0) {
        if (!std::isfinite(smooth) || smooth < 0.4 || smooth > 2.0) return fail("Wygładzanie poza zakresem 0,4–2,0 s");
        prof["smooth"] = smooth;
    }
    prof["mass"] = mass;
    prof["mass_source"] = weighed ? "Ważona (deklaracja użytkownika)" : "Masa skorygowana (niezweryfikowana)";
    prof["mass_weighed"] = weighed;
    prof["mass_weighed_value"] = mass;
    // The id as stored (an integer stays an integer in the copy's profile).
    const Json& id = get(run->fields, "id");
    prof["original_run_id"] = id.is_number() ? id : Json(num(id));
    const Json& prev = get(run->profile(), "mass");
    prof["previous_mass"] = prev.is_number() ? prev : Json(num(prev));
    if (grade == GradeChoice::Measured)
        if (auto g = applyMeasuredGrade(prof, run->raw); !g) return std::unexpected(g.error());
    // The stored weather keys are reused as they are: the copy must carry the
    // conditions of the day it was driven, not today's.
    auto result = asRecord(analyze(run->raw, prof, true));
    // A run kept as a marked preview (an imported NMEA log, a slow logger)
    // is recomputed as what it is: a preview, marked again, never a final
    // result.
    const Json& stored = get(run->result(), "final");
    if (!result && stored.is_boolean() && !stored.get<bool>() &&
        result.error().message.starts_with("Pomiar odrzucony: ")) {
        const std::string why = result.error().message;
        result = asRecord(analyze(run->raw, prof, false));
        if (!result) return fail(why);
        (*result)["final"] = false;
        (*result)["refusal"] = why;
    }
    if (!result) return std::unexpected(result.error());
    return Revision{std::move(prof), std::move(*result)};
}

}  // namespace vt
