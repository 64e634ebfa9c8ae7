#include "model/json_io.h"
#include "store/db_format.h"

namespace vt {

Status appendRun(std::string& out, const Run& r) {
    if (!r.fields.is_object()) return appendJson(out, r.fields);
    out += '{';
    bool first = true;
    bool rawDone = !r.rawTyped;  // an untyped "raw" is one of the fields
    auto writeRaw = [&]() -> Status {
        rawDone = true;
        if (!first) out += ',';
        first = false;
        out += "\"raw\":[";
        for (std::size_t i = 0; i < r.raw.size(); ++i) {
            if (i) out += ',';
            if (auto s = appendSample(out, r.raw[i]); !s) return s;
        }
        out += ']';
        return {};
    };
    for (auto it = r.fields.begin(); it != r.fields.end(); ++it) {
        const std::string& k = it.key();
        // "raw" goes where the byte order puts it among the other keys.
        if (!rawDone && k > "raw") {
            if (auto s = writeRaw(); !s) return s;
        }
        if (r.rawTyped && k == "raw") continue;  // a stray copy; the typed list wins
        if (!first) out += ',';
        first = false;
        appendJsonString(out, k);
        out += ':';
        if (auto s = appendJson(out, it.value()); !s) return s;
    }
    if (!rawDone) {
        if (auto s = writeRaw(); !s) return s;
    }
    out += '}';
    return {};
}

Status appendDatabase(std::string& out, const std::vector<Json>& vehicles, const std::vector<Run>& runs,
                      std::int64_t next) {
    // The one place where the order is the file's and not the byte order.
    out += "{\"vehicles\":[";
    for (std::size_t i = 0; i < vehicles.size(); ++i) {
        if (i) out += ',';
        if (auto s = appendJson(out, vehicles[i]); !s) return s;
    }
    out += "],\"runs\":[";
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (i) out += ',';
        if (auto s = appendRun(out, runs[i]); !s) return s;
    }
    out += "],\"next\":";
    out += std::to_string(next);
    out += '}';
    return {};
}

Result<std::string> databaseText(const Database& db, std::size_t reserve) {
    std::string out;
    out.reserve(reserve);
    if (auto s = appendDatabase(out, db.vehicles, db.runs, db.next); !s) return std::unexpected(s.error());
    return out;
}

}  // namespace vt
