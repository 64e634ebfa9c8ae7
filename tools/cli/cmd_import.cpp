// veltrack-cli import LOG --profile P.json --data DIR [--all] [--label MOD|BASE]
//
// A log recorded by another logger (NMEA RMC with GGA, or UBX) through the
// capture a live pull goes through, into DIR's database. With --all the
// capture is armed again after every pull, so each pull of the log becomes
// a run. A pull the final analysis refuses (too slow a rate, NMEA) is kept
// as a marked preview: it is printed under "preview", never under "result".
#include "capture/capture_hooks.h"
#include "capture/log_import.h"
#include "cli/inputs.h"
#include "cli/registry.h"
#include "cli/scratch_folder.h"
#include "model/json_io.h"
#include "platform/files.h"
#include "store/database.h"

namespace vt::cli {

namespace {

// Logs of whole sessions run to tens of megabytes; far beyond is no log.
constexpr std::size_t kMaxLog = 512u << 20;

int usageError(const std::string& why) {
    err(why);
    err("użycie: veltrack-cli import LOG --profile P.json --data DIR [--all] [--label MOD|BASE]");
    return 2;
}

Json peaks(const Json& result) {
    Json j = Json::object();
    for (const char* k : {"peak_hp", "hp_rpm", "peak_nm", "nm_rpm", "wheel_hp", "hz", "coverage", "source", "warnings"})
        if (has(result, k)) j[k] = get(result, k);
    return j;
}

int importCmd(const Args& args) {
    std::string profilePath, dataDir, logPath, label = "MOD";
    bool all = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--all") {
            all = true;
        } else if (a == "--profile" || a == "--data" || a == "--label") {
            if (i + 1 >= args.size()) return usageError("brak wartości opcji: " + a);
            const std::string& v = args[++i];
            if (a == "--profile") profilePath = v;
            else if (a == "--data") dataDir = v;
            else if (v == "MOD" || v == "BASE") label = v;
            else return usageError("--label: MOD albo BASE");
        } else if (!a.empty() && a[0] == '-') {
            return usageError("nieznany argument: " + a);
        } else if (logPath.empty()) {
            logPath = a;
        } else {
            return usageError("za dużo argumentów: " + a);
        }
    }
    if (logPath.empty() || profilePath.empty() || dataDir.empty())
        return usageError("podaj plik dziennika, --profile i --data");

    auto params = readJsonArg(profilePath);
    if (!params) return failJson(params.error().message);
    auto bytes = readInputFile(logPath, kMaxLog);
    if (!bytes) return failJson(bytes.error().message);

    ScratchFolder unused("veltrack-import-");
    DbStore store;
    if (auto folder = openCaptureStore(dataDir, unused, store); !folder) return failJson(folder.error().message);

    auto rep = importLog(*bytes, *params, label, keepRefusedPreview(captureHooks(store)), all);
    if (!rep) return failJson(rep.error().message);

    Json pulls = Json::array();
    bool stored = false;
    for (const ImportedPull& p : rep->pulls) {
        Json j = Json{{"capture", captureStateName(p.capture)}};
        if (p.capture == CaptureState::done) {
            stored = true;
            j["run_id"] = p.runId;
            j["final"] = p.final;
            if (p.final) {
                j["result"] = peaks(p.result);
            } else {
                j["refusal"] = p.refusal;
                j["preview"] = peaks(p.result);
            }
        } else {
            j["error"] = p.message;
        }
        pulls.push_back(std::move(j));
    }
    Json notes = Json::array();
    for (const auto& n : rep->notes) notes.push_back(n);
    Json outcome = Json{{"format", rep->format},   {"samples", rep->samples}, {"heights", rep->heights},
                        {"notes", std::move(notes)}, {"pulls", std::move(pulls)}};
    auto text = toJson(outcome);
    if (!text) return failJson(text.error().message);
    out(*text);
    return stored ? 0 : 1;
}

Register reg("import",
             "LOG --profile P.json --data DIR [--all] [--label MOD|BASE]: dziennik innego rejestratora (NMEA RMC+GGA "
             "albo UBX) przez pomiar; z --all każdy przejazd osobno",
             importCmd);

}  // namespace

}  // namespace vt::cli
