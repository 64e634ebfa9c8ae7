#pragma once
// The comparison-report runs the report benchmarks lay out: a turbo-diesel
// torque curve on the analysis's 50 rpm grid, scaled for the tuned run, with
// a little ripple so the polylines are not straight.
#include <cmath>

#include "model/json.h"
#include "reports/options.h"

namespace vt::bench {

inline Json reportRun(int id, const char* label, double gain) {
    Json curve = Json::array();
    double peakHp = 0, hpRpm = 0, peakNm = 0, nmRpm = 0;
    for (int rpm = 1500; rpm <= 4800; rpm += 50) {
        // Boost builds up to 2100 rpm, then the torque falls off towards
        // the governor.
        double nm = rpm < 2100 ? 0.72 + 0.28 * std::sin((rpm - 1500) / 600.0 * 1.5707963)
                               : 1 - 0.5 * std::pow((rpm - 2100) / 2700.0, 1.7);
        nm = gain * 285 * nm + 2.0 * std::sin(rpm / 97.0);
        double hp = nm * rpm / 7023.5;
        curve.push_back({{"rpm", rpm}, {"nm", nm}, {"hp", hp}});
        if (hp > peakHp) peakHp = hp, hpRpm = rpm;
        if (nm > peakNm) peakNm = nm, nmRpm = rpm;
    }
    return {{"id", id},
            {"vehicle_id", 4},
            {"created", "2025-03-05 14:07:09"},
            {"label", label},
            {"demo", false},
            {"profile",
             {{"name", "Volkswagen Golf IV 1.9 TDI"}, {"engine", "1.9 TDI 110 KM (AHF)"}, {"year", "2001"},
              {"weather_source", "Ręczne"}, {"temp", 12.5}, {"pressure", 1011}}},
            {"result", {{"curve", curve}, {"peak_hp", peakHp}, {"hp_rpm", hpRpm}, {"peak_nm", peakNm}, {"nm_rpm", nmRpm}}}};
}

// Four shop lines and no logos.
inline options shopStyle() {
    options style;
    style.Shop = {"WARSZTAT KOWALSKI", "tel. 600 100 200", "biuro@kowalski.pl", "www.kowalski.pl"};
    return style;
}

// The tuned run with the stock one as its reference, a footer contact and
// the shop lines: the full comparison page.
inline Json comparisonRecord() {
    Json rec = reportRun(12, "MOD", 1.18);
    rec["report_reference"] = reportRun(9, "BASE", 1.0);
    rec["report_contact"] = "Warsztat Kowalski • ul. Polna 7, Łódź • tel. 600 100 200";
    rec["style"] = styleRecord(shopStyle());
    return rec;
}

}  // namespace vt::bench
