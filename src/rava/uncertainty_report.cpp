/*
 * Turns the 95% intervals stored in a run's result into Polish display text. Half-widths drive
 * both the single-peak text and the details section, which also lists each source's share and
 * gathers the hints on narrowing the interval. Everything is read from the stored result; no
 * interval is computed here.
 */
#include "rava/uncertainty_report.h"

#include <cstdio>

#include "rava/uncertainty.h"

namespace vt {

namespace {

// All six doubles are passed whatever the format uses, so f may hold only floating-point
// conversions, six at most; text beyond 511 bytes is cut.
std::string fmt(const char* f, double a = 0, double b = 0, double c = 0, double d = 0, double e = 0, double g = 0) {
    char buf[512];
    std::snprintf(buf, sizeof buf, f, a, b, c, d, e, g);
    return buf;
}

double halfWidth(const Json& result, const char* key) {
    double lo = 0, hi = 0;
    // Bounds 142.9 and 149.3 give 3.2; -1 marks a missing interval, which callers catch with their
    // sign tests.
    return storedInterval(result, key, lo, hi) ? (hi - lo) / 2 : -1;
}

}  // namespace

std::string peakWithUncertainty(const Json& result, const char* key, double value, const char* unit) {
    const double hw = halfWidth(result, key);
    if (hw > 0) return fmt("%.1f ± %.1f ", value, hw) + unit;
    return fmt("%.1f ", value) + unit;
}

std::string hintLine(const Json& source) {
    const std::string hint = str(source, "hint");
    const double gain = num(source, "hint_hp");
    // A gain below 0.05 would print as 0.0; the negated test also drops NaN.
    if (hint.empty() || !(gain >= 0.05)) return "";
    return hint + fmt(": −%.1f KM niepewności", gain);
}

std::string uncertaintyDetails(const Run& run) {
    std::string out = "\nNIEPEWNOŚĆ POMIARU (przedział 95%)\n";
    const Json& r = run.result();
    const double hp = halfWidth(r, "peak_hp"), nm = halfWidth(r, "peak_nm"), wheel = halfWidth(r, "wheel_hp");
    if (hp <= 0 || nm <= 0 || wheel <= 0) {
        out += "Pomiar zapisany bez przedziału niepewności — przelicz go, by go wyznaczyć.\n";
        return out;
    }
    out += fmt("Moc: %.1f ± %.1f KM | moment: %.1f ± %.1f Nm | na kołach: %.1f ± %.1f KM\n", num(r, "peak_hp"), hp,
               num(r, "peak_nm"), nm, num(r, "wheel_hp"), wheel);
    const Json& unc = get(r, "uncertainty");
    const Json& sources = get(unc, "sources");
    std::string hints;
    if (sources.is_array() && !sources.empty()) {
        out += "Udział źródeł w niepewności mocy, od największego:\n";
        // Keeps the stored order, on which the largest-first heading depends.
        for (const Json& s : sources) {
            out += "• " + str(s, "source") + fmt(": %.1f KM / %.1f Nm\n", num(s, "hp"), num(s, "nm"));
            if (std::string h = hintLine(s); !h.empty()) hints += h + "\n";
        }
    }
    if (!hints.empty()) out += "Co zmniejszy niepewność:\n" + hints;
    const Json& omitted = get(unc, "omitted");
    if (omitted.is_array())
        for (const Json& o : omitted)
            if (o.is_string()) out += "Nie uwzględniono — " + o.get<std::string>() + "\n";
    return out;
}

}  // namespace vt
