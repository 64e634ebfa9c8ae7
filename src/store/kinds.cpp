/*
 * Derives a run's display name and puts two runs in a fixed order for showing together. Demo runs
 * pair by stored variant, others by vehicle and the name kindName gives, so changing those strings
 * also changes which runs pair. The pairs hold the caller's own pointers, so the runs must outlive
 * them.
 */
#include "store/kinds.h"

#include <cmath>

#include "model/report_curve.h"

namespace vt {

namespace {

// Upper case of the ASCII letters only: labels are compared with ASCII
// prefixes, and a Polish letter must not turn into anything that matches.
bool startsUpper(const std::string& label, std::string_view prefix) {
    if (label.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = label[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        // Only the label is folded, so the prefix must be given in capitals: "Base 2" matches
        // "BASE".
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> caddyDemoVariant(const Run& run) {
    if (!run.demo()) return std::nullopt;
    const Json& p = run.profile();
    if (str(p, "demo_preset") != kCaddyDemoPreset) return std::nullopt;
    std::string v = str(p, "demo_variant");
    if (v == "stock" || v == "stage1") return v;
    return std::nullopt;
}

std::string kindName(const Run* run) {
    if (!run) return "—";
    if (run->demo()) {
        auto v = caddyDemoVariant(*run);
        if (v && *v == "stock") return "DEMO SERIA";
        if (v && *v == "stage1") return "DEMO STAGE 1";
        return "DEMO";
    }
    std::string label = run->label();
    // Only the start counts: "modified" gives "MOD", while "my mod" falls through to "TEST".
    if (startsUpper(label, "BASE") || startsUpper(label, "SERIA")) return "SERIA";
    if (startsUpper(label, "MOD")) return "MOD";
    return "TEST";
}

std::optional<RunPair> comparisonPair(const Run* a, const Run* b) {
    if (!a || !b) return std::nullopt;
    // One demo run is enough to enter here; an ordinary partner has no variant, so a mixed pair
    // ends as none.
    if (a->demo() || b->demo()) {
        auto va = caddyDemoVariant(*a), vb = caddyDemoVariant(*b);
        if (va && vb && *va == "stock" && *vb == "stage1") return RunPair{a, b};
        if (va && vb && *va == "stage1" && *vb == "stock") return RunPair{b, a};
        return std::nullopt;
    }
    // Whole-number parts: an id read from the file may be 7.0 beside a 7.
    double ca = std::trunc(num(a->fields, "vehicle_id"));
    double cb = std::trunc(num(b->fields, "vehicle_id"));
    // Id 0 never pairs, not even with another 0.
    if (ca == 0 || ca != cb) return std::nullopt;
    std::string ka = kindName(a), kb = kindName(b);
    if (ka == "SERIA" && kb == "MOD") return RunPair{a, b};
    if (kb == "SERIA" && ka == "MOD") return RunPair{b, a};
    return std::nullopt;
}

std::optional<RunPair> displayPair(const Run* a, const Run* b) {
    // Asked first, so its pair wins over a comparison pair.
    if (auto m = mixedPair(a, b)) return m;
    return comparisonPair(a, b);
}

}  // namespace vt
