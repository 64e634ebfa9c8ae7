// veltrack-cli timing FILE: the performance box replayed over a stored run.
#include "cli/inputs.h"
#include "cli/registry.h"
#include "model/json_io.h"
#include "platform/files.h"
#include "timing/performance_session.h"

namespace vt::cli {

namespace {

int timing(const Args& args) {
    if (args.size() != 1) return failJson("użycie: veltrack-cli timing FILE");
    auto doc = readRunArg(args[0]);
    if (!doc) return failJson(doc.error().message);
    const Json& raw = get(*doc, "raw");
    // Elements that are not records become empty samples, which timing
    // treats like any other unusable epoch.
    if (!raw.is_array() || raw.size() < 2) return failJson("Brak próbek GPS");
    Samples samples;
    samples.reserve(raw.size());
    for (const Json& j : raw) samples.push_back(sampleFromJson(j));
    performanceSession s = perfFromRaw(samples, isTrue(*doc, "demo"));
    // "results" is the plain list scripts read, in the order of the labels;
    // "times" names each one, null where the run never got that far.
    Json results = Json::array();
    Json times = Json::object();
    for (std::size_t i = 0; i < s.results.size(); ++i) {
        results.push_back(s.results[i]);
        times[perfLabels()[i]] = s.results[i] > 0 ? Json(s.results[i]) : Json();
    }
    // "dropped": samples left out as no road car's (a speed past 500 km/h, a
    // time gone back), which would otherwise have stood in an interval.
    auto text = toJson(Json{{"dropped", s.dropped},
                            {"launch", s.launch},
                            {"note", s.note},
                            {"results", std::move(results)},
                            {"times", std::move(times)}});
    if (!text) return failJson(text.error().message);
    out(*text);
    return 0;
}

Register reg("timing", "FILE: czasy przyspieszeń (Performance Box) z próbek zapisanego pomiaru", timing);

}  // namespace

}  // namespace vt::cli
