#pragma once
// The periodic driver: gives the capture state machine time. Timer 1 of the
// window runs tick() every 250 ms on the UI thread; it runs the countdown,
// polls the status snapshot, takes a stored run over, keeps the recovery
// copy, keeps the computer awake and starts the daily database copy. The
// window-only work of the same tick (labels, controls, overlay) plugs in
// through the hooks, at the places the order of the steps gives it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "capture/countdown.h"
#include "capture/gps.h"
#include "capture/recovery_writer.h"
#include "model/json.h"
#include "platform/clock.h"
#include "platform/local_time.h"
#include "rava/diagnostics.h"
#include "store/database.h"

namespace vt {

struct AppState;

struct DriverHooks {
    // Part of the tick that belongs to other pages; each may stay empty.
    std::function<void(MonoTime now, bool countdownRunning)> weatherTick;
    std::function<void(MonoTime now)> performanceTick;
    // After the status snapshot: overlay, GNSS header, weather, diagnostics.
    std::function<void(const Json& status)> displayBefore;
    // At the end: peak labels, speed, quality line, controls, repaint.
    std::function<void(const Json& status)> displayAfter;
    // The archive lists after a run was taken over.
    std::function<void()> refreshLists;
    // At arming: chart zoom, pan and drag reset; live screen not dismissed.
    std::function<void()> armed;
    // The daily database copy, given the wall time and whether we are busy.
    std::function<void(WallTime now, bool busy)> dailyCopy;
    // Keep-awake; platform setKeepAwake when empty.
    std::function<void(bool busy)> keepAwake;
    // The status line; the last text is also kept in CaptureDriver::statusLine.
    std::function<void(const std::string&)> status;
    // A failure the user must not miss (shown in a message box as well):
    // told once, under the global lock, so it may only queue the box.
    std::function<void(const std::string&)> alert;
};

class CaptureDriver {
public:
    // Takes the capture's end notice (gps::captureEnded) for the recovery
    // file until destroyed. recoveryWrite replaces the writing of the
    // recovery file (tests hold it to line up the background thread).
    CaptureDriver(gps& g, AppState& app, DbStore& db, MonoClock clock = steadyClock(),
                  RecoveryWriter::WriteFn recoveryWrite = {});
    ~CaptureDriver();
    CaptureDriver(const CaptureDriver&) = delete;
    CaptureDriver& operator=(const CaptureDriver&) = delete;

    DriverHooks hooks;

    // --- driver state (UI thread, under the global lock) ---------------
    launchCountdown countdown;
    std::optional<CheckedProfile> pendingParams;
    std::string pendingLabel;
    MonoTime goDeadline{};
    std::optional<Run> currentRun;
    std::int64_t currentRunId = 0;
    std::int64_t lastSeenRunId = 0;
    std::optional<Run> refRun;
    std::int64_t refId = 0;
    // Shared, never copied per tick; assigning a record's curve list
    // converts it once.
    SharedCurve refCurve;
    SharedCurve displayedCurve;
    bool chartDemo = false;
    std::string lastPhase;
    std::size_t savedRawCount = 0;
    bool recoveryWritten = false;
    std::optional<MonoTime> lastRecoverySave;
    std::uint64_t lastGeneration = 0;
    bool awake = false;
    std::string statusLine;
    Json lastStatus;  // the snapshot of the last tick, without result and curve
    SharedJson lastResult;
    // The live receiver line (diagnostics.current) and its rolling log,
    // refreshed by every tick.
    DiagnosticLog diagnostics;

    // The arm command: `params` is what the measurement form produced.
    // Refused while a countdown or a capture runs, with the form's error,
    // or unless the link is online.
    Status startCountdown(const Result<CheckedProfile>& params, const std::string& label, MonoTime now);

    // One period; takes the global lock for its whole duration.
    void tick();
    // The same with the lock already held by the caller.
    void tickLocked(MonoTime now);

    // The "Anuluj / stop" command: cancels a countdown, discards an
    // automatic-end recording, stores a manual-end recording or a coast-down
    // as recorded so far, and otherwise returns the capture to idle.
    void stopOrCancel();

    // "Eksport diagnostyki": the log into a "GNSS-…" file of the data folder;
    // "Zapisano " and the path in the status line, or the write error.
    Status exportDiagnosticLog();

    void launchTick(MonoTime now);
    void workspaceTick(MonoTime now);

    // The end of a capture that recorded samples, in the step that ended
    // it: a stored run takes the recovery file this execution wrote for it
    // along; any other end writes every sample received into the file.
    // With the database's writer on its own thread, a stored run is not in
    // the file yet: its samples stay in the recovery file until storeDone
    // tells that the write of it succeeded.
    void captureEnded(bool stored);
    // The writer's outcome of a request (caller holds the global lock).
    void storeDone(std::uint64_t request, bool stored);
    // True while the samples of a capture that ended without a run are all
    // in the recovery file, where "Odzyskaj niepełne dane GPS" finds them.
    bool recoveryKept() const;
    // Set while the samples of a capture that ended without a run are in
    // memory alone, its recovery copy having failed too: "Nie zapisano
    // pomiaru ani kopii odzyskiwania: " and why. The copy is tried again on
    // every tick, so freeing space saves them; closing the window asks first.
    const std::string& unsavedText() const { return unsaved_; }
    // What closing the window asks while unsavedText() is set; empty otherwise.
    std::string closeQuestion() const;

    // The periodic recovery copies are written on a background thread and
    // their outcome is taken into the bookkeeping (savedRawCount,
    // recoveryWritten, the crash log) by the next tick. This waits for the
    // copy handed over last and takes its outcome in now; caller holds the
    // global lock.
    void finishRecoveryWrites();
    // The same, then the background thread ends (program exit).
    void stopRecoveryWrites();

    bool countdownRunning() const { return countdown.running(); }

private:
    void say(const std::string& text);
    RecoveryCopy recoveryCopy() const;
    void postRecovery(MonoTime now);
    Status writeRecoveryNow(MonoTime now);
    void recoveryFailed(const Error& e);
    void takeRecoveryOutcomes();
    void resetRecovery();
    void takeOver(const Json& st);
    void reloadChangedDatabase();
    // The link's own news for the status line: a new time base of the
    // receiver's clock, or why no sample arrives (said once per change).
    void linkTick(MonoTime now, CaptureState capture);
    std::string linkNote_;
    std::string unsaved_;
    std::string rescued_;  // the copy landed after all: what the status line says then

    gps& g_;
    AppState& app_;
    DbStore& db_;
    MonoClock clock_;
    bool ticking_ = false;
    // Counts the captures the bookkeeping followed; a copy carries the count
    // it was taken at, so the outcome of an earlier capture's write changes
    // nothing for the current one.
    std::uint64_t recoveryCapture_ = 0;
    // The sample count of the copy handed over last and not yet answered: a
    // failed capture, which is copied on every tick, does not queue the same
    // copy again while the writer is still at it.
    std::size_t postedRawCount_ = 0;
    // The writer's request that stores the run whose samples the recovery
    // file still holds; 0 when none is awaited.
    std::uint64_t awaitedStore_ = 0;
    // Last: destroyed first, so its thread ends while the rest still exists.
    RecoveryWriter recoveryWriter_;
};

}  // namespace vt
