/*
 * Builds the Polish text of the road sections as one string. roadDetails runs three section
 * writers in turn, each appending to the same output: measured grade against the profile's, the
 * pair of opposite runs, and the standard-air figures. A section whose data is unavailable prints
 * the error's message instead of its figures, and the next one still runs.
 */
#include "rava/road_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "rava/directions.h"
#include "rava/grade_revision.h"
#include "rava/road_grade.h"
#include "rava/standard_air.h"

namespace vt {

namespace {

// Grades this far apart move a typical car's peak by several KM.
constexpr double kGradeWarn = 0.5;   // % of grade
constexpr double kPowerWarn = 2.0;   // % of peak power

// Every argument is a double, so a format may hold floating-point conversions only, five at most;
// counts go through %.0f and strings are joined on outside. Arguments the format does not use are
// ignored, and text beyond 511 bytes is cut.
std::string fmt(const char* f, double a = 0, double b = 0, double c = 0, double d = 0, double e = 0) {
    char buf[512];
    std::snprintf(buf, sizeof buf, f, a, b, c, d, e);
    return buf;
}

void gradeSection(std::string& out, const Run& run) {
    out += "\nDROGA (nachylenie zmierzone przez GNSS; nic nie zapisano)\n";
    const double typed = num(run.profile(), "grade");
    // Without a measured grade there is nothing to recompute or compare, so the section ends after
    // the reason and the typed value.
    auto g = measuredGrade(run);
    if (!g) {
        out += "Nachylenie zmierzone: brak — " + g.error().message + "\n";
        out += fmt("Nachylenie w profilu: %+.2f%%\n", typed);
        return;
    }
    out += fmt("Nachylenie zmierzone: %+.2f%% ± %.2f%% (", g->percent, g->uncertainty) + gradeMethodName(g->method) +
           fmt(", próbek: %.0f, %.1f s, %.0f m)\n", static_cast<double>(g->samples), g->seconds, g->metres);
    out += fmt("Nachylenie w profilu: %+.2f%%\n", typed);
    double hp = num(run.result(), "peak_hp"), nm = num(run.result(), "peak_nm");
    // A run kept as a marked preview (the final analysis refuses it) gets
    // the grade on its preview, and says once more that it is one.
    auto rev = gradeRevisedPreview(&run);
    // Stays 0 when the recalculation fails, which keeps the power warning at the end silent.
    double moved = 0;
    if (!rev) {
        out += "Z nachyleniem zmierzonym: brak możliwości przeliczenia (" + rev.error().message + ")\n";
    } else {
        // The bracketed differences are new minus stored, so a plus means the measured grade
        // raises the peak.
        double nhp = num(rev->result, "peak_hp"), nnm = num(rev->result, "peak_nm");
        out += fmt("Z nachyleniem zmierzonym: %.1f KM (%+.1f), %.1f Nm (%+.1f)", nhp, nhp - hp, nnm, nnm - nm);
        if (const std::string why = str(rev->result, "refusal"); !why.empty())
            out += " — wynik poglądowy, nie końcowy (" + why + ")";
        out += "\n";
        // Relative to the stored peak: 150 KM becoming 154.5 KM is +3 % and triggers the warning.
        // A stored peak of zero or less gives no percentage.
        moved = hp > 0 ? 100 * (nhp - hp) / hp : 0;
    }
    double coast = num(run.result(), "coast_coverage");
    if (isTrue(run.profile(), "coast") && coast > 0)
        out += fmt("Wybieg na tej samej drodze mierzy opory razem z nachyleniem (pokrycie %.1f%%), więc nachylenie "
                   "działa tylko poza nim.\n",
                   coast);
    // Compares the grades themselves, so it can warn even when the power could not be recomputed.
    // A typed 0 against a measured -0.62 % warns, since the sign is dropped.
    if (std::fabs(g->percent - typed) > kGradeWarn)
        out += fmt("UWAGA: nachylenie zmierzone różni się od profilu o %.2f%% (więcej niż 0,5%%).\n",
                   std::fabs(g->percent - typed));
    if (std::fabs(moved) > kPowerWarn)
        out += fmt("UWAGA: moc maksymalna z nachyleniem zmierzonym zmienia się o %+.1f%% (więcej niż 2%%).\n", moved);
}

void directionsSection(std::string& out, const Run& run, const Database& db) {
    out += "\nOBA KIERUNKI (średnia znosi nachylenie i stały wiatr)\n";
    auto p = oppositeRun(&run, db);
    if (!p) {
        out += p.error().message + "\n";
        return;
    }
    out += fmt("Para: #%.0f (kurs %.0f°) i #%.0f (kurs %.0f°)\n", p->first->id(), p->headingFirst, p->second->id(),
               p->headingSecond);
    out += fmt("Średnia obu kierunków: %.1f KM / %.1f Nm\n", p->meanHp, p->meanNm);
    // The interval is printed only when both half-widths are positive; a zero would otherwise read
    // as a perfectly certain mean.
    if (p->meanHpHalfWidth > 0 && p->meanNmHalfWidth > 0)
        out += fmt("Przedział 95%% średniej: ± %.1f KM / ± %.1f Nm\n", p->meanHpHalfWidth, p->meanNmHalfWidth);
    // The difference keeps its sign in KM but not as a share of the mean: -6 KM on a mean of 150
    // KM prints as -6.0 KM (4.0%).
    out += fmt("Różnica kierunków: %+.1f KM (%.1f%% średniej), %+.1f Nm\n", p->diffHp,
               p->meanHp > 0 ? 100 * std::fabs(p->diffHp) / p->meanHp : 0, p->diffNm);
}

void standardAirSection(std::string& out, const Run& run) {
    out += "\nWARUNKI NORMALNE (wykres i raport pokazują moc zmierzoną)\n";
    // The checks that make airCorrection fail do not depend on the standard, so one message here
    // speaks for both.
    auto din = airCorrection(AirStandard::Din70020, run.profile(), run.result());
    if (!din) {
        out += din.error().message + "\n";
        return;
    }
    auto sae = airCorrection(AirStandard::SaeJ1349, run.profile(), run.result());
    std::string humidity = din->humidityKnown ? fmt("%.0f%%", din->humidity) : std::string("nieznana");
    out += fmt("Warunki przejazdu: %.1f °C, %.1f hPa, wilgotność ", din->tempC, din->pressureHpa) + humidity + "\n";
    out += fmt("Zmierzone: %.1f KM, %.1f Nm\n", num(run.result(), "peak_hp"), num(run.result(), "peak_nm"));
    // The pointers let one loop print both standards and skip SAE if it has no value.
    for (const auto* c : {&*din, sae ? &*sae : nullptr}) {
        if (!c) continue;
        out += std::string(airStandardName(c->standard)) + " (" + airStandardReference(c->standard) +
               fmt("): współczynnik %.4f → %.1f KM, %.1f Nm\n", c->factor, c->peakHp, c->peakNm);
    }
    // Both standards can raise the same note, such as the one on model pressure, so SAE's are
    // added only when not already listed.
    std::vector<std::string> notes = din->notes;
    if (sae)
        for (const auto& n : sae->notes)
            if (std::find(notes.begin(), notes.end(), n) == notes.end()) notes.push_back(n);
    for (const auto& n : notes) out += "• " + n + "\n";
}

}  // namespace

std::string roadDetails(const Run& run, const Database& db) {
    std::string out;
    gradeSection(out, run);
    directionsSection(out, run, db);
    standardAirSection(out, run);
    return out;
}

}  // namespace vt
