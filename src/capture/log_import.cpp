#include "capture/log_import.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <map>

#include "gnss/gga.h"
#include "gnss/parser.h"
#include "model/polish_count.h"
#include "model/profile.h"
#include "model/sample_range.h"

namespace vt {

namespace {

constexpr const char* kRefused = "Pomiar odrzucony: ";

long long epochKey(double secondsOfDay) { return std::llround(secondsOfDay * 100); }

// The NMEA side of a log: which talkers send RMC, the GGA heights and the
// RMC courses by epoch. A log that mixes talkers keeps the one that sends most, so that one
// receiver's epochs are never interleaved with another's.
struct NmeaScan {
    std::map<std::string, std::size_t> rmcTalkers;
    std::map<long long, double> heights;
    std::map<long long, double> courses;  // of the kept talker
    std::size_t gga = 0;
    std::string keep;
};

NmeaScan scanNmea(std::string_view log) {
    NmeaScan n;
    std::map<std::string, std::map<long long, double>> byTalker, courseBy;
    std::size_t pos = 0;
    while ((pos = log.find('$', pos)) != std::string_view::npos) {
        std::size_t lf = log.find('\n', pos);
        std::string_view line = log.substr(pos + 1, (lf == std::string_view::npos ? log.size() : lf) - pos - 1);
        pos = lf == std::string_view::npos ? log.size() : lf + 1;
        if (line.size() > 256) continue;
        if (auto t = rmcTalker(line)) {
            ++n.rmcTalkers[*t];
            if (auto c = rmcCourse(line)) courseBy[c->talker][epochKey(c->secondsOfDay)] = c->course;
        } else if (auto g = parseGga(line)) {
            ++n.gga;
            if (g->quality > 0 && g->alt) byTalker[g->talker][epochKey(g->secondsOfDay)] = *g->alt;
        }
    }
    std::size_t most = 0;
    for (const auto& [t, c] : n.rmcTalkers)
        if (c > most) {
            most = c;
            n.keep = t;
        }
    // Heights of the kept talker first, then any other talker's for epochs
    // it did not cover (a receiver may send GNRMC beside GPGGA).
    if (auto it = byTalker.find(n.keep); it != byTalker.end()) n.heights = it->second;
    if (auto it = courseBy.find(n.keep); it != courseBy.end()) n.courses = std::move(it->second);
    for (const auto& [t, m] : byTalker)
        for (const auto& [k, h] : m) n.heights.emplace(k, h);
    return n;
}

// The log without the RMC sentences of the talkers that are not kept.
std::string onlyTalker(std::string_view log, const std::string& keep) {
    std::string out;
    out.reserve(log.size());
    std::size_t pos = 0;
    while (pos < log.size()) {
        std::size_t dollar = log.find('$', pos);
        if (dollar == std::string_view::npos) {
            out.append(log.substr(pos));
            break;
        }
        out.append(log.substr(pos, dollar - pos));
        std::size_t lf = log.find('\n', dollar);
        std::size_t end = lf == std::string_view::npos ? log.size() : lf + 1;
        std::string_view line = log.substr(dollar + 1, end - dollar - 1);
        auto t = rmcTalker(line);
        if (!t || *t == keep) out.append(log.substr(dollar, end - dollar));
        pos = end;
    }
    return out;
}

constexpr double kTransitionSeconds = 1.5;
constexpr double kCoastSeconds = 15;

// A run's profile as arming makes it: what the form (or a card made from a
// run) carried over from another run does not belong to a new one.
Result<Json> runProfile(const Json& params) {
    auto p = vt::profile(params);
    if (!p) return std::unexpected(p.error());
    for (const char* k : {"original_run_id", "previous_mass", "previous_grade", "grade_source", "grade_uncertainty",
                          "weather_heading_ok", "weather_alt_ok", "detected_end_rpm", "end_detection"})
        p->erase(k);
    return p;
}

const char* endName(PullEnd e) {
    switch (e) {
        case PullEnd::shift: return "shift";
        case PullEnd::gap: return "gap";
        case PullEnd::logEnd: return "log_end";
        default: return "lift";
    }
}

ImportedPull stored(const Json& full, std::int64_t id) {
    ImportedPull p;
    p.capture = CaptureState::done;
    p.runId = id;
    // The summary without the thousands of curve points: those are in
    // the stored run.
    p.result = Json::object();
    for (auto it = full.begin(); it != full.end(); ++it)
        if (it.key() != "curve" && it.key() != "curve_before_rpm_filter") p.result[it.key()] = it.value();
    p.final = !(get(full, "final").is_boolean() && !get(full, "final").get<bool>());
    p.refusal = str(full, "refusal");
    return p;
}

// The run of one found pull: its samples, the 1.5 s after it as the
// transition, and the coast-down when one was plausibly driven. The
// skipped pull's reason when it cannot be one.
struct PullRun {
    Json profile;
    Samples raw;
    std::string coastNote;
    std::string reason;
};

PullRun pullRun(const Samples& log, const PullStretch& p, const Json& base) {
    PullRun r;
    r.profile = base;
    Json& prof = r.profile;
    if (isTrue(prof, "auto_end")) {
        // As the capture's automatic end: the range ends where the last
        // full fit window before the end of the rise is centred.
        double limit = p.t1 - 0.5 * num(prof, "smooth") - 0.12, endRpm = 0;
        for (std::size_t i = p.last + 1; i-- > p.first;)
            if (log[i].t <= limit && quality(log[i])) {
                endRpm = 50 * std::floor(rpm(prof, log[i].v) / 50);
                break;
            }
        if (endRpm - num(prof, "start_rpm") < 500) {
            r.reason = "Za mały użyteczny zakres RPM";
            return r;
        }
        prof["end_rpm"] = endRpm;
        prof["detected_end_rpm"] = vt::round(0, rpm(prof, p.v1));
        prof["end_detection"] = std::string("log_") + endName(p.end);
    }
    std::size_t i = p.first;
    for (; i <= p.last; ++i) r.raw.push_back(log[i]);
    for (; i < log.size() && log[i].t <= p.t1 + kTransitionSeconds; ++i) {
        r.raw.push_back(log[i]);
        r.raw.back().setPhase("transition");
    }
    // After a shift the car pulls on in the next gear: there was no
    // coast-down to look for.
    if (!isTrue(prof, "coast") || p.end == PullEnd::shift) return r;
    CoastStretch c = coastAfter(log, p.last, p.t1 + kTransitionSeconds, kCoastSeconds, prof);
    if (!c.found) {
        r.coastNote = c.why;
        return r;
    }
    for (std::size_t k = c.first; k <= c.last; ++k) {
        r.raw.push_back(log[k]);
        r.raw.back().setPhase("coast");
    }
    return r;
}

}  // namespace

CaptureHooks keepRefusedPreview(CaptureHooks hooks) {
    auto analyzeFn = hooks.analyze;
    hooks.analyze = [analyzeFn](const Samples& raw, const Json& profile, bool final) -> Result<RunResult> {
        auto r = analyzeFn(raw, profile, final);
        if (r || !final || !r.error().message.starts_with(kRefused)) return r;
        auto preview = analyzeFn(raw, profile, false);
        if (!preview) return r;
        const std::string& why = r.error().message;
        Json& res = preview->record;
        res["final"] = false;
        res["refusal"] = why;
        Json warnings = Json::array();
        warnings.push_back("Wynik poglądowy, nie końcowy — " + why);
        if (const Json& w = get(res, "warnings"); w.is_array())
            for (const Json& x : w) warnings.push_back(x);
        res["warnings"] = std::move(warnings);
        return preview;
    };
    return hooks;
}

Result<ImportReport> importLog(std::string_view log, const Json& params, const std::string& label,
                               const CaptureHooks& hooks, bool all) {
    ImportReport rep;
    NmeaScan nmea = scanNmea(log);
    std::string filtered;
    std::string_view bytes = log;
    if (nmea.rmcTalkers.size() > 1) {
        std::string names;
        for (const auto& [t, c] : nmea.rmcTalkers) names += (names.empty() ? "" : ", ") + t;
        rep.notes.push_back("Dziennik miesza nadawców NMEA (" + names + ") — użyto tylko " + nmea.keep);
        filtered = onlyTalker(log, nmea.keep);
        bytes = filtered;
    }

    // Parse once: the whole log is at hand, and the samples decide the format.
    Parser parser;
    std::vector<Record> recs;
    for (std::size_t pos = 0; pos < bytes.size(); pos += 4096) parser.feed(bytes.substr(pos, 4096), recs);
    Samples samples;
    for (Record& r : recs)
        if (auto* s = std::get_if<Sample>(&r)) samples.push_back(std::move(*s));
    if (samples.empty()) return fail("W dzienniku nie ma próbek GNSS (NMEA RMC ani UBX NAV-PVT)");
    // Another logger's samples are held to a road car's ranges one by one
    // (the pull finder judges their order and steps itself).
    std::size_t before = samples.size();
    std::erase_if(samples, [](const Sample& x) { return !physical(x); });
    if (std::size_t impossible = before - samples.size(); impossible > 0)
        rep.notes.push_back("Pominięto " + polishCount(impossible, "próbkę", "próbki", "próbek") +
                            " spoza zakresu samochodu (prędkość 0–500 km/h, pozycja na kuli ziemskiej)");
    if (samples.empty()) return fail("W dzienniku nie ma próbek GNSS (NMEA RMC ani UBX NAV-PVT)");
    rep.format = samples.front().sourceText() == "UBX" ? "UBX" : "NMEA";
    if (rep.format == "NMEA") {
        if (nmea.gga == 0) {
            rep.notes.push_back("Brak zdań GGA — próbki bez wysokości, nachylenia nie da się zmierzyć");
        }
        for (Sample& s : samples) {
            if (s.sourceText() != "NMEA" || !std::isfinite(s.t)) continue;
            double sod = s.t - std::floor(s.t / 86400) * 86400;
            // The course the parser leaves aside, so that runs of a log can
            // be paired with the run driven the other way. Without an
            // accuracy it never steers the wind correction.
            if (auto c = nmea.courses.find(epochKey(sod)); c != nmea.courses.end() && !s.has(Sample::kHeading)) {
                s.heading = c->second;
                s.set(Sample::kHeading);
            }
            auto it = nmea.heights.find(epochKey(sod));
            if (it == nmea.heights.end()) continue;
            s.alt = it->second;
            s.set(Sample::kAlt);
            ++rep.heights;
        }
        if (nmea.gga > 0 && rep.heights == 0)
            rep.notes.push_back("Zdania GGA nie pasują czasem do RMC — próbki bez wysokości");
    }
    rep.samples = samples.size();

    auto base = runProfile(params);
    if (!base) return std::unexpected(base.error());
    PullSearch how;
    how.calibrated = has(params, "gear_speed");
    const double origin = samples.front().t;
    bool storedAny = false;
    for (const PullStretch& p : findPulls(samples, *base, how)) {
        ImportedPull out;
        PullRun run;
        if (p.reason.empty()) {
            run = pullRun(samples, p, *base);
            if (run.reason.empty()) {
                if (hooks.applyRunWeather) hooks.applyRunWeather(run.profile, run.raw);
                auto res = hooks.analyze ? hooks.analyze(run.raw, run.profile, true) : fail("Brak bazy pomiarów");
                if (res && hooks.save) {
                    auto id = hooks.save(run.profile, run.raw, res->record, label, false);
                    if (id) out = stored(res->record, *id);
                    else run.reason = id.error().message;
                } else {
                    run.reason = res ? "Brak bazy pomiarów" : res.error().message;
                }
            }
        } else {
            run.reason = p.reason;
        }
        if (out.capture != CaptureState::done) out.message = run.reason;
        out.coast = run.coastNote;
        out.t0 = p.t0 - origin;
        out.t1 = p.t1 - origin;
        out.v0Kmh = 3.6 * p.v0;
        out.v1Kmh = 3.6 * p.v1;
        out.end = p.end;
        bool analysed = p.reason.empty();
        storedAny = storedAny || out.capture == CaptureState::done;
        rep.pulls.push_back(std::move(out));
        if (!all && analysed) break;
    }
    if (!storedAny) {
        double lowest = std::numeric_limits<double>::infinity();
        for (const Sample& s : samples)
            if (quality(s)) lowest = std::min(lowest, s.v);
        const double arm = armingSpeed(*base);
        char buf[256];
        if (lowest >= arm) {
            std::snprintf(buf, sizeof buf,
                          "Prędkość nie spadła poniżej %.0f km/h — żaden przejazd nie mógł się zacząć; obniż start_rpm "
                          "lub użyj --start-speed",
                          3.6 * arm);
            rep.reason = buf;
        } else if (rep.pulls.empty()) {
            rep.reason = "W dzienniku nie ma przyspieszania w jednym biegu";
        } else {
            rep.reason = "Żaden ze znalezionych przejazdów nie nadaje się do analizy";
        }
    }
    return rep;
}

}  // namespace vt
