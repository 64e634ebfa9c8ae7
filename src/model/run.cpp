/*
 * Converts a run between its JSON record and the form with typed samples. The list lives either in
 * raw or in fields, as rawTyped tells, so writing back never has to merge the two.
 */
#include "model/run.h"

namespace vt {

Json runToJson(const Run& r) {
    Json j = r.fields.is_object() ? r.fields : Json::object();
    if (r.rawTyped) {
        Json raw = Json::array();
        for (const Sample& s : r.raw) raw.push_back(sampleToJson(s));
        j["raw"] = std::move(raw);
    }
    return j;
}

Run runFromJson(const Json& j) {
    Run r;
    if (!j.is_object()) return r;
    r.fields = j;
    auto it = r.fields.find("raw");
    if (it != r.fields.end() && it->is_array()) {
        // One element that is not an object keeps the whole list untyped; an empty list counts as
        // typed.
        bool allObjects = true;
        for (const Json& e : *it)
            if (!e.is_object()) {
                allObjects = false;
                break;
            }
        if (allObjects) {
            r.raw.reserve(it->size());
            for (const Json& e : *it) r.raw.push_back(sampleFromJson(e));
            // Erased only after the samples are read, since it points into fields.
            r.fields.erase(it);
        } else {
            r.rawTyped = false;
        }
    } else if (it != r.fields.end()) {
        r.rawTyped = false;
    }
    // A run without any "raw" key reads back as an empty list.
    return r;
}

}  // namespace vt
