#pragma once
// The handlers of the performance page and the quality page: the commands
// of buttons 6, 261–269, 290 and 294, and the part of the periodic tick that
// watches a live timing run and refreshes the page. Both run on the UI
// thread with the global lock held, so the timing run inside gps is seen
// consistently with the reader task that feeds it.
#include <functional>
#include <string>

#include "capture/gps.h"
#include "model/error.h"
#include "reports/export_folder.h"
#include "model/run.h"
#include "view/page_access.h"
#include "view/control_ids.h"

namespace vt::view {

inline constexpr const char* kPerfBusy = "Najpierw zakończ aktualny pomiar";
inline constexpr const char* kPerfNoFix = "Podłącz rzeczywisty GPS i poczekaj na poprawny FIX";
inline constexpr const char* kPerfNoSamples = "Brak próbek GPS";
inline constexpr const char* kPerfByOperator = "Zakończono przez operatora";
inline constexpr const char* kPerfSignalLost = "Przerwano: brak aktualnego sygnału GPS";

// What the performance commands reach outside the page.
struct PerformanceEnv {
    gps* g = nullptr;
    bool countdownRunning = false;
    std::string dataDir;
    ExportContext exports;  // the reports folder and the status line
    std::function<void(Page page)> showPage;
    std::function<void(const std::string&)> status;
    // The one run selected in the archive (its error when not exactly one).
    std::function<Result<const Run*>()> archiveRun;
    // "Jakość ostatniego pomiaru": the quality page of the current dyno run.
    std::function<Status()> qualityOfCurrent;
};

Status performanceCommand(Ctl id, const PerformanceEnv& env, MonoTime now);

// Every 250 ms, on every page: a live timing run without a fresh sample for
// more than 2 s is ended; while the page is shown its labels follow the run.
// hz is the rate of a fresh status snapshot.
void performanceTick(PageAccess& ui, gps& g, bool countdownRunning, bool pageShown, double hz, MonoTime now);

// The quality report of a run (qualityDetails) into box 292; the page is
// shown only when the report could be made.
Status showQuality(PageAccess& ui, const Run* run, const Database& db,
                   const std::function<void(Page page)>& showPage);

// A stored run's samples as the replay takes them: typed samples, or a list
// kept verbatim whose elements are records.
Samples runSamples(const Run& run);

}  // namespace vt::view
