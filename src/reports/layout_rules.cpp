#include "reports/layout_rules.h"

#include "model/run.h"
#include "model/report_curve.h"
#include "store/kinds.h"

namespace vt::reportrules {

namespace {

// The rules read only these keys. Copying just them keeps a report record's
// photo, logos and reference out of the copy the rules are asked about.
Run view(const Json& rec) {
    Run r;
    for (const char* key : {"id", "vehicle_id", "label", "demo", "profile", "result"})
        if (auto it = rec.find(key); it != rec.end()) r.fields[key] = *it;
    return r;
}

template <class Rule>
std::optional<Pair> paired(const Json& a, const Json& b, Rule rule) {
    if (!present(a) || !present(b)) return std::nullopt;
    Run va = view(a), vb = view(b);
    auto p = rule(&va, &vb);
    if (!p) return std::nullopt;
    // The rule answers with pointers to the local copies, which end with this call. Whatever is
    // not &va is taken to be b, so a rule may return only the pointers it was given.
    auto back = [&](const Run* r) { return r == &va ? &a : &b; };
    return Pair{back(p->first), back(p->second)};
}

}  // namespace

bool present(const Json& run) { return run.is_object(); }

std::string kindName(const Json& run) {
    if (!present(run)) return vt::kindName(nullptr);
    Run r = view(run);
    return vt::kindName(&r);
}

std::string caddyDemoVariant(const Json& run) {
    if (!present(run)) return "";
    return vt::caddyDemoVariant(view(run)).value_or("");
}

std::optional<Pair> comparisonPair(const Json& a, const Json& b) {
    return paired(a, b, [](const Run* x, const Run* y) { return vt::comparisonPair(x, y); });
}

std::optional<Pair> mixedPair(const Json& a, const Json& b) {
    return paired(a, b, [](const Run* x, const Run* y) { return vt::mixedPair(x, y); });
}

std::optional<Pair> displayPair(const Json& a, const Json& b) {
    return paired(a, b, [](const Run* x, const Run* y) { return vt::displayPair(x, y); });
}

Status validateReportCurve(const Json& curve) { return vt::validateReportCurve(curve); }

}  // namespace vt::reportrules
