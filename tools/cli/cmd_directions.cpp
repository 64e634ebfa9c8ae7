// veltrack-cli directions --data DIR [--run ID]: runs driven both ways along
// one road, paired, with their mean peaks (which cancel the slope and a
// steady wind) and the difference between the directions.
#include <charconv>
#include <cmath>

#include "cli/inputs.h"
#include "cli/registry.h"
#include "model/json_io.h"
#include "platform/files.h"
#include "rava/directions.h"
#include "store/database.h"

namespace vt::cli {

namespace {

// The pair holds pointers to its runs, and both are dereferenced here without a check. diff_hp
// keeps its sign, while diff_percent is its size against the mean: a mean of 200 with a difference
// of -5 gives 2.5. A mean of zero or less gives 0.0 instead of a division by zero.
Json pairRecord(const DirectionPair& p) {
    Json j{{"runs", Json::array({p.first->id(), p.second->id()})},
                {"headings", Json::array({round(1, p.headingFirst), round(1, p.headingSecond)})},
                {"mean_hp", round(2, p.meanHp)},
                {"mean_nm", round(2, p.meanNm)},
                {"diff_hp", round(2, p.diffHp)},
                {"diff_nm", round(2, p.diffNm)},
                {"diff_percent", p.meanHp > 0 ? round(1, 100 * std::fabs(p.diffHp) / p.meanHp) : 0.0}};
    // The mean's 95 % interval, when both runs carry theirs.
    if (p.meanHpHalfWidth > 0 && p.meanNmHalfWidth > 0) {
        // The bounds are rounded after the sum, from the unrounded mean: 150 with a half-width of
        // 2.5 becomes [147.5, 152.5]. A half-width of zero counts as absent, and one missing
        // half-width drops both intervals.
        j["mean_hp_interval"] = Json::array({round(2, p.meanHp - p.meanHpHalfWidth), round(2, p.meanHp + p.meanHpHalfWidth)});
        j["mean_nm_interval"] = Json::array({round(2, p.meanNm - p.meanNmHalfWidth), round(2, p.meanNm + p.meanNmHalfWidth)});
    }
    return j;
}

int directions(const Args& args) {
    constexpr const char* usage = "użycie: veltrack-cli directions --data DIR [--run ID]";
    std::string dataDir;
    std::int64_t id = 0;
    // An option standing last has no value, so it fails the test below and reaches the else
    // branch, which picks between the missing-value and the unknown-option message.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if ((a == "--data" || a == "--run") && i + 1 < args.size()) {
            const std::string& v = args[++i];
            if (a == "--data") {
                dataDir = v;
                continue;
            }
            // The end pointer must reach the end of the text, so "12x" is refused though 12
            // parses. Zero is refused too, because id 0 means further down that no run was asked
            // for.
            auto r = std::from_chars(v.data(), v.data() + v.size(), id);
            if (r.ec != std::errc() || r.ptr != v.data() + v.size() || id <= 0) {
                err("--run: podaj numer pomiaru");
                return 2;
            }
        } else {
            err(a == "--data" || a == "--run" ? "brak wartości opcji: " + a : "nieznana opcja: " + a);
            err(usage);
            return 2;
        }
    }
    if (dataDir.empty()) {
        err(usage);
        return 2;
    }
    if (auto s = checkDataFolder(dataDir); !s) return failJson(s.error().message);
    DbStore store;
    std::string dbPath = utf8(fsPath(dataDir) / kDatabaseFile);
    auto loaded = loadDatabase(store, dbPath);
    if (!loaded) return failJson(loaded.error().message);
    Json out = Json::object();
    if (id > 0) {
        // run points into store.db, so store has to outlive the pair built from it.
        const Run* run = find(store.db.runs, id);
        if (!run) return failJson("Nie ma pomiaru #" + std::to_string(id) + " w bazie " + dbPath);
        auto p = oppositeRun(run, store.db);
        if (!p) return failJson(p.error().message);
        out["pair"] = pairRecord(*p);
    } else {
        // With no pairs the output is an empty "pairs" array and the exit code is still 0.
        Json list = Json::array();
        for (const DirectionPair& p : directionPairs(store.db)) list.push_back(pairRecord(p));
        out["pairs"] = std::move(list);
    }
    auto text = toJson(out);
    if (!text) return failJson(text.error().message);
    // The local Json named out hides the printing function, hence the qualified call.
    cli::out(*text);
    return 0;
}

Register reg("directions",
             "--data DIR [--run ID]: pary przejazdów w obu kierunkach (średnia mocy, różnica kierunków)", directions);

}  // namespace

}  // namespace vt::cli
