#include "rava/curve_point.h"

namespace vt {

namespace {

// A record with every key of a point in place. Copying it clones the tree
// without a single key comparison, which makes building the thousands of
// points of a result about a quarter cheaper than inserting key by key.
const Json& prototype(CurvePoint::Load load) {
    static const Json plain = {{"a", 0.0}, {"hp", 0.0}, {"kmh", 0.0}, {"nm", 0.0},
                               {"rpm", 0.0}, {"t", 0.0}, {"wheel_hp", 0.0}};
    static const Json coast = [] {
        Json j = plain;
        j["load_source"] = "coast";
        return j;
    }();
    static const Json model = [] {
        Json j = plain;
        j["load_source"] = "model";
        return j;
    }();
    return load == CurvePoint::Load::none ? plain : load == CurvePoint::Load::coast ? coast : model;
}

}  // namespace

Json pointToJson(const CurvePoint& p) {
    Json j = prototype(p.load);
    // Ascending key order: a, hp, kmh, [load_source], nm, rpm, t, wheel_hp.
    const double values[] = {p.a, p.hp, p.kmh, p.nm, p.rpm, p.t, p.wheel_hp};
    size_t k = 0;
    for (auto& [key, value] : j.get_ref<Json::object_t&>())
        if (value.is_number_float()) value = values[k++];
    return j;
}

Json curveToJson(const Curve& c) {
    Json out = Json::array();
    out.get_ref<Json::array_t&>().reserve(c.size());
    for (const CurvePoint& p : c) out.push_back(pointToJson(p));
    return out;
}

void putPeaks(Json& result, const Peaks& p) {
    result["peak_hp"] = p.peak_hp;
    result["hp_rpm"] = p.hp_rpm;
    result["peak_nm"] = p.peak_nm;
    result["nm_rpm"] = p.nm_rpm;
    result["wheel_hp"] = p.wheel_hp;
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
