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
#include <functional>
#include <memory>
#include <optional>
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

// Told of each stretch [off, off + len) of a big text the reader is done
// with, so that a mapped file's pages can be handed back as it goes. The
// threads that read the runs each tell of their own stretches, so it may be
// called from several threads at once, and not in the text's order.
using PagesDone = std::function<void(std::size_t off, std::size_t len)>;

// Parses a whole database text; `next` is the counter's value when the text
// has no "next" (1 at start-up, 0 where a missing counter must be caught).
Result<ParsedDatabase> parseDatabase(std::string_view text, std::int64_t next);
// The same, with every check, but the runs' samples and curves whose text
// is canonical are not built: they stay spans of src (text is src's file).
Result<ParsedDatabase> parseDatabaseLazy(std::string_view text, std::shared_ptr<const RunSource> src,
                                         std::int64_t next, const PagesDone& pagesDone = {});
// The same checks without building anything: the counter of a valid text.
Result<std::int64_t> checkDatabase(std::string_view text, std::int64_t next, const PagesDone& pagesDone = {});

// The text of one span read back: a "raw" list of records, or any value.
Result<Samples> parseSamples(std::string_view text);
Result<Json> parseValue(std::string_view text);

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
// The same for runs [b, e) alone.
Status checkStorableRuns(const std::vector<Run>& runs, std::size_t b, std::size_t e);

// How the text and the spans reach the file (copies of the bytes from the
// file a span is in, where it can); either left empty is written straight.
struct FileSink {
    std::function<Status(std::string_view text)> text;
    std::function<Status(const Span& span)> span;
};
// Where the samples (key empty) or a list of the result of run number
// `run` went in a written file.
struct PartPlace {
    std::size_t run = 0;
    std::string key;
    std::uint64_t off = 0, len = 0;
};
// Writes the database text into file. Call checkStorable first: a value
// that cannot be stored found half-way leaves a partial file to throw away.
// Text and spans go through out; placed, when given, learns where every
// run's samples and result lists went.
Status writeDatabase(const Database& db, OutFile& file, const FileSink& out = {},
                     std::vector<PartPlace>* placed = nullptr);

// The same text made without a file, for a write done elsewhere: the text
// with the spans left out, and in parts (in order) where each span goes in
// it and where each run's samples and result lists made from memory are.
// Call checkStorable first, as for writeDatabase.
struct PlannedPart {
    std::size_t pos = 0;       // in the text: where the span goes, or where the part made from memory begins
    std::uint64_t len = 0;
    std::optional<Span> span;  // the bytes are the span's; none: they are text[pos, pos + len)
    std::size_t run = 0;
    std::string key;  // the result's key; empty for the samples
};
Status planDatabase(const Database& db, std::string& text, std::vector<PlannedPart>& parts);
// Its pieces, for a plan made a few runs at a time: the text up to the
// runs, runs [b, e) with the commas that lead them, the text after them.
Status planHead(const Database& db, std::string& text);
Status planRuns(const Database& db, std::size_t b, std::size_t e, std::string& text, std::vector<PlannedPart>& parts);
void planTail(const Database& db, std::string& text);

}  // namespace vt
