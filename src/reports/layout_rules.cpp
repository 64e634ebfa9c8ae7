#include "reports/layout_rules.h"

#include <cmath>

namespace vt::reportrules {

namespace {

std::string upperAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

bool startsWith(const std::string& s, std::string_view p) { return s.compare(0, p.size(), p) == 0; }

const Json& curveOf(const Json& run) { return get(get(run, "result"), "curve"); }

}  // namespace

bool present(const Json& run) { return run.is_object(); }

std::string caddyDemoVariant(const Json& run) {
    if (!isTrue(run, "demo")) return "";
    const Json& p = get(run, "profile");
    if (str(p, "demo_preset") != "caddy-bjb-2005-v1") return "";
    std::string v = str(p, "demo_variant");
    return v == "stock" || v == "stage1" ? v : "";
}

std::string kindName(const Json& run) {
    if (!present(run)) return "—";
    if (isTrue(run, "demo")) {
        std::string v = caddyDemoVariant(run);
        if (v == "stock") return "DEMO SERIA";
        if (v == "stage1") return "DEMO STAGE 1";
        return "DEMO";
    }
    // Upper-casing ASCII is enough: the prefixes looked for are ASCII.
    std::string label = upperAscii(str(run, "label"));
    if (startsWith(label, "BASE") || startsWith(label, "SERIA")) return "SERIA";
    if (startsWith(label, "MOD")) return "MOD";
    return "TEST";
}

std::optional<Pair> comparisonPair(const Json& a, const Json& b) {
    if (!present(a) || !present(b)) return std::nullopt;
    if (isTrue(a, "demo") || isTrue(b, "demo")) {
        std::string va = caddyDemoVariant(a), vb = caddyDemoVariant(b);
        if (va == "stock" && vb == "stage1") return Pair{&a, &b};
        if (vb == "stock" && va == "stage1") return Pair{&b, &a};
        return std::nullopt;
    }
    double ida = num(a, "vehicle_id"), idb = num(b, "vehicle_id");
    if (ida == 0 || ida != idb) return std::nullopt;
    std::string ka = kindName(a), kb = kindName(b);
    if (ka == "SERIA" && kb == "MOD") return Pair{&a, &b};
    if (kb == "SERIA" && ka == "MOD") return Pair{&b, &a};
    return std::nullopt;
}

std::optional<Pair> mixedPair(const Json& a, const Json& b) {
    if (!present(a) || !present(b)) return std::nullopt;
    bool da = isTrue(a, "demo"), db = isTrue(b, "demo");
    if (da == db) return std::nullopt;
    const Json& d = da ? a : b;
    const Json& r = da ? b : a;
    if (!validateReportCurve(curveOf(d)) || !validateReportCurve(curveOf(r))) return std::nullopt;
    return Pair{&d, &r};
}

std::optional<Pair> displayPair(const Json& a, const Json& b) {
    if (auto m = mixedPair(a, b)) return m;
    return comparisonPair(a, b);
}

Status validateReportCurve(const Json& curve) {
    if (!curve.is_array() || curve.size() < 2) return fail("Brak wykresu");
    double prev = 0;
    bool first = true;
    for (const Json& p : curve) {
        double r = num(p, "rpm"), hp = num(p, "hp"), nm = num(p, "nm");
        for (double x : {r, hp, nm})
            if (!std::isfinite(x) || x < 0 || x > 100000) return fail("Nieprawidłowe dane wykresu");
        if (r <= 0 || (!first && r <= prev)) return fail("Nieprawidłowa kolejność RPM");
        prev = r;
        first = false;
    }
    return {};
}

}  // namespace vt::reportrules
