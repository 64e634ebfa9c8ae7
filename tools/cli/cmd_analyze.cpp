// analyze FILE [--weather] [--preview] and revise FILE --mass M [--smooth S]
// [--weighed]: the computation of a stored run (or any object holding
// "profile" and "raw") exactly as the program runs it when a capture ends or
// a run is recomputed.
#include <string>

#include "cli/commands.h"
#include "cli/registry.h"
#include "model/json_io.h"
#include "model/profile.h"
#include "model/run.h"
#include "platform/files.h"
#include "rava/analyze.h"
#include "rava/calculate.h"
#include "rava/revision.h"
#include "weather/run_weather.h"

namespace {

using vt::Json;

// Run records hold thousands of samples; anything far beyond that is not one.
constexpr std::size_t kMaxRunFile = 256u << 20;

int printJson(const Json& j) {
    auto text = vt::toJson(j);
    if (!text) {
        auto e = vt::toJson(Json{{"error", text.error().message}});
        vt::cli::out(e ? *e : std::string("{\"error\":\"\"}"));
        return 1;
    }
    vt::cli::out(*text);
    return 0;
}

int failWith(const std::string& message) {
    printJson(Json{{"error", message}});
    return 1;
}

vt::Result<vt::Run> readRun(const std::string& path) {
    auto bytes = vt::readFileLimited(path, kMaxRunFile);
    if (!bytes) return std::unexpected(bytes.error());
    auto j = vt::parseJson(*bytes);
    if (!j) return std::unexpected(j.error());
    if (!j->is_object() || !j->contains("profile") || !j->contains("raw")) return vt::fail("Brak pomiaru");
    return vt::runFromJson(*j);
}

int analyzeCmd(const vt::cli::Args& args) {
    std::string file;
    bool weather = false, preview = false;
    for (const std::string& a : args) {
        if (a == "--weather") {
            weather = true;
        } else if (a == "--preview") {
            preview = true;
        } else if (file.empty() && !a.starts_with("--")) {
            file = a;
        } else {
            file.clear();
            break;
        }
    }
    if (file.empty()) {
        vt::cli::err("użycie: veltrack-cli analyze PLIK [--weather] [--preview]");
        return 2;
    }
    auto run = readRun(file);
    if (!run) return failWith(run.error().message);
    auto prof = vt::profile(run->profile());
    if (!prof) return failWith(prof.error().message);
    if (weather) vt::applyRunWeather(*prof, run->raw);
    auto result = preview ? vt::asRecord(vt::calculate(run->raw, *prof, false))
                          : vt::asRecord(vt::analyze(run->raw, *prof, true));
    if (!result) return failWith(result.error().message);
    return printJson(*result);
}

int reviseCmd(const vt::cli::Args& args) {
    constexpr const char* usage = "użycie: veltrack-cli revise PLIK --mass KG [--smooth S] [--weighed]";
    std::string file, massText, smoothText;
    bool weighed = false, ok = true;
    for (std::size_t i = 0; i < args.size() && ok; ++i) {
        const std::string& a = args[i];
        if (a == "--weighed") {
            weighed = true;
        } else if (a == "--mass" || a == "--smooth") {
            if (i + 1 >= args.size()) ok = false;
            else (a == "--mass" ? massText : smoothText) = args[++i];
        } else if (file.empty() && !a.starts_with("--")) {
            file = a;
        } else {
            ok = false;
        }
    }
    if (!ok || file.empty() || massText.empty()) {
        vt::cli::err(usage);
        return 2;
    }
    // Typed the way the recomputation page reads its fields: a decimal comma
    // is fine.
    auto mass = vt::val(massText);
    if (!mass) return failWith(mass.error().message);
    double smooth = 0;
    if (!smoothText.empty()) {
        auto s = vt::val(smoothText);
        if (!s) return failWith(s.error().message);
        smooth = *s;
    }
    auto run = readRun(file);
    if (!run) return failWith(run.error().message);
    auto rev = vt::revisedRun(&*run, weighed, *mass, smooth);
    if (!rev) return failWith(rev.error().message);
    return printJson(Json{{"profile", std::move(rev->profile)}, {"result", std::move(rev->result)}});
}

vt::cli::Register regAnalyze("analyze", "PLIK [--weather] [--preview]: wynik analizy pomiaru (JSON)", analyzeCmd);
vt::cli::Register regRevise("revise", "PLIK --mass KG [--smooth S] [--weighed]: przeliczenie pomiaru z nową masą",
                            reviseCmd);

}  // namespace
