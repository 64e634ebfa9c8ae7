// veltrack-cli quality --data DIR --run ID: the quality page text of a stored run.
#include <charconv>

#include "cli/inputs.h"
#include "cli/registry.h"
#include "platform/files.h"
#include "rava/quality_report.h"
#include "store/database.h"

namespace vt::cli {

namespace {

// Prints the text that qualityDetails builds for one run, chosen by number from the database in
// the data folder. Control goes straight down: arguments, folder check, database load, run lookup,
// text, and the first step to fail ends the command. Errors go out as plain messages through err,
// with 2 for wrong usage and 1 for everything later.
int quality(const Args& args) {
    std::string dataDir;
    std::int64_t id = 0;
    bool haveId = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if ((a == "--data" || a == "--run") && i + 1 < args.size()) {
            const std::string& v = args[++i];
            if (a == "--data") {
                dataDir = v;
            } else {
                auto r = std::from_chars(v.data(), v.data() + v.size(), id);
                // The end pointer must reach the end of the value, so "12x" is refused although
                // from_chars reads 12 from it. Zero and negatives are refused as well.
                haveId = r.ec == std::errc() && r.ptr == v.data() + v.size() && id > 0;
                if (!haveId) {
                    err("--run: podaj numer pomiaru");
                    return 2;
                }
            }
        } else {
            err(a == "--data" || a == "--run" ? "brak wartości opcji: " + a : "nieznana opcja: " + a);
            err("użycie: veltrack-cli quality --data DIR --run ID");
            return 2;
        }
    }
    // Both options are mandatory, and haveId is what shows that --run was seen.
    if (dataDir.empty() || !haveId) {
        err("użycie: veltrack-cli quality --data DIR --run ID");
        return 2;
    }
    if (auto s = checkDataFolder(dataDir); !s) {
        err(s.error().message);
        return 1;
    }
    DbStore store;
    std::string dbPath = utf8(fsPath(dataDir) / kDatabaseFile);
    auto loaded = loadDatabase(store, dbPath);
    if (!loaded) {
        err(loaded.error().message);
        return 1;
    }
    const Run* run = find(store.db.runs, id);
    if (!run) {
        err("Nie ma pomiaru #" + std::to_string(id) + " w bazie " + dbPath);
        return 1;
    }
    auto text = qualityDetails(run, store.db);
    if (!text) {
        err(text.error().message);
        return 1;
    }
    out(*text);
    return 0;
}

Register reg("quality", "--data DIR --run ID: jakość pomiaru (diagnostyka, wpływ masy ±50 kg, powtarzalność)", quality);

}  // namespace

}  // namespace vt::cli
