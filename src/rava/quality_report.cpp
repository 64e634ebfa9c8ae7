/*
 * Assembles the text of the quality page. qualityDetails starts from the diagnostic report,
 * recomputes the run at two other masses, then appends the repeatability summary, the road and the
 * uncertainty. Only a failed diagnostic report stops the page; a failed recomputation or
 * comparison becomes a line of its text. repeatability can also be called alone and reads the
 * database without changing it.
 */
#include "rava/quality_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include "rava/comparable_runs.h"
#include "rava/diagnostics.h"
#include "rava/road_report.h"
#include "rava/uncertainty_report.h"
#include "rava/revision.h"

namespace vt {

namespace {

// The format must take its values as doubles, in this order; text beyond 255 characters is cut.
std::string fmtLine(const char* f, double a, double b, double c, double d, double e) {
    char buf[256];
    std::snprintf(buf, sizeof buf, f, a, b, c, d, e);
    return buf;
}

}  // namespace

Result<std::string> repeatability(const Run* run, const Database& db) {
    if (!run) return fail("Wybierz pomiar");
    if (run->demo() || num(run->fields, "vehicle_id") == 0)
        return fail("Zapisz rzeczywiste pomiary do tego samego pojazdu");

    // A copy only ever points to an older run, so following the links always
    // ends.
    std::map<std::int64_t, std::int64_t> links;
    for (const Run& x : db.runs) {
        double orig = num(x.profile(), "original_run_id");
        // Maps a copy to its source. Requiring a smaller source id rules out cycles, which the
        // link walk below relies on to end.
        if (orig > 0 && orig < x.id()) links[static_cast<std::int64_t>(x.id())] = static_cast<std::int64_t>(orig);
    }
    std::set<std::int64_t> roots;
    std::vector<const Json*> kept;
    for (const Run& x : db.runs) {
        if (kept.size() >= 3) break;
        if (!comparableRuns(x, *run)) continue;
        auto id = static_cast<std::int64_t>(x.id());
        // Walks back to the first run of the drive: if 12 was made from 9 and 9 from 4, both 12
        // and 9 end at 4 and count once.
        for (auto it = links.find(id); it != links.end(); it = links.find(id)) id = it->second;
        // The root is claimed only after the comparability test, so a copy that is not comparable
        // does not use up its drive's place. The first comparable version met in database order is
        // kept.
        if (!roots.insert(id).second) continue;
        kept.push_back(&x.result());
    }
    if (kept.size() < 2) return fail("Potrzeba co najmniej dwóch porównywalnych przejazdów tego auta i typu");

    double sumHp = 0, sumNm = 0, lo = 0, hi = 0;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        double hp = num(*kept[i], "peak_hp");
        sumHp += hp;
        sumNm += num(*kept[i], "peak_nm");
        // The first value seeds both limits. Peaks of 150, 153 and 156 KM give a mean of 153 and a
        // spread of 6, or 3.9 %.
        lo = i ? std::min(lo, hp) : hp;
        hi = i ? std::max(hi, hp) : hp;
    }
    double n = static_cast<double>(kept.size());
    double meanHp = sumHp / n, spread = hi - lo;
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "Ostatnie %d zgodne przejazdy | średnia %.1f KM / %.1f Nm\r\n"
                  "Rozstęp mocy %.1f KM (%.1f%% średniej). Sprawdź wiatr, nachylenie i kierunek jazdy.",
                  static_cast<int>(kept.size()), meanHp, sumNm / n, spread, 100 * spread / meanHp);
    return std::string(buf);
}

Result<std::string> qualityDetails(const Run* run, const Database& db) {
    auto diag = runDiagnostics(run);
    if (!diag) return diag;
    std::string out = std::move(*diag);
    out += "\nWPŁYW MASY (scenariusz ±50 kg, inne parametry bez zmian)\n";
    double mass = num(run->profile(), "mass");
    double hp = num(run->result(), "peak_hp"), nm = num(run->result(), "peak_nm");
    for (double m : {mass - 50, mass + 50}) {
        // Smoothing 0 keeps the stored window. revisedRun refuses masses outside 300–6000 kg, so a
        // 320 kg profile gets a failure line for 270 and a result for 370.
        auto rev = revisedRun(run, false, m, 0);
        if (!rev) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "%.0f kg: brak możliwości przeliczenia\n", m);
            out += buf;
            continue;
        }
        double nhp = num(rev->result, "peak_hp"), nnm = num(rev->result, "peak_nm");
        // The signed changes are taken against the stored peaks, not against a fresh recomputation
        // at the unchanged mass.
        out += fmtLine("%.0f kg: %.1f KM (%+.1f), %.1f Nm (%+.1f)\n", m, nhp, nhp - hp, nnm, nnm - nm);
    }
    out += "\nPOWTARZALNOŚĆ\n";
    auto rep = repeatability(run, db);
    // Too few comparable drives is a normal state for a new car, so the reason is printed in place
    // of the figures.
    out += rep ? *rep : rep.error().message;
    out += "\n";
    out += "To analiza wrażliwości, nie przedział ufności ani certyfikat dokładności. Porównuj przejazdy w obu "
           "kierunkach, przy tej samej masie i kalibracji RPM.";
    // The road comes after the text above, which stays as it always read.
    out += "\n";
    out += roadDetails(*run, db);
    out += uncertaintyDetails(*run);
    return out;
}

}  // namespace vt

namespace vt {

}  // namespace vt
