/*
 * Decides whether stored curves can be drawn, alone or as a demonstration and road pair; the pair
 * check runs the single-curve check on both results.
 */
#include "model/report_curve.h"

#include <cmath>

namespace vt {

namespace {

bool plausible(double x) { return std::isfinite(x) && x >= 0 && x <= 100000; }

}  // namespace

Status validateReportCurve(const Json& curve) {
    size_t points = 0;
    if (curve.is_array())
        for (const Json& e : curve) points += e.is_object();
    // Entries that aren't objects are skipped here and below, so two real points suffice.
    if (points < 2) return fail("Brak wykresu");
    double prev = 0;
    bool first = true;
    for (const Json& e : curve) {
        if (!e.is_object()) continue;
        double rpm = num(e, "rpm");
        if (!plausible(rpm) || !plausible(num(e, "hp")) || !plausible(num(e, "nm")))
            return fail("Nieprawidłowe dane wykresu");
        // RPM must rise strictly from above 0: 3000 followed by 3000 is refused.
        if (!(rpm > 0) || (!first && !(rpm > prev))) return fail("Nieprawidłowa kolejność RPM");
        prev = rpm;
        first = false;
    }
    return {};
}

std::optional<std::pair<const Run*, const Run*>> mixedPair(const Run* a, const Run* b) {
    if (!a || !b || a->demo() == b->demo()) return std::nullopt;
    const Run* demo = a->demo() ? a : b;
    const Run* real = a->demo() ? b : a;
    // result() first builds in lists still kept in the file; summary() could lack the curve.
    if (!validateReportCurve(get(demo->result(), "curve"))) return std::nullopt;
    if (!validateReportCurve(get(real->result(), "curve"))) return std::nullopt;
    return std::pair{demo, real};
}

}  // namespace vt
