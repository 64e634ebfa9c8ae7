#pragma once
// The text form of the database ("database.json" and every copy of it).
//
// Written: {"vehicles":[...],"runs":[...],"next":N} in that order, compact,
// every record's keys in ascending byte order, through the one JSON writer.
// Read: any valid JSON of that shape; unknown keys inside records are kept,
// unknown top-level members are dropped. The bulk of a database is the raw
// samples, so the reader is a streaming one that builds typed samples
// straight from the text; a generic parse of a 150 MB file would take
// seconds and several times its size in memory.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/error.h"
#include "model/run.h"

namespace vt {

// The code of a read that failed on the JSON grammar itself (a text cut
// short, bytes that are no JSON), as opposed to a JSON text of another shape.
inline constexpr int kNotJsonText = 74;

struct ParsedDatabase {
    Database db;
    // Whether the member was there and not null. A copy missing a list is
    // refused by the archive code, while start-up accepts it.
    bool hasVehicles = false;
    bool hasRuns = false;
    bool hasNext = false;
};

// Parses a whole database text; `next` is the counter's value when the text
// has no "next" (1 at start-up, 0 where a missing counter must be caught).
Result<ParsedDatabase> parseDatabase(std::string_view text, std::int64_t next);
// The same checks without building anything: the counter of a valid text.
Result<std::int64_t> checkDatabase(std::string_view text, std::int64_t next);

// Appends the database text; on failure (a NaN or an infinity somewhere)
// out may hold a partial text and must be thrown away.
Status appendDatabase(std::string& out, const std::vector<Json>& vehicles, const std::vector<Run>& runs,
                      std::int64_t next);
// reserve: a size guess for the output, so a big database is never copied
// while it grows.
Result<std::string> databaseText(const Database& db, std::size_t reserve = 0);
Status appendRun(std::string& out, const Run& r);

class OutFile;
// The serialiser's refusal (a NaN or an infinity anywhere), found without
// writing anything.
Status checkStorable(const Database& db);
// Writes the database text into file. Call checkStorable first: a value
// that cannot be stored found half-way leaves a partial file to throw away.
Status writeDatabase(const Database& db, OutFile& file);

}  // namespace vt
