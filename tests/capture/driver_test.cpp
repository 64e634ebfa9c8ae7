#include <gtest/gtest.h>

#include <chrono>
#include <mutex>

#include "app/app_state.h"
#include "app/crash_log.h"
#include "capture/capture_fixture.h"
#include "capture/driver_fixture.h"
#include "capture/countdown.h"
#include "capture/driver.h"
#include "model/polish_count.h"
#include "capture/global_lock.h"
#include "capture/recovery.h"
#include "model/json_io.h"
#include "rava/curve_point.h"
#include "store/db_format.h"
#include "platform/files.h"
#include "store/database.h"
#include "store/store_queue.h"
#include "support/testutil.h"

namespace vt {
namespace {

using namespace std::chrono_literals;
using test::baseParams;
using test::CaptureRig;
using test::DriverRig;
using test::feed;
using test::pull;
using test::recoveryRecord;

TEST(CountdownDisplay, Texts) {
    // Moved away from the zero time, because a zero deadline means that no countdown is running.
    MonoTime start = MonoTime{} + 1h;
    MonoTime deadline = start + 5s;
    struct Case {
        MonoTime at;
        const char* text;
        bool reached;
    };
    // The remaining time is rounded up to whole seconds: 4999 ms still shows 5, and 1 ms still
    // shows 1. At zero the text turns to GO! and stays so until the deadline is cleared.
    const Case cases[] = {
        {start, "5", false},          {start + 1ms, "5", false}, {start + 4s, "1", false},
        {start + 4999ms, "1", false}, {deadline, "GO!", true},   {deadline + 3s, "GO!", true},
    };
    for (const Case& c : cases) {
        CountdownView v = display(deadline, c.at);
        EXPECT_EQ(v.text, c.text);
        EXPECT_EQ(v.reached, c.reached);
    }
    CountdownView none = display(MonoTime{}, start);
    EXPECT_EQ(none.text, "");
    EXPECT_FALSE(none.reached);
}


TEST(DriverCountdown, StartRefusalsAndLengths) {
    DriverRig d;
    MonoTime now = d.rig.clk.now();
    EXPECT_EQ(d.drv.startCountdown(fail("Podaj nazwę auta"), "MOD", now).error().message, "Podaj nazwę auta");
    d.rig.g.link = "offline";
    EXPECT_EQ(d.drv.startCountdown(checkProfile(baseParams()), "MOD", now).error().message, "Podłącz prawdziwy GPS w zakładce GPS");
    d.rig.g.link = "online";
    ASSERT_TRUE(d.drv.startCountdown(checkProfile(baseParams()), "MOD", now));
    EXPECT_EQ(d.drv.statusLine, "Odliczanie — poczekaj na GO!");
    EXPECT_EQ(d.drv.countdown.deadline, now + 3s);
    EXPECT_EQ(d.drv.startCountdown(checkProfile(baseParams()), "MOD", now).error().message, "Pomiar trwa");

    DriverRig five;
    five.app.countdown5 = true;
    ASSERT_TRUE(five.drv.startCountdown(checkProfile(baseParams()), "BASE", now));
    EXPECT_EQ(five.drv.countdown.deadline, now + 5s);
    five.drv.launchTick(now + 4999ms);
    EXPECT_EQ(five.rig.g.capture, CaptureState::idle);
    five.drv.launchTick(now + 5s);
    EXPECT_EQ(five.rig.g.capture, CaptureState::armed);
    EXPECT_EQ(five.rig.g.label, "BASE");
    EXPECT_EQ(five.drv.statusLine, "GO! Pomiar uzbrojony");
    EXPECT_EQ(five.drv.goDeadline, now + 6s);
    EXPECT_FALSE(five.drv.countdown.running());
    EXPECT_FALSE(five.drv.pendingParams.has_value());
    EXPECT_EQ(five.drv.startCountdown(checkProfile(baseParams()), "MOD", now).error().message, "Pomiar trwa");
}

TEST(DriverCountdown, LinkLostDuringCountdown) {
    DriverRig d;
    MonoTime now = d.rig.clk.now();
    ASSERT_TRUE(d.drv.startCountdown(checkProfile(baseParams()), "MOD", now));
    d.rig.g.close();
    d.drv.launchTick(now + 3s);
    EXPECT_EQ(d.drv.statusLine, "Nie rozpoczęto pomiaru: Podłącz GPS");
    EXPECT_EQ(d.drv.goDeadline, MonoTime{});
    EXPECT_FALSE(d.drv.countdown.running());
    EXPECT_EQ(d.rig.g.capture, CaptureState::idle);
}

TEST(DriverTick, FailedCaptureStaysInStatusLine) {
    DriverRig d;
    d.armNow();
    d.drive(0, 8, pull);
    ASSERT_EQ(d.rig.g.capture, CaptureState::recording);
    d.idle(2500ms);
    EXPECT_EQ(d.drv.statusLine, "Pomiar odrzucony: Utrata sygnału GPS");
    d.drv.statusLine = "Zapisano kartę";
    d.idle(250ms);
    EXPECT_EQ(d.drv.statusLine, "Pomiar odrzucony: Utrata sygnału GPS");
    // Until the next countdown starts.
    d.drv.startCountdown(fail("Podaj nazwę auta"), "MOD", d.rig.clk.now());
    d.rig.g.sample(test::ubx(100, 10));
    ASSERT_TRUE(d.drv.startCountdown(checkProfile(baseParams()), "MOD", d.rig.clk.now()));
    d.rig.clk.advance(250ms);
    d.drv.tick();
    EXPECT_EQ(d.drv.statusLine, "Odliczanie — poczekaj na GO!");
}

// The link's own news reaches the status line where it keeps what was
// written last: why no sample arrives, and a receiver clock gone back.
TEST(DriverTick, TheStatusLineSaysWhyTheLinkDeliversNothing) {
    DriverRig d;
    d.rig.g.connectedAt = d.rig.clk.now();
    d.idle(1000ms);
    EXPECT_EQ(d.drv.statusLine, "");
    d.idle(1500ms);
    EXPECT_EQ(d.drv.statusLine, kNoDataText);
    d.rig.g.traffic(4096, 3, d.rig.clk.now());
    d.idle(250ms);
    EXPECT_EQ(d.drv.statusLine, std::string(kNoFrameText) + ": odebrano 4096 bajtów, odrzucono 3 ramki");
    d.drive(100, 103, [](double) { return 10.0; });
    d.drv.statusLine = "Zapisano kartę";
    d.drive(103, 104, [](double) { return 10.0; });
    EXPECT_EQ(d.drv.statusLine, "Zapisano kartę");
    d.drive(2, 4, [](double) { return 10.0; });
    EXPECT_EQ(d.drv.statusLine, kClockBackText);
    EXPECT_EQ(d.rig.g.latest->t, 3.96);
    EXPECT_NE(d.log().find(kClockBackText), std::string::npos);
}

TEST(DriverTick, TakesOverStoredRunWithReference) {
    DriverRig d;
    // Newest first: an unrelated MOD of another car, then a BASE of car 7,
    // then an older BASE of car 7 that must not win.
    auto add = [&](int vehicle, const char* label, double rpm) {
        Json prof = baseParams();
        prof["id"] = vehicle;
        Json res{{"curve", Json::array({Json{{"rpm", rpm}}})}};
        ASSERT_TRUE(save(d.store, prof, Samples{test::ubx(0, 1)}, res, label, false, d.app.now()));
    };
    add(7, "BASE", 1);
    add(7, "BASE", 2);
    add(9, "MOD", 3);

    Json p = baseParams();
    p["id"] = 7;
    ASSERT_TRUE(d.drv.startCountdown(checkProfile(p), "MOD", d.rig.clk.now()));
    d.idle(3000ms);
    d.drive(0, 10.64, pull);
    ASSERT_EQ(d.rig.g.capture, CaptureState::done);
    d.idle(250ms);
    ASSERT_TRUE(d.drv.currentRun);
    EXPECT_EQ(d.drv.currentRunId, 4);
    EXPECT_EQ(d.drv.currentRun->id(), 4);
    EXPECT_EQ(d.drv.refId, 2);
    ASSERT_EQ(d.drv.refCurve.size(), 1u);
    EXPECT_EQ(d.drv.refCurve->at(0).rpm, 2);
    EXPECT_EQ(d.refreshes, 1);
    EXPECT_EQ(d.drv.statusLine, "Pomiar zakończony. Możesz zapisać kartę pojazdu.");
    EXPECT_EQ(*d.drv.displayedCurve, curveFromJson(get(d.drv.currentRun->result(), "curve")));
    EXPECT_FALSE(d.drv.displayedCurve.empty());
    // Taken over once: later ticks leave a chosen reference and the lists alone.
    d.drv.refId = 1;
    d.idle(1000ms);
    EXPECT_EQ(d.refreshes, 1);
    EXPECT_EQ(d.drv.refId, 1);
}

TEST(DriverTick, ADatabaseChangedOnDiskIsLoadedAgainAndKeepsTheNewRun) {
    DriverRig d;
    Json prof = baseParams();
    prof["id"] = 7;
    Samples many;
    for (int i = 0; i < 40; ++i) many.push_back(test::ubx(i * 0.04, 10 + i * 0.1));
    Json res{{"curve", curveToJson(Curve(30, CurvePoint{}))}};
    ASSERT_TRUE(save(d.store, prof, many, res, "BASE", false, d.app.now()));
    // Loaded as at start: the run's samples and curve stay in the file.
    ASSERT_TRUE(loadDatabase(d.store, d.store.path));
    ASSERT_TRUE(d.store.db.runs[0].raw.lazy());
    // Another program puts its own database in place: two runs, next 12.
    std::string theirs =
        R"({"vehicles":[],"runs":[{"id":10,"profile":{},"raw":[],"result":{}},{"id":11,"profile":{},"raw":[],"result":{}}],"next":12})";
    test::writeFile(fsPath(d.store.path), theirs);
    // A run finished now is not lost: it goes into their file, under their next id.
    Json p = baseParams();
    ASSERT_TRUE(d.drv.startCountdown(checkProfile(p), "MOD", d.rig.clk.now()));
    d.idle(3000ms);
    d.drive(0, 10.64, pull);
    ASSERT_EQ(d.rig.g.capture, CaptureState::done);
    d.idle(250ms);
    ASSERT_EQ(d.store.db.runs.size(), 3u);
    EXPECT_EQ(d.store.db.runs[0].id(), 12);
    EXPECT_EQ(d.drv.currentRunId, 12);
    auto onDisk = parseDatabase(test::readFile(fsPath(d.store.path)), 1);
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(onDisk->db.runs.size(), 3u);
    EXPECT_EQ(onDisk->db.next, 13);

    // Changed again; the next read of a run is refused and the tick loads the file anew.
    test::writeFile(fsPath(d.store.path), theirs);
    vt::Run shown = d.store.db.runs[0];
    EXPECT_TRUE(shown.raw.empty());
    EXPECT_TRUE(sourceStale(d.store));
    d.idle(250ms);
    EXPECT_FALSE(sourceStale(d.store));
    EXPECT_EQ(d.store.db.runs.size(), 2u);
    EXPECT_FALSE(d.drv.currentRun);  // run 12 is no longer in the file
    EXPECT_EQ(d.drv.statusLine, "Plik bazy pomiarów zmienił się na dysku — wczytano go ponownie");
    EXPECT_GE(d.refreshes, 2);
}

TEST(DriverWorkspace, RecoveryCopyRhythmAndCleanup) {
    DriverRig d;
    Json p = baseParams();
    p["coast"] = true;
    ASSERT_TRUE(d.drv.startCountdown(checkProfile(p), "MOD", d.rig.clk.now()));
    d.idle(3000ms);
    // Armed: nothing to keep.
    d.drive(0, 3.5, pull);
    EXPECT_FALSE(d.recoveryExists());
    // First tick of the recording writes it.
    d.drive(3.5, 3.8, pull);
    ASSERT_EQ(d.rig.g.capture, CaptureState::recording);
    d.settle();
    ASSERT_TRUE(d.recoveryExists());
    std::size_t first = d.drv.savedRawCount;
    EXPECT_EQ(first, d.rig.g.raw.size());
    auto parsed = parseJson(test::readFile(fsPath(recoveryPath(d.app.dataDir))));
    ASSERT_TRUE(parsed);
    EXPECT_EQ((*parsed)["incomplete"], true);
    EXPECT_EQ((*parsed)["label"], "MOD");
    EXPECT_EQ((*parsed)["profile"]["name"], "Test Car");
    EXPECT_EQ((*parsed)["raw"].size(), first);
    EXPECT_EQ((*parsed)["saved_at"], "2026-12-21T00:00:00.000Z");
    // Within 5 s nothing new is written; after 5 s it is.
    d.drive(3.8, 8.6, pull);
    d.settle();
    EXPECT_EQ(d.drv.savedRawCount, first);
    d.drive(8.6, 9.1, pull);
    d.settle();
    EXPECT_GT(d.drv.savedRawCount, first);
    // Done: the file this execution wrote goes.
    d.drive(9.1, 26, [](double t) { return t < 10.6 ? pull(t) : 40 - 0.3 * (t - 10.6); });
    ASSERT_EQ(d.rig.g.capture, CaptureState::done);
    d.idle(250ms);
    EXPECT_FALSE(d.recoveryExists());
    EXPECT_FALSE(d.drv.recoveryWritten);
}

TEST(DriverWorkspace, FailedCaptureWritesOnceMoreAndKeepsFile) {
    DriverRig d;
    d.armNow();
    d.drive(0, 5, pull);
    ASSERT_EQ(d.rig.g.capture, CaptureState::recording);
    d.settle();
    std::size_t before = d.drv.savedRawCount;
    ASSERT_GT(before, 0u);
    d.drive(5, 5.2, pull);  // samples after the last save, within 5 s of it
    d.settle();
    // The count stays at the older copy, so the samples of the last stretch are not yet in the
    // file when the capture fails.
    EXPECT_EQ(d.drv.savedRawCount, before);
    d.rig.g.sample(test::nmea(1.7e9, 20));  // protocol change: failed at once
    ASSERT_EQ(d.rig.g.capture, CaptureState::failed);
    d.idle(250ms);
    EXPECT_EQ(d.drv.savedRawCount, d.rig.g.raw.size());
    auto parsed = parseJson(test::readFile(fsPath(recoveryPath(d.app.dataDir))));
    ASSERT_TRUE(parsed);
    EXPECT_EQ((*parsed)["raw"].size(), d.rig.g.raw.size());
    // Twice the rhythm of the periodic copies: the file of a failed capture is not cleaned up by
    // later ticks.
    d.idle(10s);
    EXPECT_TRUE(d.recoveryExists());
}

// A run stored by the reader task between two ticks (or by a command that
// ends right after, such as veltrack-cli record) takes its recovery file
// along in that same step: no later tick is needed.
TEST(DriverWorkspace, DoneRemovesItsRecoveryFileAtOnce) {
    DriverRig d;
    d.armNow();
    d.drive(0, 5, pull);
    ASSERT_EQ(d.rig.g.capture, CaptureState::recording);
    d.settle();
    ASSERT_TRUE(d.recoveryExists());
    // feed() makes no ticks, so the removal checked below must come from the end of the capture
    // itself.
    feed(d, 5, 10.64, pull);
    ASSERT_EQ(d.rig.g.capture, CaptureState::done);
    EXPECT_FALSE(d.recoveryExists());
    EXPECT_FALSE(d.drv.recoveryWritten);
    EXPECT_FALSE(d.drv.recoveryKept());
    d.idle(250ms);
    EXPECT_EQ(d.drv.statusLine, "Pomiar zakończony. Możesz zapisać kartę pojazdu.");

    // A file an earlier execution left is still the user's only copy of
    // that pull: a run of this execution that never wrote one leaves it.
    DriverRig other;
    // Labelled BASE while the capture below is a MOD, so the label shows whose file is there at
    // the end.
    ASSERT_TRUE(saveRecovery(other.app.dataDir, Samples{test::ubx(1, 1)}, Json::object(), "BASE", false));
    other.armNow();
    feed(other, 0, 10.64, pull);
    ASSERT_EQ(other.rig.g.capture, CaptureState::done);
    EXPECT_EQ(recoveryRecord(other)["label"], "BASE");
}

// With the database's writer on its own thread the run is stored after the
// capture's end: until the file holds it, its samples stay in the recovery
// file, which goes once the write succeeded and stays when it failed (the
// failed write took the run out of the database again).
TEST(DriverWorkspace, ARunOnItsWayToTheFileKeepsTheRecoveryFileUntilItIsThere) {
    for (bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "the write fails" : "the write succeeds");
        DriverRig d;
        StoreQueue writer(d.store, globalLock());
        if (fails) std::filesystem::create_directories(fsPath(d.store.path + ".tmp"));
        d.armNow();
        d.drive(0, 5, pull);
        d.settle();
        std::uint64_t request = 0;
        {
            // Held as the reader task holds it: the writer starts after.
            std::lock_guard<std::mutex> lock(globalLock());
            feed(d, 5, 10.64, pull);
            ASSERT_EQ(d.rig.g.capture, CaptureState::done);
            ASSERT_TRUE(writer.busy());
            request = writer.nextRequest() - 1;
            EXPECT_EQ(d.store.db.runs.size(), 1u);
        }
        EXPECT_TRUE(d.recoveryExists()) << "the run is not in the file yet";
        writer.finish();
        std::lock_guard<std::mutex> lock(globalLock());
        auto done = writer.take();
        ASSERT_EQ(done.size(), 1u);
        EXPECT_EQ(done[0].request, request);
        EXPECT_EQ(static_cast<bool>(done[0].status), !fails);
        d.drv.storeDone(done[0].request, static_cast<bool>(done[0].status));
        EXPECT_EQ(d.recoveryExists(), fails);
        EXPECT_EQ(d.store.db.runs.size(), fails ? 0u : 1u);
        if (fails) {
            EXPECT_EQ(recoveryRecord(d)["raw"].size(), d.rig.g.raw.size()) << "every sample of the pull";
            EXPECT_EQ(d.store.db.next, 1) << "the id is handed out again";
        } else {
            EXPECT_TRUE(exists(d.store.path));
        }
    }
}

// However a capture ends without a run, every sample it received is in the
// recovery file when it ends, not only those of the last periodic copy.
TEST(DriverWorkspace, EveryEndWithoutARunKeepsEverySample) {
    struct Case {
        const char* name;
        std::function<void(DriverRig&)> end;
        const char* capture;
    };
    const Case cases[] = {
        {"disconnect command", [](DriverRig& d) { d.rig.g.close(); }, "idle"},
        {"lost signal", [](DriverRig& d) { d.rig.g.linkLost("Urządzenie nie jest podłączone."); }, "failed"},
        {"store refused", [](DriverRig& d) {
             // The folder does not exist, so storing the run fails and the capture ends without
             // one.
             d.store.path = d.app.file("no-such-folder/database.json");
             d.drv.stopOrCancel();
         }, "failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DriverRig d;
        d.armNow();
        d.drive(0, 5, pull);
        ASSERT_EQ(d.rig.g.capture, CaptureState::recording);
        std::size_t periodic = d.drv.savedRawCount;
        // Another 1.5 s of samples without a tick: no periodic copy can hold them, and the file
        // must contain them through the end alone.
        feed(d, 5, 6.5, pull);
        std::size_t received = d.rig.g.raw.size();
        ASSERT_GT(received, periodic);
        c.end(d);
        EXPECT_EQ(std::string(captureStateName(d.rig.g.capture)), c.capture);
        Json kept = recoveryRecord(d);
        // An ASSERT, because the next line reads the last element.
        ASSERT_EQ(kept["raw"].size(), received);
        EXPECT_DOUBLE_EQ(num(kept["raw"].back(), "t"), d.rig.g.raw.back().t);
        EXPECT_EQ(kept["label"], "MOD");
        EXPECT_TRUE(d.drv.recoveryKept());
        EXPECT_NE(d.log().find("recovery: " + std::to_string(received) + " próbek w ostatni-niepelny-pomiar.json"),
                  std::string::npos)
            << d.log();
        // Later ticks must neither remove the file nor replace it with a shorter one.
        d.idle(1s);
        d.settle();
        EXPECT_TRUE(d.recoveryExists());
        EXPECT_EQ(recoveryRecord(d)["raw"].size(), received);
    }
}

// A full disk takes both the run and its recovery copy: the status line and
// a message box say both failed and why, the samples stay in memory, the
// copy is tried again until space is freed, and closing asks meanwhile.
TEST(DriverWorkspace, ADiskFullForRunAndCopyKeepsTheSamplesAndSaysSo) {
    bool full = true;
    DriverRig d([&](const RecoveryCopy& c) -> Status {
        if (full) return fail("Nie można zapisać " + c.dataDir + "/x.tmp: Brak miejsca na dysku");
        return saveRecovery(c.dataDir, c.raw, c.profile, c.label, false);
    });
    std::vector<std::string> alerts;
    d.drv.hooks.alert = [&](const std::string& t) { alerts.push_back(t); };
    d.rig.g.hooks.save = [](const Json&, const Samples&, const Json&, const std::string&, bool) -> Result<std::int64_t> {
        return fail("Nie można zapisać database.json.tmp: Brak miejsca na dysku");
    };
    d.armNow();
    feed(d, 0, 10.64, pull);
    ASSERT_EQ(d.rig.g.capture, CaptureState::failed);
    const std::string both = "Nie zapisano pomiaru ani kopii odzyskiwania: brak miejsca na dysku";
    EXPECT_EQ(d.drv.unsavedText(), both);
    EXPECT_EQ(alerts, std::vector<std::string>{both});
    d.idle(1s);
    EXPECT_EQ(d.drv.statusLine, both);
    EXPECT_EQ(alerts.size(), 1u);  // one box, not one per retry
    std::size_t received = d.rig.g.raw.size();
    EXPECT_GT(received, 100u);
    EXPECT_FALSE(d.recoveryExists());
    EXPECT_NE(d.drv.closeQuestion().find("(" + std::to_string(received) + ") są tylko w pamięci"), std::string::npos)
        << d.drv.closeQuestion();
    // Space freed: the next try writes every sample, and nothing is asked.
    full = false;
    // A try still under way when space came back fails and is answered by
    // the next tick, which tries again: a few ticks, each one waited for.
    for (int i = 0; i < 4 && !d.drv.unsavedText().empty(); ++i) {
        d.idle(250ms);
        d.settle();
    }
    d.idle(250ms);
    ASSERT_TRUE(d.recoveryExists());
    EXPECT_EQ(recoveryRecord(d)["raw"].size(), received);
    EXPECT_EQ(d.drv.unsavedText(), "");
    EXPECT_EQ(d.drv.closeQuestion(), "");
    const std::string rescued = "Nie zapisano pomiaru; zapisano kopię odzyskiwania: " +
                                polishCount(received, "próbka", "próbki", "próbek") + " w ostatni-niepelny-pomiar.json";
    EXPECT_EQ(d.drv.statusLine, rescued);
    EXPECT_NE(d.log().find("recovery: " + rescued), std::string::npos);
}

TEST(DriverWorkspace, KeepAwakeOnlyOnChanges) {
    DriverRig d;
    // While idle the hook is not called at all, not even with false.
    d.idle(1s);
    EXPECT_TRUE(d.awakeCalls.empty());
    d.armNow();
    d.drive(0, 10.64, pull);
    ASSERT_EQ(d.rig.g.capture, CaptureState::done);
    d.idle(1s);
    // One call when the measurement begins and one when it is over, however many ticks lie
    // between.
    EXPECT_EQ(d.awakeCalls, (std::vector<bool>{true, false}));
}

TEST(DriverTick, PhaseLinesInCrashLog) {
    DriverRig d;
    d.idle(250ms);
    d.armNow();
    d.drive(0, 10.64, pull);
    d.idle(500ms);
    std::string log = d.log();
    // The last count is exact: 10.64 s of samples 40 ms apart make 266.
    for (const char* line : {"phase=idle samples=0", "phase=countdown samples=0", "phase=armed samples=0",
                             "phase=recording samples=", "phase=done samples=266"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    // One line per change, not per tick.
    std::size_t lines = 0;
    // Adds one for each line end. Five lines for five phases also shows that successful recovery
    // copies write nothing to this log.
    for (char c : log) lines += c == '\n';
    EXPECT_EQ(lines, 5u);
}

TEST(DriverTick, DiagnosticLineAndLog) {
    DriverRig d;
    WallTime wall = WallTime{} + std::chrono::seconds(1797811200);
    // Replaces the fixed wall clock of the rig by one this test moves by hand.
    d.app.clock = [&] { return wall; };
    d.rig.g.port = "COM5";
    // The two clocks run apart on purpose: samples arrive 40 ms apart, which gives the 25.0 Hz,
    // while the wall time moves 250 ms a tick and sets the log rhythm. Ticks fall at 0 to 2.75 s,
    // so entries are made at 0, 1 and 2 s.
    for (int i = 0; i < 12; ++i) {
        d.rig.at(100 + i * 0.04, 10);
        d.drv.tick();
        wall += 250ms;
    }
    EXPECT_EQ(d.drv.diagnostics.current,
              "GNSS gotowy | COM5 25.0 Hz | FIX 3 • SAT 12 • sAcc 0.05 m/s • maks. odstęp 40 ms • straty —");
    // Twelve ticks in three seconds: one entry a second.
    ASSERT_EQ(d.drv.diagnostics.lines.size(), 3u);
    // The first tick has one sample and no interval yet.
    EXPECT_EQ(d.drv.diagnostics.lines[0],
              "2026-12-21T00:00:00Z GNSS gotowy | COM5 — Hz | FIX 3 • SAT 12 • sAcc 0.05 m/s • maks. odstęp — • "
              "straty —");
    EXPECT_EQ(d.drv.diagnostics.lines[1], "2026-12-21T00:00:01Z " + d.drv.diagnostics.current);

    ASSERT_TRUE(d.drv.exportDiagnosticLog());
    EXPECT_EQ(d.drv.statusLine.rfind("Zapisano " + d.dir.str(), 0), 0u) << d.drv.statusLine;
    // "Zapisano " is nine characters long; what follows is the path.
    EXPECT_TRUE(exists(d.drv.statusLine.substr(9)));
    d.app.dataDir = d.dir.str() + "/gone";
    EXPECT_FALSE(d.drv.exportDiagnosticLog());
}

TEST(DriverStop, CancelsOrStores) {
    {
        DriverRig d;
        ASSERT_TRUE(d.drv.startCountdown(checkProfile(baseParams()), "MOD", d.rig.clk.now()));
        d.drv.stopOrCancel();
        EXPECT_EQ(d.drv.statusLine, "Anulowano odliczanie");
        EXPECT_FALSE(d.drv.countdown.running());
        d.idle(4s);
        EXPECT_EQ(d.rig.g.capture, CaptureState::idle);
    }
    {
        // Manual end: what was recorded is analysed and stored.
        DriverRig d;
        d.armNow();
        d.drive(0, 8, pull);
        ASSERT_EQ(d.rig.g.capture, CaptureState::recording);
        d.drv.stopOrCancel();
        EXPECT_EQ(d.rig.g.capture, CaptureState::done);
        EXPECT_EQ(d.store.db.runs.size(), 1u);
    }
    {
        DriverRig d;
        Json p = baseParams();
        p["auto_end"] = true;
        ASSERT_TRUE(d.drv.startCountdown(checkProfile(p), "MOD", d.rig.clk.now()));
        d.idle(3s);
        d.drive(0, 8, pull);
        ASSERT_EQ(d.rig.g.capture, CaptureState::recording);
        d.drv.stopOrCancel();
        EXPECT_EQ(d.rig.g.capture, CaptureState::idle);
        EXPECT_TRUE(d.rig.g.raw.empty());
        EXPECT_TRUE(d.rig.g.curve.empty());
        EXPECT_EQ(d.drv.statusLine, "Anulowano pomiar automatyczny");
        EXPECT_TRUE(d.store.db.runs.empty());
    }
    {
        DriverRig d;
        d.armNow();
        d.drv.stopOrCancel();
        EXPECT_EQ(d.rig.g.capture, CaptureState::idle);
        EXPECT_EQ(d.drv.statusLine, "Anulowano pomiar");
    }
}

TEST(SaveRecovery, SkipsAndErrors) {
    test::TempDir dir;
    Samples raw{test::ubx(1, 2)};
    // An empty list, and on the next line a true last argument, are both a success that writes no
    // file.
    EXPECT_TRUE(saveRecovery(dir.str(), {}, Json::object(), "MOD", false));
    EXPECT_TRUE(saveRecovery(dir.str(), raw, Json::object(), "MOD", true));
    EXPECT_FALSE(exists(recoveryPath(dir.str())));
    EXPECT_FALSE(saveRecovery(dir.str() + "/missing", raw, Json::object(), "MOD", false));
    EXPECT_FALSE(saveRecovery("", raw, Json::object(), "MOD", false));
    // JSON has no form for NaN, so the record is refused before a file appears.
    Json bad{{"mass", std::nan("")}};
    EXPECT_FALSE(saveRecovery(dir.str(), raw, bad, "MOD", false));
    EXPECT_FALSE(exists(recoveryPath(dir.str())));
    EXPECT_EQ(rfc3339UtcMillis(WallTime{} + std::chrono::milliseconds(1797811200123)), "2026-12-21T00:00:00.123Z");
}

TEST(DriverWorkspace, RecoveryErrorIsLoggedNotFatal) {
    DriverRig d;
    d.armNow();
    // A folder where the file should be: the rename over it fails.
    std::filesystem::create_directory(fsPath(recoveryPath(d.app.dataDir)));
    d.drive(0, 6, pull);
    EXPECT_EQ(d.rig.g.capture, CaptureState::recording);
    d.settle();
    // The recording goes on after the failed write; the flag stays false because this execution
    // has no file of its own to clean up.
    EXPECT_FALSE(d.drv.recoveryWritten);
    EXPECT_NE(d.log().find("recovery: "), std::string::npos) << d.log();
    // A failed attempt counts for the 5 s rhythm like a good one.
    std::filesystem::remove(fsPath(recoveryPath(d.app.dataDir)));
    // The obstacle is gone, but less than 5 s have passed since the failed attempt, so nothing is
    // tried yet.
    d.drive(6, 8.6, pull);
    d.settle();
    EXPECT_FALSE(d.drv.recoveryWritten);
    // Recording began at about 3.6 s, so the 5 s run out within this stretch and the next attempt
    // succeeds.
    d.drive(8.6, 9.1, pull);
    d.settle();
    EXPECT_TRUE(d.drv.recoveryWritten);
}

}  // namespace
}  // namespace vt
