/*
 * Converts samples to and from JSON and decides whether a sample is good enough to use. One table
 * of numeric fields drives both directions, and a presence bit per field separates an absent value
 * from a stored zero. Keys that are unknown or hold the wrong type go to extra, so a record
 * survives the round trip.
 */
#include "model/sample.h"

#include <cmath>

namespace vt {

namespace {

struct NumField {
    const char* key;
    Sample::Field bit;
    double Sample::*member;
};

// A numeric field added here is read and written by both conversions, but appendSample spells out
// its own keys and needs it too.
const NumField kNumFields[] = {
    {"t", Sample::kT, &Sample::t},
    {"v", Sample::kV, &Sample::v},
    {"fix", Sample::kFix, &Sample::fix},
    {"sv", Sample::kSv, &Sample::sv},
    {"sacc", Sample::kSacc, &Sample::sacc},
    {"lat", Sample::kLat, &Sample::lat},
    {"lon", Sample::kLon, &Sample::lon},
    {"heading", Sample::kHeading, &Sample::heading},
    {"headacc", Sample::kHeadacc, &Sample::headacc},
    {"alt", Sample::kAlt, &Sample::alt},
    {"vacc", Sample::kVacc, &Sample::vacc},
    {"vd", Sample::kVd, &Sample::vd},
};

// extra becomes an object only when something has to be kept, so ordinary samples carry none.
void keepAside(Sample& s, const std::string& key, const Json& value) {
    if (!s.extra.is_object()) s.extra = Json::object();
    s.extra[key] = value;
}

}  // namespace

const std::string& Sample::sourceText() const {
    static const std::string empty;
    return has(kSource) ? source : empty;
}

Sample sampleFromJson(const Json& j) {
    Sample s;
    if (!j.is_object()) return s;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const Json& value = it.value();
        bool done = false;
        for (const NumField& f : kNumFields) {
            if (key == f.key) {
                if (value.is_number()) {
                    s.*(f.member) = num(value);
                    s.set(f.bit);
                } else {
                    keepAside(s, key, value);
                }
                // Set for a kept-aside value too, so that it is not stored a second time below.
                done = true;
                break;
            }
        }
        if (done) continue;
        if (key == "valid" && value.is_boolean()) {
            s.setValid(value.get<bool>());
        } else if (key == "source" && value.is_string()) {
            s.setSource(value.get<std::string>());
        } else if (key == "phase" && value.is_string()) {
            s.setPhase(value.get<std::string>());
        } else {
            // Also takes a known key of the wrong type, such as "valid": 1.
            keepAside(s, key, value);
        }
    }
    return s;
}

Json sampleToJson(const Sample& s) {
    // Starts from the extras so that typed fields written afterwards win when a key is in both.
    Json j = s.extra.is_object() ? s.extra : Json::object();
    for (const NumField& f : kNumFields)
        if (s.has(f.bit)) j[f.key] = s.*(f.member);
    if (s.has(Sample::kValid)) j["valid"] = s.valid;
    if (s.has(Sample::kSource)) j["source"] = s.source;
    if (s.has(Sample::kPhase)) j["phase"] = s.phase;
    return j;
}

// A missing valid flag fails the sample, but a missing sacc or source merely skips its own test.
bool quality(const Sample& s) {
    if (!s.has(Sample::kValid) || !s.valid) return false;
    // The negated comparisons here and below are deliberate: a NaN fails every comparison and is
    // therefore rejected, where sacc > 0.15 would let it through. A sacc of exactly 0.15 passes.
    if (!std::isfinite(s.v) || !std::isfinite(s.t) || !(s.v >= 0)) return false;
    if (s.has(Sample::kSacc) && !(s.sacc <= 0.15)) return false;
    if (s.has(Sample::kSource) && s.source == "UBX" && !(s.sv >= 6)) return false;
    return true;
}

}  // namespace vt
