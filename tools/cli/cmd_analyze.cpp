// analyze FILE [--weather] [--preview] [--grade measured] [--standard-air]
// and revise FILE --mass M [--smooth S] [--weighed] [--grade measured]: the
// computation of a stored run (or any object holding "profile" and "raw")
// exactly as the program runs it when a capture ends or a run is
// recomputed, optionally with the road grade the receiver measured.
#include <string>

#include "cli/commands.h"
#include "cli/inputs.h"
#include "cli/registry.h"
#include "model/json_io.h"
#include "model/sample_range.h"
#include "model/profile.h"
#include "model/run.h"
#include "platform/files.h"
#include "rava/analyze.h"
#include "rava/calculate.h"
#include "rava/grade_revision.h"
#include "rava/standard_air.h"
#include "rava/revision.h"
#include "weather/run_weather.h"

namespace {

using vt::Json;

// frames 1: j is a run (profile and result), the frame of its records.
int printJson(const Json& j, int frames = 0) {
    auto text = vt::toJson(j, frames);
    if (!text) {
        auto e = vt::toJson(Json{{"error", text.error().message}});
        vt::cli::out(e ? *e : std::string("{\"error\":\"\"}"));
        return 1;
    }
    vt::cli::out(*text);
    return 0;
}

int failWith(const std::string& message) { return vt::cli::failJson(message); }

// The run of a file, its samples through the road car's ranges: *dropped
// gets how many were not a car's (a speed of 1e308 m/s, a time gone back).
vt::Result<vt::Run> readRun(const std::string& path, std::size_t* dropped) {
    auto j = vt::cli::readRunArg(path);
    if (!j) return std::unexpected(j.error());
    if (!j->is_object() || !j->contains("profile") || !j->contains("raw"))
        return vt::fail("Brak pomiaru");
    vt::Run run = vt::runFromJson(*j);
    run.raw = vt::physicalSamples(run.raw, dropped);
    return run;
}

void noteDropped(Json& result, std::size_t dropped) {
    if (dropped > 0 && result.is_object()) result["dropped_samples"] = dropped;
}

// {"measured":…,"uncertainty":…,"profile":…} in percent; "measured" null
// with the reason as "note" when the run gives no trustworthy grade.
Json gradeRecord(const vt::Result<vt::GradeEstimate>& g, double typed) {
    Json j = Json::object();
    j["profile"] = typed;
    if (g) {
        j["measured"] = vt::round(2, g->percent);
        j["uncertainty"] = vt::round(2, g->uncertainty);
        j["method"] = vt::gradeMethodName(g->method);
    } else {
        // Explicit nulls keep both keys in the record, so a reader can tell "no grade measured"
        // from "not asked for", where the result has no "grade" at all.
        j["measured"] = nullptr;
        j["uncertainty"] = nullptr;
        j["note"] = g.error().message;
    }
    return j;
}

// The two standards are worked out independently: one that cannot be applied leaves just a "note"
// under its key, and the loop goes on to the other.
Json standardAirRecord(const Json& profile, const Json& result) {
    Json j = Json::object();
    for (auto st : {vt::AirStandard::Din70020, vt::AirStandard::SaeJ1349}) {
        const char* key = st == vt::AirStandard::Din70020 ? "din70020" : "sae_j1349";
        auto c = vt::airCorrection(st, profile, result);
        if (!c) {
            j[key] = Json{{"note", c.error().message}};
            continue;
        }
        Json notes = Json::array();
        for (const auto& n : c->notes) notes.push_back(n);
        j[key] = Json{{"standard", vt::airStandardName(c->standard)},
                      {"factor", vt::round(4, c->factor)},
                      {"peak_hp", vt::round(2, c->peakHp)},
                      {"peak_nm", vt::round(2, c->peakNm)},
                      {"notes", std::move(notes)}};
    }
    return j;
}

int analyzeCmd(const vt::cli::Args& args) {
    constexpr const char* usage =
        "użycie: veltrack-cli analyze PLIK [--weather] [--preview] [--grade measured] [--standard-air]";
    std::string file;
    bool weather = false, preview = false, measured = false, standardAir = false, ok = true;
    for (std::size_t i = 0; i < args.size() && ok; ++i) {
        const std::string& a = args[i];
        if (a == "--weather") {
            weather = true;
        } else if (a == "--preview") {
            preview = true;
        } else if (a == "--standard-air") {
            standardAir = true;
        } else if (a == "--grade") {
            ok = i + 1 < args.size() && args[i + 1] == "measured";
            measured = ok;
            ++i;
            if (!ok) vt::cli::err("--grade: jedyna wartość to measured");
        } else if (a.starts_with("--")) {
            vt::cli::err("nieznana opcja: " + a);
            ok = false;
        } else if (file.empty()) {
            file = a;
        } else {
            vt::cli::err("za dużo argumentów: " + a);
            ok = false;
        }
    }
    if (!ok || file.empty()) {
        vt::cli::err(usage);
        return 2;
    }
    std::size_t dropped = 0;
    auto run = readRun(file, &dropped);
    if (!run) return failWith(run.error().message);
    auto prof = vt::profile(run->profile());
    if (!prof) return failWith(prof.error().message);
    if (weather) {
        // Only weather fetched from a service is corrected with the run's own
        // altitude and heading; hand-typed weather is used as it was typed.
        std::string source = vt::str(*prof, "weather_source");
        if (source.empty())
            vt::cli::err("Pomiar " + file + " nie ma zapisanej pogody: --weather niczego nie zmienia");
        else if (source != vt::kWeatherMet && source != vt::kWeatherBrightSky)
            vt::cli::err("Pogoda pomiaru " + file + " jest wpisana ręcznie (" + source +
                         "): --weather niczego nie zmienia");
        vt::applyRunWeather(*prof, run->raw);
    }
    Json grade;
    if (measured) {
        double typed = vt::num(*prof, "grade");
        // On error the profile keeps its grade and the result is the usual one.
        grade = gradeRecord(vt::applyMeasuredGrade(*prof, run->raw), typed);
    }
    // The preview is of the pull alone: the transition and the coast-down
    // after it are no part of the acceleration.
    vt::Samples pull;
    if (preview)
        for (const vt::Sample& s : run->raw)
            if (!s.has(vt::Sample::kPhase) || s.phase.empty()) pull.push_back(s);
    auto result = preview ? vt::asRecord(vt::calculate(pull, *prof, false))
                          : vt::asRecord(vt::analyze(run->raw, *prof, true));
    if (!result && measured && !preview && result.error().message.starts_with("Pomiar odrzucony: ")) {
        // A run the final analysis refuses (an NMEA log, a slow logger) still
        // gets its measured grade, on the preview, with the refusal beside it.
        const std::string why = result.error().message;
        result = vt::asRecord(vt::analyze(run->raw, *prof, false));
        if (result) {
            (*result)["final"] = false;
            (*result)["refusal"] = why;
        } else {
            return failWith(why);
        }
    }
    if (!result) return failWith(result.error().message);
    if (vt::isDefaultWeather(*prof)) (*result)["weather"] = vt::kDefaultWeatherLabel;
    if (measured) (*result)["grade"] = std::move(grade);
    if (standardAir) (*result)["standard_air"] = standardAirRecord(*prof, *result);
    noteDropped(*result, dropped);
    return printJson(*result);
}

int reviseCmd(const vt::cli::Args& args) {
    constexpr const char* usage =
        "użycie: veltrack-cli revise PLIK --mass KG [--smooth S] [--weighed] [--grade measured]";
    std::string file, massText, smoothText;
    bool weighed = false, ok = true;
    auto grade = vt::GradeChoice::Profile;
    for (std::size_t i = 0; i < args.size() && ok; ++i) {
        const std::string& a = args[i];
        if (a == "--weighed") {
            weighed = true;
        } else if (a == "--grade") {
            ok = i + 1 < args.size() && args[i + 1] == "measured";
            grade = vt::GradeChoice::Measured;
            ++i;
        } else if (a == "--mass" || a == "--smooth") {
            if (i + 1 >= args.size()) ok = false;
            else (a == "--mass" ? massText : smoothText) = args[++i];
        } else if (file.empty() && !a.starts_with("--")) {
            file = a;
        } else {
            vt::cli::err((a.starts_with("--") ? "nieznana opcja: " : "za dużo argumentów: ") + a);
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
    std::size_t dropped = 0;
    auto run = readRun(file, &dropped);
    if (!run) return failWith(run.error().message);
    auto rev = vt::revisedRun(&*run, weighed, *mass, smooth, grade);
    if (!rev) return failWith(rev.error().message);
    noteDropped(rev->result, dropped);
    return printJson(Json{{"profile", std::move(rev->profile)}, {"result", std::move(rev->result)}}, 1);
}

// Nothing here calls analyzeCmd directly; constructing this namespace-scope object hands it over
// together with its name and help text.
vt::cli::Register regAnalyze("analyze",
                             "PLIK [--weather] [--preview] [--grade measured] [--standard-air]: wynik analizy pomiaru "
                             "(JSON), na życzenie z nachyleniem zmierzonym i mocą w warunkach normalnych",
                             analyzeCmd);
vt::cli::Register regRevise("revise",
                            "PLIK --mass KG [--smooth S] [--weighed] [--grade measured]: przeliczenie pomiaru z nową "
                            "masą (i nachyleniem zmierzonym)",
                            reviseCmd);

}  // namespace
