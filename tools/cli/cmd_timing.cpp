// veltrack-cli timing FILE: the performance box replayed over a stored run.
#include "cli/registry.h"
#include "model/json_io.h"
#include "platform/files.h"
#include "timing/performance_session.h"

namespace vt::cli {

namespace {

// A run record of a thousand-run database is well under a megabyte; a file
// far past that is not a run and is not read into memory.
constexpr std::size_t kMaxRunFile = 256u << 20;

int timing(const Args& args) {
    if (args.size() != 1) return failJson("użycie: veltrack-cli timing FILE");
    auto bytes = readFileLimited(args[0], kMaxRunFile);
    if (!bytes) return failJson(bytes.error().message);
    auto doc = parseJson(*bytes);
    if (!doc) return failJson(doc.error().message);
    const Json& raw = get(*doc, "raw");
    // Elements that are not records become empty samples, which timing
    // treats like any other unusable epoch.
    if (!raw.is_array() || raw.size() < 2) return failJson("Brak próbek GPS");
    Samples samples;
    samples.reserve(raw.size());
    for (const Json& j : raw) samples.push_back(sampleFromJson(j));
    performanceSession s = perfFromRaw(samples, isTrue(*doc, "demo"));
    Json results = Json::array();
    for (double r : s.results) results.push_back(r);
    auto text = toJson(Json{{"launch", s.launch}, {"note", s.note}, {"results", std::move(results)}});
    if (!text) return failJson(text.error().message);
    out(*text);
    return 0;
}

Register reg("timing", "FILE: czasy przyspieszeń (Performance Box) z próbek zapisanego pomiaru", timing);

}  // namespace

}  // namespace vt::cli
