#pragma once
// One GNSS epoch. Samples are the bulk of every database (thousands per run),
// so they are kept as a compact typed record: the known keys as fields with a
// presence mask, anything else (unknown keys, or a known key holding a value
// of an unexpected kind) kept aside in `extra` and written back unchanged.
#include <cstdint>
#include <string>
#include <vector>

#include "model/json.h"

namespace vt {

struct Sample {
    enum Field : std::uint16_t {
        kT = 1 << 0,
        kV = 1 << 1,
        kValid = 1 << 2,
        kFix = 1 << 3,
        kSv = 1 << 4,
        kSacc = 1 << 5,
        kLat = 1 << 6,
        kLon = 1 << 7,
        kHeading = 1 << 8,
        kHeadacc = 1 << 9,
        kAlt = 1 << 10,
        kVacc = 1 << 11,
        kSource = 1 << 12,
        kPhase = 1 << 13,
        kVd = 1 << 14,
    };
    std::uint16_t mask = 0;
    bool valid = false;
    // Absent numeric fields read as 0, exactly as num() of a missing key.
    // `vd` is the vertical velocity, m/s, positive down as the receiver
    // gives it; samples stored before it existed simply lack it.
    double t = 0, v = 0, fix = 0, sv = 0, sacc = 0, lat = 0, lon = 0, heading = 0, headacc = 0, alt = 0,
           vacc = 0, vd = 0;
    std::string source, phase;
    Json extra;  // null, or an object of the keys kept aside

    bool has(Field f) const { return (mask & f) != 0; }
    void set(Field f) { mask |= f; }
    void clear(Field f) { mask &= static_cast<std::uint16_t>(~f); }

    void setT(double x) { t = x; set(kT); }
    void setV(double x) { v = x; set(kV); }
    void setValid(bool b) { valid = b; set(kValid); }
    void setSource(std::string s) { source = std::move(s); set(kSource); }
    void setPhase(std::string s) { phase = std::move(s); set(kPhase); }

    // `source` when present as a string, else "".
    const std::string& sourceText() const;
};

using Samples = std::vector<Sample>;

// From a JSON value; a non-object yields an empty sample.
Sample sampleFromJson(const Json& j);
Json sampleToJson(const Sample& s);

// The sample quality test: the one definition of a good sample.
bool quality(const Sample& s);

}  // namespace vt
