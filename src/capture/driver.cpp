#include "capture/driver.h"

#include <mutex>

#include "app/app_state.h"
#include "app/crash_log.h"
#include "capture/global_lock.h"
#include "capture/recovery.h"
#include "model/polish_count.h"
#include "platform/files.h"
#include "platform/keep_awake.h"
#include "store/kinds.h"
#include "store/store_queue.h"

namespace vt {

namespace {

Json curveOfRun(const Run& r) {
    const Json& c = get(r.result(), "curve");
    return c.is_array() ? c : Json::array();
}

}  // namespace

CaptureDriver::CaptureDriver(gps& g, AppState& app, DbStore& db, MonoClock clock, RecoveryWriter::WriteFn recoveryWrite)
    : g_(g), app_(app), db_(db), clock_(std::move(clock)), recoveryWriter_(std::move(recoveryWrite)) {
    // Starting from the current generation keeps the first tick from treating it as a new capture.
    lastGeneration = g_.generation;
    g_.captureEnded = [this](bool stored) { captureEnded(stored); };
}

CaptureDriver::~CaptureDriver() {
    std::lock_guard<std::mutex> lock(globalLock());
    // The hook holds this, so it must be gone before the object is; the lock keeps a tick from
    // running meanwhile.
    g_.captureEnded = nullptr;
}

RecoveryCopy CaptureDriver::recoveryCopy() const {
    return RecoveryCopy{app_.dataDir, g_.raw, g_.profile, g_.label, app_.now(), recoveryCapture_};
}

void CaptureDriver::resetRecovery() {
    savedRawCount = 0;
    recoveryWritten = false;
    postedRawCount_ = 0;
    unsaved_.clear();
    rescued_.clear();
    ++recoveryCapture_;
}

namespace {

// The cause at the end of a write error ("Nie można zapisać X: Brak miejsca
// na dysku"), in lower case to follow a colon.
std::string causeOf(const std::string& message) {
    std::size_t at = message.rfind(": ");
    std::string cause = at == std::string::npos ? message : message.substr(at + 2);
    if (!cause.empty() && cause[0] >= 'A' && cause[0] <= 'Z') cause[0] = static_cast<char>(cause[0] - 'A' + 'a');
    return cause;
}

}  // namespace

void CaptureDriver::recoveryFailed(const Error& e) {
    // Only a capture that ended without its run has nowhere else to be.
    if (g_.busy() || g_.capture == CaptureState::done || g_.raw.empty() || !unsaved_.empty()) return;
    unsaved_ = "Nie zapisano pomiaru ani kopii odzyskiwania: " + causeOf(e.message);
    startupStage(app_, "recovery: " + unsaved_);
    say(unsaved_);
    if (hooks.alert) hooks.alert(unsaved_);
}

std::string CaptureDriver::closeQuestion() const {
    if (unsaved_.empty()) return {};
    return unsaved_ + ".\n\nPróbki pomiaru (" + std::to_string(g_.raw.size()) +
           ") są tylko w pamięci. Zwolnij miejsce na dysku, a kopia zapisze się sama. Zamknąć program i utracić je?";
}

void CaptureDriver::takeRecoveryOutcomes() {
    for (RecoveryOutcome& o : recoveryWriter_.takeOutcomes()) {
        if (!o.status) {
            startupStage(app_, "recovery: " + o.status.error().message);
            if (o.capture == recoveryCapture_) postedRawCount_ = 0;
        } else if (o.capture == recoveryCapture_) {
            savedRawCount = o.count;
            recoveryWritten = true;
            if (!unsaved_.empty() && savedRawCount == g_.raw.size()) {
                // Space was freed: the samples are on the disk again, where
                // "Odzyskaj niepełne dane GPS" finds them.
                unsaved_.clear();
                rescued_ = "Nie zapisano pomiaru; zapisano kopię odzyskiwania: " +
                           polishCount(savedRawCount, "próbka", "próbki", "próbek") + " w " + kRecoveryFile;
                startupStage(app_, "recovery: " + rescued_);
                say(rescued_);
            }
        }
    }
}

// The periodic copy: the samples are copied here, under the lock, and
// serialised and written on the writer's thread.
void CaptureDriver::postRecovery(MonoTime now) {
    lastRecoverySave = now;
    // Remembered until the outcome arrives, so a tick does not post an unchanged set of samples
    // twice.
    postedRawCount_ = g_.raw.size();
    recoveryWriter_.post(recoveryCopy());
}

Status CaptureDriver::writeRecoveryNow(MonoTime now) {
    lastRecoverySave = now;
    RecoveryCopy copy = recoveryCopy();
    Status st = recoveryWriter_.writeNow(copy);
    takeRecoveryOutcomes();
    if (!st) {
        startupStage(app_, "recovery: " + st.error().message);
    } else {
        savedRawCount = copy.raw.size();
        recoveryWritten = true;
    }
    return st;
}

void CaptureDriver::finishRecoveryWrites() {
    recoveryWriter_.drain();
    takeRecoveryOutcomes();
}

void CaptureDriver::stopRecoveryWrites() {
    recoveryWriter_.shutdown();
    takeRecoveryOutcomes();
}

void CaptureDriver::captureEnded(bool stored) {
    // Whatever the writer's thread still has would land after this step:
    // a copy that waits is dropped, the one being written is waited for.
    recoveryWriter_.stop();
    takeRecoveryOutcomes();
    postedRawCount_ = 0;
    if (stored && db_.writer && db_.writer->busy()) {
        // The run went to the writer and is not in the file yet; a failed
        // write takes it out of the database again. Until it is there the
        // samples stay in the recovery file, complete.
        if (!(recoveryWritten && savedRawCount == g_.raw.size())) (void)writeRecoveryNow(clock_());
        if (recoveryWritten && savedRawCount == g_.raw.size()) awaitedStore_ = db_.writer->nextRequest() - 1;
        savedRawCount = 0;
        recoveryWritten = false;
        return;
    }
    if (stored) {
        // Only a file this execution wrote for this capture goes: one left by
        // an earlier crash is still the user's only copy of that pull.
        if (recoveryWritten) {
            if (auto st = removeFile(recoveryPath(app_.dataDir)); !st)
                startupStage(app_, "recovery: " + st.error().message);
        }
        savedRawCount = 0;
        recoveryWritten = false;
        return;
    }
    if (recoveryWritten && savedRawCount == g_.raw.size()) return;
    Status st = writeRecoveryNow(clock_());
    if (recoveryWritten && savedRawCount == g_.raw.size())
        startupStage(app_, "recovery: " + std::to_string(savedRawCount) + " próbek w " + kRecoveryFile);
    else if (!st)
        recoveryFailed(st.error());
}

void CaptureDriver::storeDone(std::uint64_t request, bool stored) {
    if (request == 0 || request != awaitedStore_) return;
    awaitedStore_ = 0;
    if (!stored) {
        startupStage(app_, "recovery: the run's write failed; its samples stay in " + std::string(kRecoveryFile));
        return;
    }
    // A capture since then wrote the file for itself: it is that one's now.
    if (recoveryWritten || g_.busy()) return;
    if (auto st = removeFile(recoveryPath(app_.dataDir)); !st) startupStage(app_, "recovery: " + st.error().message);
}

// True when a capture that ended without being stored has all its samples in the recovery file; an
// older, shorter copy does not count.
bool CaptureDriver::recoveryKept() const {
    return recoveryWritten && g_.capture != CaptureState::done && !g_.busy() && !g_.raw.empty() && savedRawCount == g_.raw.size();
}

void CaptureDriver::say(const std::string& text) {
    statusLine = text;
    if (hooks.status) hooks.status(text);
}

Status CaptureDriver::startCountdown(const Result<CheckedProfile>& params, const std::string& label, MonoTime now) {
    if (countdown.running() || g_.busy()) return fail("Pomiar trwa");
    if (!params) return std::unexpected(params.error());
    if (g_.link != "online") return fail("Podłącz prawdziwy GPS w zakładce GPS");
    pendingParams = *params;
    pendingLabel = label;
    goDeadline = MonoTime{};
    countdown.deadline = now + std::chrono::seconds(app_.countdown5 ? 5 : 3);
    say("Odliczanie — poczekaj na GO!");
    return {};
}

void CaptureDriver::stopOrCancel() {
    if (countdown.running()) {
        countdown.clear();
        pendingParams.reset();
        goDeadline = MonoTime{};
        say("Anulowano odliczanie");
        return;
    }
    if (g_.capture == CaptureState::recording && isTrue(g_.profile, "auto_end")) {
        // Without its detected end an automatic pull has no usable range.
        g_.capture = CaptureState::idle;
        g_.raw.clear();
        g_.curve.clear();
        say("Anulowano pomiar automatyczny");
        return;
    }
    goDeadline = MonoTime{};
    if (g_.capture == CaptureState::recording || g_.capture == CaptureState::coasting) {
        g_.finish();
        return;
    }
    g_.capture = CaptureState::idle;
    say("Anulowano pomiar");
}

Status CaptureDriver::exportDiagnosticLog() {
    auto path = exportDiagnostics(diagnostics, app_.dataDir, app_.now());
    if (!path) return std::unexpected(path.error());
    say("Zapisano " + *path);
    return {};
}

void CaptureDriver::launchTick(MonoTime now) {
    if (!countdown.running() || !display(countdown.deadline, now).reached) return;
    countdown.clear();
    // A countdown is only ever started with checked parameters.
    if (!pendingParams) return;
    Status st = g_.arm(*pendingParams, pendingLabel);
    pendingParams.reset();
    if (!st) {
        goDeadline = MonoTime{};
        say("Nie rozpoczęto pomiaru: " + st.error().message);
        return;
    }
    if (hooks.armed) hooks.armed();
    currentRun.reset();
    currentRunId = 0;
    lastSeenRunId = 0;
    displayedCurve = SharedCurve();
    goDeadline = now + std::chrono::seconds(1);
    say("GO! Pomiar uzbrojony");
}

void CaptureDriver::workspaceTick(MonoTime now) {
    bool busy = countdown.running() || g_.busy() || g_.performance.running;

    takeRecoveryOutcomes();
    // A changed generation means other samples, so counts kept for the old ones would wrongly
    // suppress copies.
    if (g_.generation != lastGeneration) {
        lastGeneration = g_.generation;
        resetRecovery();
    }
    // Repeated on each tick while armed, so recording begins with no samples counted as saved or
    // posted.
    if (g_.capture == CaptureState::armed) resetRecovery();
    // Covers a copy whose success became known only after the capture was done. captureEnded
    // clears recoveryWritten, so this does not repeat on the next tick.
    if (g_.capture == CaptureState::done && recoveryWritten) captureEnded(true);

    // The system is told only when the state changes, not on every tick.
    if (busy != awake) {
        if (hooks.keepAwake)
            hooks.keepAwake(busy);
        else
            setKeepAwake(busy);
        awake = busy;
    }

    CaptureState c = g_.capture;
    bool recordingLike = c == CaptureState::recording || c == CaptureState::coasting || c == CaptureState::failed;
    // Posts only samples neither saved nor already posted. While recording or coasting, more than
    // 5 s must have passed since the last copy: one at 10 s allows the next just after 15 s. A
    // failed capture does not wait, since no later samples may come to trigger a copy.
    if (recordingLike && !g_.raw.empty() && g_.raw.size() != savedRawCount && g_.raw.size() != postedRawCount_ &&
        (c == CaptureState::failed || !lastRecoverySave || now - *lastRecoverySave > std::chrono::seconds(5)))
        postRecovery(now);

    if (hooks.dailyCopy) hooks.dailyCopy(app_.now(), busy);
}

void CaptureDriver::takeOver(const Json& st) {
    std::int64_t id = static_cast<std::int64_t>(num(st, "run_id"));
    if (id <= 0 || id == lastSeenRunId) return;
    lastSeenRunId = currentRunId = id;
    const Run* run = find(db_.db.runs, id);
    if (run)
        currentRun = *run;
    else
        currentRun.reset();
    if (refId == 0 && run) {
        for (const Run& other : db_.db.runs) {
            if (&other == run) continue;
            if (comparisonPair(&other, run)) {
                refId = static_cast<std::int64_t>(other.id());
                refRun = other;
                refCurve = curveOfRun(*refRun);  // built in the copy, not in the database
                break;
            }
        }
    }
    if (hooks.refreshLists) hooks.refreshLists();
    say("Pomiar zakończony. Możesz zapisać kartę pojazdu.");
}

// The database file changed under the program (another program wrote it, a
// copy was put in its place by hand): every read of a run from it is
// refused from then on, and so is every store, so the file as it is now is
// loaded in its place. The runs on show are found again by their ids; a
// capture in progress keeps its samples and stores into the new database.
void CaptureDriver::reloadChangedDatabase() {
    // A refusal from the file of an earlier load (a copy of a run kept from
    // before) says nothing about this one: only this one's staleness counts.
    (void)takeLazyReadFailure();
    if (!sourceStale(db_)) return;
    // A write in progress fails on the changed file too and puts its changes
    // back; the load waits for that, so it never lands under a write.
    if (db_.writer && db_.writer->busy()) return;
    auto loaded = loadDatabase(db_, db_.path);
    if (!loaded) {
        startupStage(app_, "database reload failed: " + loaded.error().message);
        say("Plik bazy pomiarów zmienił się na dysku i nie daje się wczytać: " + loaded.error().message);
        return;
    }
    startupStage(app_, "database changed on disk: loaded again");
    if (std::size_t in = takeInUnstored(db_))
        startupStage(app_, "database changed on disk: " + std::to_string(in) + " new run(s) stored into it again");
    auto again = [&](std::optional<Run>& shown, std::int64_t id) {
        const Run* r = id > 0 ? find(db_.db.runs, id) : nullptr;
        if (r)
            shown = *r;
        else
            shown.reset();
    };
    again(currentRun, currentRunId);
    again(refRun, refId);
    if (!currentRun) currentRunId = 0;
    if (!refRun) refId = 0;
    refCurve = refRun ? SharedCurve(curveOfRun(*refRun)) : SharedCurve();
    if (hooks.refreshLists) hooks.refreshLists();
    say("Plik bazy pomiarów zmienił się na dysku — wczytano go ponownie");
}

void CaptureDriver::tick() {
    // A hook that pumps messages could call tick again on the same thread, and std::mutex must not
    // be locked twice by one thread. The test therefore comes before the lock.
    if (ticking_) return;
    ticking_ = true;
    {
        std::lock_guard<std::mutex> lock(globalLock());
        tickLocked(clock_());
    }
    ticking_ = false;
}

void CaptureDriver::linkTick(MonoTime now, CaptureState capture) {
    if (!g_.notice.empty()) {
        startupStage(app_, "gnss: " + g_.notice);
        say(g_.notice);
        g_.notice.clear();
        return;
    }
    // Only where the status line keeps what was written last: an armed or
    // running capture writes its own line on every tick.
    if (countdown.running() || (capture != CaptureState::idle && capture != CaptureState::done)) return;
    std::string note = g_.linkNote(now);
    if (note == linkNote_) return;
    linkNote_ = note;
    if (!note.empty()) say(note);
}

void CaptureDriver::tickLocked(MonoTime now) {
    reloadChangedDatabase();
    if (hooks.weatherTick) hooks.weatherTick(now, countdown.running());
    launchTick(now);
    workspaceTick(now);
    if (hooks.performanceTick) hooks.performanceTick(now);

    StatusSnapshot snap = g_.snapshot();
    const Json& st = snap.fields;
    // As the snapshot saw it: the hooks below may move the capture on.
    CaptureState capture = captureStateFrom(str(st, "capture")).value_or(CaptureState::idle);

    std::string phase = countdown.running() ? "countdown" : captureStateName(capture);
    if (phase != lastPhase) {
        lastPhase = phase;
        startupStage(app_, "phase=" + phase + " samples=" + std::to_string(static_cast<long long>(num(st, "raw_count"))));
    }

    diagnostics.current = diagnostic(st, g_.recent);
    logDiagnostic(diagnostics, app_.now(), diagnostics.current);
    if (hooks.displayBefore) hooks.displayBefore(st);

    takeOver(st);
    linkTick(now, capture);

    if (!countdown.running()) {
        if (captureInProgress(capture)) {
            displayedCurve = snap.curve;
            chartDemo = false;
        } else if (currentRun) {
            // A finished curve is on the 50 RPM grid, a few dozen points: its
            // conversion costs less than telling whether the run changed.
            displayedCurve = SharedCurve(curveOfRun(*currentRun));
            chartDemo = currentRun->demo();
        } else {
            displayedCurve = SharedCurve();
        }
    }

    if (capture == CaptureState::failed && !countdown.running())
        say(!unsaved_.empty()   ? unsaved_
            : !rescued_.empty() ? rescued_
                                : prefixedOnce("Pomiar odrzucony: ", str(st, "error")));

    if (hooks.displayAfter) hooks.displayAfter(st);
    lastResult = snap.result;
    lastStatus = std::move(snap.fields);
}

}  // namespace vt
