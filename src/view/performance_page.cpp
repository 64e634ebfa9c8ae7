/*
 * Runs the performance page on the one timing session held in gps. performanceCommand starts,
 * replaces, ends or exports that session and returns refusals and failures as an error Status for
 * the caller to show. performanceTick ends a live session whose signal is gone and copies its
 * state into the controls. showQuality fills the quality page from a stored run and does not touch
 * the session.
 */
#include "view/performance_page.h"

#include "rava/quality_report.h"
#include "view/performance_export.h"
#include "view/performance_layout.h"

namespace vt::view {

namespace {

bool inProgress(const gps& g, bool countdownRunning) { return countdownRunning || g.busy(); }

std::string fileName(const std::string& path) {
    std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The page's own status callback comes first and the export context's is the fallback; with
// neither set the text is dropped.
void say(const PerformanceEnv& env, const std::string& text) {
    if (env.status) env.status(text);
    else if (env.exports.status) env.exports.status(text);
}

}  // namespace

Samples runSamples(const Run& run) {
    // Typed samples are returned as they are. Otherwise the "raw" list is converted element by
    // element: elements that are not objects are skipped, and a value that is not a list gives no
    // samples.
    if (run.rawTyped) return run.raw;
    Samples out;
    const Json& raw = get(run.fields, "raw");
    if (!raw.is_array()) return out;
    for (const Json& v : raw)
        if (v.is_object()) out.push_back(sampleFromJson(v));
    return out;
}

Status performanceCommand(Ctl id, const PerformanceEnv& env, MonoTime now) {
    gps& g = *env.g;
    performanceSession& perf = g.performance;
    // Handled before the busy check below, which would otherwise refuse to finish the very run
    // that makes the page busy.
    if (id == Ctl::PerfFinish) {
        // Only a running timing run is ended: the note of one that already
        // stopped says why it stopped and must stay.
        if (perf.running) perf.stop(kPerfByOperator);
        return {};
    }
    // Guards every command from here on, page switches included, so the session cannot be replaced
    // or exported while it is being measured.
    if (inProgress(g, env.countdownRunning) || perf.running) return fail(kPerfBusy);
    switch (id) {
    case Ctl::TabPerformance:
        if (env.showPage) env.showPage(Page::Performance);
        return {};
    case Ctl::PerfArm: {
        // Arming accepts a sample at most 1 s old, stricter than the 2 s after which
        // performanceTick ends a run.
        bool fresh = g.lastArrival && now - *g.lastArrival <= std::chrono::seconds(1);
        if (g.link != "online" || !fresh || !g.latest || !validPerf(*g.latest)) return fail(kPerfNoFix);
        Sample first = *g.latest;
        // The first argument tells whether the run begins at 1 km/h or less: 0.2 m/s is 0.72 km/h
        // and passes, 0.5 m/s is 1.8 km/h and does not. The same sample is then fed in as the
        // run's first.
        perf.start(first.v * 3.6 <= 1.0, false);
        perf.sample(first);
        return {};
    }
    case Ctl::PerfFromArchive: {
        if (!env.archiveRun) return fail("Zaznacz dokładnie jeden pomiar w archiwum");
        auto run = env.archiveRun();
        if (!run) return std::unexpected(run.error());
        if (!*run) return fail("Zaznacz dokładnie jeden pomiar w archiwum");
        Samples raw = runSamples(**run);
        // Checked before the assignment, so a run with fewer than two samples leaves the previous
        // results on the page.
        if (raw.size() < 2) return fail(kPerfNoSamples);
        perf = perfFromRaw(raw, (*run)->demo());
        return {};
    }
    case Ctl::PerfQuality:
        if (!env.qualityOfCurrent) return fail("Brak pomiaru");
        return env.qualityOfCurrent();
    case Ctl::PerfCsv: {
        auto folder = ensureReports(env.exports);
        if (!folder) return std::unexpected(folder.error());
        auto path = writePerformanceCSV(*folder, perf);
        if (!path) return std::unexpected(path.error());
        say(env, "Zapisano " + fileName(*path));
        return {};
    }
    case Ctl::QualityBack:
        if (env.showPage) env.showPage(Page::Db);
        return {};
    case Ctl::RecoverGps: {
        auto path = exportRecovery(env.dataDir, env.exports);
        if (!path) return std::unexpected(path.error());
        say(env, kRecoveredStatus);
        return {};
    }
    default:
        return {};
    }
}

void performanceTick(PageAccess& ui, gps& g, bool countdownRunning, bool pageShown, double hz, MonoTime now) {
    performanceSession& perf = g.performance;
    if (perf.running) {
        // This comes before the pageShown test, so a run also ends on signal loss while another
        // page is open.
        bool fresh = g.lastArrival && now - *g.lastArrival <= std::chrono::seconds(2);
        if (g.link != "online" || !fresh) perf.stop(kPerfSignalLost);
    }
    if (!pageShown) return;
    double kmh = g.latest ? g.latest->v * 3.6 : 0;
    ui.setText(Ctl::PerfState, perfGnssLine(g.link, kmh, hz));
    for (int i = 0; i < kPerfResultCount; ++i) ui.setText(Ctl::PerfValueFirst + i, perfValueText(perf.results[static_cast<std::size_t>(i)]));
    ui.setText(Ctl::PerfRun, perfNoteText(perf));
    bool idle = !perf.running && !inProgress(g, countdownRunning);
    ui.enable(Ctl::PerfArm, idle);
    ui.enable(Ctl::PerfFromArchive, idle);
    ui.enable(Ctl::PerfFinish, perf.running);
    // Export needs a stopped session with at least two raw samples.
    ui.enable(Ctl::PerfCsv, !perf.running && perf.raw.size() > 1);
}

Status showQuality(PageAccess& ui, const Run* run, const Database& db,
                   const std::function<void(Page page)>& showPage) {
    auto text = qualityDetails(run, db);
    if (!text) return std::unexpected(text.error());
    if (showPage) showPage(Page::Quality);
    ui.setText(Ctl::QualityText, qualityBoxText(*text));
    return {};
}

}  // namespace vt::view
