#pragma once
// The run record and the in-memory database value.
//
// A run is a string-keyed record like every other, but its "raw" list is
// kept as typed samples: runs hold thousands of them and the whole database
// lives in memory. Everything else of the run (id, vehicle_id, created,
// label, demo, profile, result and any unknown key) stays in `fields`.
#include <cstdint>
#include <vector>

#include "model/json.h"
#include "model/sample.h"

namespace vt {

struct Run {
    Json fields = Json::object();  // every key except "raw"
    Samples raw;
    // False when the stored "raw" was not a list of records; it then stays
    // in fields["raw"] verbatim and `raw` is empty.
    bool rawTyped = true;

    double id() const { return num(fields, "id"); }
    const Json& profile() const { return get(fields, "profile"); }
    const Json& result() const { return get(fields, "result"); }
    std::string label() const { return str(fields, "label"); }
    bool demo() const { return isTrue(fields, "demo"); }
    // Complete when "profile" and "result" are records.
    bool complete() const { return profile().is_object() && result().is_object(); }
};

struct Database {
    std::vector<Json> vehicles;
    std::vector<Run> runs;  // newest first
    std::int64_t next = 1;
};

// A run as one JSON value (for tools and tests; the database writes runs
// without building this).
Json runToJson(const Run& r);
Run runFromJson(const Json& j);

}  // namespace vt
