// veltrack-cli import LOG --profile P.json --data DIR [--all] [--label MOD|BASE]
//                          [--gear-speed KMH] [--start-speed KMH]
//
// A log recorded by another logger (NMEA RMC with GGA, or UBX) into DIR's
// database: every pull found in its speed trace is listed with its span and,
// when it was skipped, the one reason why; with --all each pull that can be
// analysed becomes a run. A pull the final analysis refuses (too slow a rate, NMEA) is kept
// as a marked preview: it is printed under "preview", never under "result".
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "capture/capture_hooks.h"
#include "capture/import_batch.h"
#include "capture/log_import.h"
#include "capture/log_files.h"
#include "cli/inputs.h"
#include "cli/registry.h"
#include "cli/scratch_folder.h"
#include "model/json_io.h"
#include "model/profile.h"
#include "platform/files.h"
#include "rava/standard_air.h"
#include "store/database.h"
#include "weather/run_weather.h"

namespace vt::cli {

namespace {

// Logs of whole sessions run to tens of megabytes; far beyond is no log.
constexpr std::size_t kMaxLog = 512u << 20;

// This text is shared by the command's registration and by usageError, which puts the program and
// command name in front. It therefore starts at the arguments.
constexpr const char* kUsage =
    "LOG|ZIP --profile P.json --data DIR [--all] [--label MOD|BASE] [--gear-speed KMH] [--start-speed KMH] "
    "[--vehicle ID | --vehicle-name NAZWA] [--weather PLIK | --temp C --pressure HPA] [--again]: dziennik innego "
    "rejestratora (NMEA RMC+GGA albo UBX; zip: każdy dziennik osobno); przejazdy znalezione w przebiegu "
    "prędkości, z --all każdy osobno; --gear-speed: km/h przy gear_rpm w mierzonym biegu, --start-speed: km/h "
    "początku zakresu; --vehicle: karta pojazdu (--vehicle-name: nowa karta); --weather: zapis weather decode; "
    "--again: dziennik zaimportowany już wcześniej";

// Exit code 2 marks a wrong command line, apart from the 1 that importCmd returns when no run was
// stored.
int usageError(const std::string& why) {
    err(why);
    err(std::string("użycie: veltrack-cli import ") + kUsage);
    return 2;
}

// Copies the listed keys that the result has. An absent key is left out and not written as null,
// so a partial preview passes through the same function as a final result.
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

// A finished capture carries its run number and a null reason; one that isn't done has a null run
// and its message as the reason. Among finished ones, final decides between "result" and "refusal"
// with "preview", so a reader of "result" can't take a preview for a final figure.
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
    // The bounds themselves are accepted, so 5 and 300 pass. The option's name goes into the
    // message because two options share this check.
    auto v = val(text);
    if (!v || *v < 5 || *v > 300) return fail(name + ": podaj prędkość od 5 do 300 km/h");
    return *v;
}

// Empty strings, empty optionals and vehicle 0 all mean "not given". Temperature and pressure stay
// as text, since manualWeather takes them in that form.
struct Options {
    std::string profilePath, dataDir, label = "MOD", vehicleName, weatherPath, temp, pressure;
    std::vector<std::string> logs;
    std::optional<double> gearSpeed, startSpeed;
    std::int64_t vehicle = 0;
    bool all = false, again = false;
};

// The weather of the drive, when the command line gives one: a record of
// `weather decode` (a fetched observation, corrected with the log's heights
// and course as a capture's is) or a typed temperature and local pressure.
// Without either the run has the model's default weather and says so.
Status putWeather(Json& params, const Options& o) {
    // The file and the typed values exclude each other even when only one of --temp and --pressure
    // is present, so this test comes before the one that asks for both.
    if (!o.weatherPath.empty() && (!o.temp.empty() || !o.pressure.empty()))
        return fail("Podaj pogodę z pliku (--weather) albo ręcznie (--temp, --pressure), nie oba");
    if (!o.weatherPath.empty()) {
        auto w = readJsonArg(o.weatherPath);
        if (!w) return std::unexpected(w.error());
        std::string source = str(*w, "Source");
        if (source != "MET Norway" && source != "Bright Sky / DWD")
            return fail("Plik " + o.weatherPath + " nie jest zapisem pogody (weather decode): brak Source");
        // These four values are checked before params is touched, so a record lacking one of them
        // leaves the profile's weather as it was.
        for (const char* k : {"Temp", "PressureSL", "WindSpeed", "WindFrom"})
            if (!get(*w, k).is_number()) return fail("Plik " + o.weatherPath + ": brak " + k);
        // Replaces a wind set in the profile. The observed wind goes in separately below, as speed
        // and direction.
        params["wind"] = 0;
        params["temp"] = num(get(*w, "Temp"));
        params["pressure_source"] = "model";
        params["weather_pressure_sl"] = num(get(*w, "PressureSL"));
        params["weather_speed"] = num(get(*w, "WindSpeed"));
        params["weather_from"] = num(get(*w, "WindFrom"));
        params["weather_source"] = source;
        params["weather_time"] = str(*w, "At");
        return {};
    }
    if (!o.temp.empty() || !o.pressure.empty()) {
        if (o.temp.empty() || o.pressure.empty()) return fail("Podaj razem --temp i --pressure");
        // There is no wind option, so the profile's own wind is carried over, or 0 when it has
        // none. It is turned into text for manualWeather: 2.5 becomes "2.5".
        double wind = has(params, "wind") ? num(get(params, "wind")) : 0;
        char w[32];
        std::snprintf(w, sizeof w, "%g", wind);
        if (auto st = manualWeather(params, {o.temp, o.pressure, w}, std::chrono::system_clock::now()); !st)
            return st;
        return {};
    }
    // Weather typed into the profile file is the user's own; nothing at all
    // is the model.
    if (str(params, "weather_source").empty()) {
        params["weather_source"] = "Model offline";
        params["pressure_source"] = "model";
    }
    return {};
}

// One log (a file, or one entry of a zip) into the batch; its outcome.
Json importOne(const std::string& bytes, const Json& base, const Options& o, DbStore& store,
               bool& stored, const CaptureHooks& hooks) {
    // The digest is taken from the log's bytes, not its name, so a renamed copy is still
    // recognised as imported. It is stored with the params below, which is what ties later runs to
    // this log.
    const std::string digest = logDigest(bytes);
    if (!o.again) {
        // A known log returns here before importLog runs and leaves stored unchanged. The empty
        // "pulls" array keeps the key present for readers of the outcome.
        if (auto ids = runsOfLog(store.db, digest); !ids.empty()) {
            Json ids_ = Json::array();
            for (auto id : ids) ids_.push_back(id);
            return Json{{"reason", alreadyImported(ids)}, {"runs", std::move(ids_)}, {"pulls", Json::array()}};
        }
    }
    // Works on a copy, because base is reused for the next entry of a zip and must not carry this
    // log's digest.
    Json params = base;
    params[kLogDigestKey] = digest;
    auto rep = importLog(bytes, params, o.label, hooks, o.all);
    // The error is returned as data, so the caller decides: a single log fails the command, while
    // a zip keeps the error in that entry's record and goes on.
    if (!rep) return Json{{"error", rep.error().message}};
    Json pulls = Json::array();
    for (const ImportedPull& p : rep->pulls) {
        // Only ever raised, never reset: one finished pull in one entry of a zip is enough for the
        // whole batch to be committed.
        stored = stored || p.capture == CaptureState::done;
        pulls.push_back(pullJson(p));
    }
    Json notes = Json::array();
    for (const auto& n : rep->notes) notes.push_back(n);
    Json outcome = Json{{"format", rep->format},   {"samples", rep->samples}, {"heights", rep->heights},
                        {"notes", std::move(notes)}, {"pulls", std::move(pulls)}};
    if (isDefaultWeather(params)) outcome["weather"] = kDefaultWeatherLabel;
    if (!rep->reason.empty()) outcome["reason"] = rep->reason;
    return outcome;
}

// The steps run from cheap to lasting: arguments, profile and weather, then the log's bytes, and
// only then the store. A mistake in the earlier ones ends the command before the database is
// opened.
int importCmd(const Args& args) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--all") {
            o.all = true;
        } else if (a == "--again") {
            o.again = true;
        } else if (a == "--profile" || a == "--data" || a == "--label" || a == "--gear-speed" || a == "--start-speed" ||
                   a == "--vehicle" || a == "--vehicle-name" || a == "--weather" || a == "--temp" || a == "--pressure") {
            if (i + 1 >= args.size()) return usageError("brak wartości opcji: " + a);
            const std::string& v = args[++i];
            if (a == "--profile") {
                o.profilePath = v;
            } else if (a == "--data") {
                o.dataDir = v;
            } else if (a == "--gear-speed" || a == "--start-speed") {
                auto kmh = speedOption(a, v);
                if (!kmh) return usageError(kmh.error().message);
                (a == "--gear-speed" ? o.gearSpeed : o.startSpeed) = *kmh;
            } else if (a == "--vehicle") {
                auto id = val(v);
                // Numbers are parsed as floating point, so the floor test is what refuses a card
                // number such as 3.5 before the cast would cut it to 3.
                if (!id || *id < 1 || *id != std::floor(*id)) return usageError("--vehicle: numer karty pojazdu");
                o.vehicle = static_cast<std::int64_t>(*id);
            } else if (a == "--vehicle-name") {
                if (v.find_first_not_of(" \t") == std::string::npos) return usageError("--vehicle-name: podaj nazwę");
                o.vehicleName = v;
            } else if (a == "--weather") {
                o.weatherPath = v;
            } else if (a == "--temp") {
                o.temp = v;
            } else if (a == "--pressure") {
                o.pressure = v;
            } else if (v == "MOD" || v == "BASE") {
                // Only --label can get this far, as the other options that take a value were
                // handled above.
                o.label = v;
            } else {
                return usageError("--label: MOD albo BASE");
            }
        } else if (!a.empty() && a[0] == '-') {
            return usageError("nieznany argument: " + a);
        } else if (o.logs.empty()) {
            o.logs.push_back(a);
        } else {
            return usageError("za dużo argumentów: " + a);
        }
    }
    if (o.logs.empty() || o.profilePath.empty() || o.dataDir.empty())
        return usageError("podaj plik dziennika, --profile i --data");
    if (o.vehicle > 0 && !o.vehicleName.empty()) return usageError("--vehicle albo --vehicle-name, nie oba");
    const std::string& logPath = o.logs.front();

    auto params = readJsonArg(o.profilePath);
    if (!params) return failJson(params.error().message);
    if (!params->is_object()) return failJson("Profil " + o.profilePath + " nie jest obiektem JSON");
    // Must come before the start speed is converted: vt::profile below reads these params, so the
    // rpm has to follow from the new gear speed and not from the one in the file.
    if (o.gearSpeed) (*params)["gear_speed"] = *o.gearSpeed;
    // The division by 3.6 turns km/h into m/s, so 72 km/h goes in as 20. The resulting rpm is
    // rounded to a whole number and replaces the profile's start_rpm.
    if (o.startSpeed) {
        // The range starts where the calibration puts this speed.
        auto checked = vt::profile(*params);
        if (!checked) return failJson(checked.error().message);
        (*params)["start_rpm"] = vt::round(0, rpm(*checked, *o.startSpeed / 3.6));
    }
    if (auto w = putWeather(*params, o); !w) return failJson(w.error().message);
    auto bytes = readInputFile(logPath, kMaxLog);
    if (!bytes) return failJson(bytes.error().message);

    // Declared before store and batch so that it is destroyed after them.
    ScratchFolder unused("veltrack-import-");
    DbStore store;
    if (auto folder = openCaptureStore(o.dataDir, unused, store); !folder) return failJson(folder.error().message);
    // The batch works on store and is the one object that later commits or rolls back, so the
    // hooks and a new card are both taken from it.
    ImportBatch batch(store);
    if (o.vehicle > 0) {
        // The params are replaced by the version tied to the card. This has to happen before the
        // import, which copies them for the log.
        auto onIt = onCard(store.db, *params, o.vehicle);
        if (!onIt) return failJson(onIt.error().message);
        *params = std::move(*onIt);
    } else if (!o.vehicleName.empty()) {
        auto made = batch.newCard(*params, o.vehicleName);
        if (!made) return failJson(made.error().message);
        *params = std::move(*made);
    }
    const CaptureHooks hooks = keepRefusedPreview(batch.hooks());

    bool stored = false;
    Json outcome;
    // The content decides, not the file's extension. zipLogs then opens the archive by its path,
    // under the same size limit.
    if (isZip(*bytes)) {
        auto logs = zipLogs(logPath, kMaxLog);
        if (!logs) return failJson(logs.error().message);
        Json each = Json::array();
        for (const auto& [name, data] : *logs) {
            // Entries share the same params, hooks and stored flag; the entry's name is added
            // afterwards to tell the records apart.
            Json one = importOne(data, *params, o, store, stored, hooks);
            one["log"] = name;
            each.push_back(std::move(one));
        }
        outcome = Json{{"logs", std::move(each)}};
    } else {
        outcome = importOne(*bytes, *params, o, store, stored, hooks);
        // A single log that can't be read undoes the batch and fails the command, instead of
        // printing an outcome with an error inside.
        if (outcome.contains("error")) {
            batch.rollback();
            return failJson(str(outcome, "error"));
        }
    }
    if (stored) {
        // One commit covers the runs of all logs in a zip. The vehicle's id is added only once it
        // has succeeded, so a card that was not saved is not reported.
        if (auto c = batch.commit(); !c) return failJson(c.error().message);
        if (has(*params, "id")) outcome["vehicle"] = get(*params, "id");
    } else {
        batch.rollback();
    }
    auto text = toJson(outcome);
    if (!text) return failJson(text.error().message);
    out(*text);
    // The reason is in the JSON as well; it is repeated through err for a person at the terminal.
    // A zip's outcome has no reason of its own, so there the reasons stay in the entries.
    if (const std::string why = str(outcome, "reason"); !why.empty()) err(why);
    // 1 does not have to mean an error: a log imported earlier, without --again, also ends here
    // with its JSON printed and nothing stored.
    return stored ? 0 : 1;
}

Register reg("import", kUsage, importCmd);

}  // namespace

}  // namespace vt::cli
