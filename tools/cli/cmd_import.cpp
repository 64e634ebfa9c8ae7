// veltrack-cli import LOG --profile P.json --data DIR [--all] [--label MOD|BASE]
//                          [--gear-speed KMH] [--start-speed KMH]
//
// A log recorded by another logger (NMEA RMC with GGA, or UBX) into DIR's
// database: every pull found in its speed trace is listed with its span and,
// when it was skipped, the one reason why; with --all each pull that can be
// analysed becomes a run. A pull the final analysis refuses (too slow a rate, NMEA) is kept
// as a marked preview: it is printed under "preview", never under "result".
#include <optional>

#include "capture/capture_hooks.h"
#include "capture/log_import.h"
#include "cli/inputs.h"
#include "cli/registry.h"
#include "cli/scratch_folder.h"
#include "model/json_io.h"
#include "model/profile.h"
#include "platform/files.h"
#include "store/database.h"

namespace vt::cli {

namespace {

// Logs of whole sessions run to tens of megabytes; far beyond is no log.
constexpr std::size_t kMaxLog = 512u << 20;

constexpr const char* kUsage =
    "LOG --profile P.json --data DIR [--all] [--label MOD|BASE] [--gear-speed KMH] [--start-speed KMH]: dziennik "
    "innego rejestratora (NMEA RMC+GGA albo UBX); przejazdy znalezione w przebiegu prędkości, z --all każdy "
    "osobno; --gear-speed: km/h przy gear_rpm w mierzonym biegu, --start-speed: km/h początku zakresu";

int usageError(const std::string& why) {
    err(why);
    err(std::string("użycie: veltrack-cli import ") + kUsage);
    return 2;
}

Json peaks(const Json& result) {
    Json j = Json::object();
    for (const char* k : {"peak_hp", "hp_rpm", "peak_nm", "nm_rpm", "wheel_hp", "hz", "coverage", "source", "warnings"})
        if (has(result, k)) j[k] = get(result, k);
    return j;
}

const char* endName(PullEnd e) {
    switch (e) {
        case PullEnd::shift: return "zmiana biegu";
        case PullEnd::gap: return "przerwa w danych";
        case PullEnd::logEnd: return "koniec dziennika";
        default: return "koniec przyspieszania";
    }
}

Json pullJson(const ImportedPull& p) {
    Json j = Json{{"t0", vt::round(2, p.t0)},          {"t1", vt::round(2, p.t1)},
                  {"duration_s", vt::round(2, p.t1 - p.t0)}, {"v0_kmh", vt::round(1, p.v0Kmh)},
                  {"v1_kmh", vt::round(1, p.v1Kmh)},   {"end", endName(p.end)},
                  {"capture", captureStateName(p.capture)}};
    if (p.capture == CaptureState::done) {
        j["run"] = p.runId;
        j["run_id"] = p.runId;
        j["reason"] = nullptr;
        j["final"] = p.final;
        if (p.final) {
            j["result"] = peaks(p.result);
        } else {
            j["refusal"] = p.refusal;
            j["preview"] = peaks(p.result);
        }
    } else {
        j["run"] = nullptr;
        j["reason"] = p.message;
    }
    if (!p.coast.empty()) j["coast"] = p.coast;
    return j;
}

// A speed in km/h for an option: a number within the calibration's range.
Result<double> speedOption(const std::string& name, const std::string& text) {
    auto v = val(text);
    if (!v || *v < 5 || *v > 300) return fail(name + ": podaj prędkość od 5 do 300 km/h");
    return *v;
}

int importCmd(const Args& args) {
    std::string profilePath, dataDir, logPath, label = "MOD";
    std::optional<double> gearSpeed, startSpeed;
    bool all = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--all") {
            all = true;
        } else if (a == "--profile" || a == "--data" || a == "--label" || a == "--gear-speed" || a == "--start-speed") {
            if (i + 1 >= args.size()) return usageError("brak wartości opcji: " + a);
            const std::string& v = args[++i];
            if (a == "--profile") {
                profilePath = v;
            } else if (a == "--data") {
                dataDir = v;
            } else if (a == "--gear-speed" || a == "--start-speed") {
                auto kmh = speedOption(a, v);
                if (!kmh) return usageError(kmh.error().message);
                (a == "--gear-speed" ? gearSpeed : startSpeed) = *kmh;
            } else if (v == "MOD" || v == "BASE") {
                label = v;
            } else {
                return usageError("--label: MOD albo BASE");
            }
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
    if (!params->is_object()) return failJson("Profil " + profilePath + " nie jest obiektem JSON");
    if (gearSpeed) (*params)["gear_speed"] = *gearSpeed;
    if (startSpeed) {
        // The range starts where the calibration puts this speed.
        Json cal = *params;
        auto checked = vt::profile(cal);
        if (!checked) return failJson(checked.error().message);
        (*params)["start_rpm"] = vt::round(0, rpm(*checked, *startSpeed / 3.6));
    }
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
        stored = stored || p.capture == CaptureState::done;
        pulls.push_back(pullJson(p));
    }
    Json notes = Json::array();
    for (const auto& n : rep->notes) notes.push_back(n);
    Json outcome = Json{{"format", rep->format},   {"samples", rep->samples}, {"heights", rep->heights},
                        {"notes", std::move(notes)}, {"pulls", std::move(pulls)}};
    if (!rep->reason.empty()) outcome["reason"] = rep->reason;
    auto text = toJson(outcome);
    if (!text) return failJson(text.error().message);
    out(*text);
    if (!rep->reason.empty()) err(rep->reason);
    return stored ? 0 : 1;
}

Register reg("import", kUsage, importCmd);

}  // namespace

}  // namespace vt::cli
