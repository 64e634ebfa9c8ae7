#include "capture/log_import.h"

#include <chrono>
#include <cmath>
#include <map>
#include <mutex>

#include "capture/global_lock.h"
#include "gnss/gga.h"
#include "gnss/parser.h"
#include "platform/clock.h"

namespace vt {

namespace {

constexpr auto kPoll = std::chrono::milliseconds(250);
constexpr auto kSilent = std::chrono::seconds(2);  // the capture's "link alive" limit
constexpr const char* kRefused = "Pomiar odrzucony: ";

MonoTime atSeconds(double s) {
    return MonoTime{} + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(s));
}
double seconds(MonoTime t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); }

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

class Player {
public:
    Player(gps& g, ManualClock& clk) : g_(g), clk_(clk) {}

    void deliver(const Sample& s) {
        double now = seconds(clk_.now());
        if (!anchored_) {
            anchored_ = true;
            offset_ = now - s.t;
            nextPoll_ = clk_.now() + kPoll;
        } else if (s.t + offset_ < now) {
            offset_ = now - s.t;
        }
        advanceTo(atSeconds(s.t + offset_));
        g_.deliver({Record(s)});
    }
    void runOn(std::chrono::milliseconds d) {
        if (nextPoll_ == MonoTime{}) nextPoll_ = clk_.now() + kPoll;
        advanceTo(clk_.now() + d);
    }

private:
    void advanceTo(MonoTime when) {
        while (nextPoll_ <= when) {
            clk_.set(nextPoll_);
            // The periodic driver's poll, for its loss-of-signal rules. They
            // act only once the link has been silent for over 2 s; on a live
            // link a poll changes nothing, and a log's ten minutes of polls
            // would cost more than its pulls.
            if (!g_.lastArrival || nextPoll_ - *g_.lastArrival > kSilent) (void)g_.snapshot();
            // A long hole: every further poll sees the same dead link.
            if (g_.lastArrival && nextPoll_ - *g_.lastArrival > std::chrono::seconds(3) && when - nextPoll_ > kPoll) {
                nextPoll_ += ((when - nextPoll_) / kPoll) * kPoll;
                continue;
            }
            nextPoll_ += kPoll;
        }
        if (when > clk_.now()) clk_.set(when);
    }

    gps& g_;
    ManualClock& clk_;
    bool anchored_ = false;
    double offset_ = 0;
    MonoTime nextPoll_{};
};

ImportedPull outcome(const gps& g) {
    ImportedPull p;
    p.capture = g.capture;
    if (g.capture == CaptureState::done) {
        p.runId = g.runId;
        // The summary without the thousands of curve points: those are in
        // the stored run.
        const Json& full = *g.result;
        p.result = Json::object();
        for (auto it = full.begin(); it != full.end(); ++it)
            if (it.key() != "curve" && it.key() != "curve_before_rpm_filter") p.result[it.key()] = it.value();
        p.final = !(get(full, "final").is_boolean() && !get(full, "final").get<bool>());
        p.refusal = str(full, "refusal");
    } else {
        p.message = g.message;
    }
    return p;
}

}  // namespace

CaptureHooks keepRefusedPreview(CaptureHooks hooks) {
    auto analyzeFn = hooks.analyze;
    hooks.analyze = [analyzeFn](const Samples& raw, const Json& profile, bool final) -> Result<Json> {
        auto r = analyzeFn(raw, profile, final);
        if (r || !final || !r.error().message.starts_with(kRefused)) return r;
        auto preview = analyzeFn(raw, profile, false);
        if (!preview) return r;
        const std::string& why = r.error().message;
        Json& res = *preview;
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

    ManualClock clk;
    gps g(hooks, clk.fn());
    g.link = "online";
    {
        std::lock_guard<std::mutex> lock(globalLock());
        if (auto st = g.arm(params, label); !st) return std::unexpected(st.error());
    }
    Player player(g, clk);
    bool armed = true;
    for (const Sample& s : samples) {
        std::lock_guard<std::mutex> lock(globalLock());
        if (!armed) break;
        player.deliver(s);
        if (g.capture == CaptureState::done || g.capture == CaptureState::failed) {
            rep.pulls.push_back(outcome(g));
            armed = all && g.arm(params, label).has_value();
        }
    }
    {
        std::lock_guard<std::mutex> lock(globalLock());
        if (armed && g.busy()) {
            bool wasArmed = g.capture == CaptureState::armed;
            player.runOn(std::chrono::seconds(3));
            if (!wasArmed && (g.capture == CaptureState::done || g.capture == CaptureState::failed)) rep.pulls.push_back(outcome(g));
        }
    }
    return rep;
}

}  // namespace vt
