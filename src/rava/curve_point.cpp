#include "rava/curve_point.h"

namespace vt {

Json pointToJson(const CurvePoint& p) {
    Json j = {{"t", p.t}, {"rpm", p.rpm}, {"kmh", p.kmh}, {"a", p.a},
              {"wheel_hp", p.wheel_hp}, {"hp", p.hp}, {"nm", p.nm}};
    if (p.load != CurvePoint::Load::none) j["load_source"] = p.load == CurvePoint::Load::coast ? "coast" : "model";
    return j;
}

Json curveToJson(const Curve& c) {
    Json out = Json::array();
    out.get_ref<Json::array_t&>().reserve(c.size());
    for (const CurvePoint& p : c) out.push_back(pointToJson(p));
    return out;
}

Curve curveFromJson(const Json& list) {
    Curve c;
    if (!list.is_array()) return c;
    c.reserve(list.size());
    for (const Json& e : list) {
        if (!e.is_object()) continue;
        CurvePoint p;
        p.t = num(e, "t");
        p.rpm = num(e, "rpm");
        p.kmh = num(e, "kmh");
        p.a = num(e, "a");
        p.wheel_hp = num(e, "wheel_hp");
        p.hp = num(e, "hp");
        p.nm = num(e, "nm");
        std::string src = str(e, "load_source");
        if (src == "coast") p.load = CurvePoint::Load::coast;
        else if (src == "model") p.load = CurvePoint::Load::model;
        c.push_back(p);
    }
    return c;
}

}  // namespace vt
