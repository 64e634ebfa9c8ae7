#pragma once
// Small runs and cards for the archive tests: a few fields each, a couple of
// raw samples, so a failed write can be compared byte for byte.
#include <cstdint>
#include <string>

#include "model/json.h"
#include "store/database.h"
#include "store/db_format.h"

namespace vt::test {

inline Run archiveRun(std::int64_t id, std::int64_t vehicle, const std::string& created, const std::string& label,
                      const std::string& name, double hp = 100, double nm = 200) {
    Run r;
    r.fields["id"] = id;
    r.fields["vehicle_id"] = vehicle ? Json(vehicle) : Json(nullptr);
    r.fields["created"] = created;
    r.fields["label"] = label;
    r.fields["demo"] = false;
    r.fields["profile"] = Json{{"name", name}, {"engine", "1.9 TDI"}, {"mass", 1450}, {"gear_speed", 40},
                               {"start_rpm", 1800}, {"end_rpm", 4200}, {"coast", true}};
    if (vehicle) r.fields["profile"]["id"] = vehicle;
    r.fields["result"] = Json{{"peak_hp", hp}, {"peak_nm", nm}, {"hz", 25}, {"coast_coverage", 80},
                              {"curve", Json::array({Json{{"rpm", 2000}, {"hp", hp * 0.8}, {"nm", nm}},
                                                      Json{{"rpm", 4000}, {"hp", hp}, {"nm", nm * 0.9}}})}};
    for (int i = 0; i < 2; ++i) {
        Sample s;
        s.setT(i * 0.04);
        s.setV(10 + i);
        s.setValid(true);
        s.setSource("UBX");
        r.raw.push_back(s);
    }
    return r;
}

inline Json archiveCard(std::int64_t id, const std::string& name, const std::string& plate = "WX 1",
                        bool favorite = false) {
    Json c = {{"id", id},         {"name", name},  {"year", "2005"},  {"engine", "1.9 TDI"}, {"plate", plate},
              {"customer", "Jan"}, {"stock_hp", 105}, {"stock_nm", 250}, {"notes", ""},      {"mass", 1450},
              {"gear_speed", 40}};
    if (favorite) c["favorite"] = true;
    return c;
}

// The database as its file would hold it: the comparison of "nothing changed".
inline std::string dbText(const Database& db) {
    auto t = databaseText(db);
    return t ? *t : std::string("<" + t.error().message + ">");
}

}  // namespace vt::test
