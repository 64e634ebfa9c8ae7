// The recovery file written off the tick: the one-copy hand-over and the
// order between a background write and the step that ends a capture.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "capture/driver_fixture.h"
#include "capture/recovery_writer.h"

namespace vt {
namespace {

using namespace std::chrono_literals;
using test::DriverRig;
using test::feed;
using test::pull;
using test::recoveryRecord;

// Holds the writes made on any thread but the test's own until opened, and
// notes the size of every copy written, by the thread that wrote it.
struct WriteGate {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    int held = 0;
    std::vector<std::size_t> background, onCaller;
    std::vector<std::string> labels;
    const std::thread::id caller = std::this_thread::get_id();

    RecoveryWriter::WriteFn fn(RecoveryWriter::WriteFn then = {}) {
        if (!then) then = [](const RecoveryCopy& c) {
            return saveRecovery(c.dataDir, c.raw, c.profile, c.label, false, c.savedAt);
        };
        return [this, then](const RecoveryCopy& c) {
            {
                std::unique_lock<std::mutex> lock(m);
                if (std::this_thread::get_id() == caller) {
                    onCaller.push_back(c.raw.size());
                } else {
                    ++held;
                    cv.notify_all();
                    cv.wait(lock, [this] { return open; });
                    --held;
                    background.push_back(c.raw.size());
                }
                labels.push_back(c.label);
            }
            return then(c);
        };
    }
    void waitHeld() {
        std::unique_lock<std::mutex> lock(m);
        ASSERT_TRUE(cv.wait_for(lock, 10s, [this] { return held > 0; }));
    }
    void release() {
        {
            std::lock_guard<std::mutex> lock(m);
            open = true;
        }
        cv.notify_all();
    }
    // Opens the gate at the very start of the capture's end step, so that
    // step meets a background write still in progress and a copy waiting.
    void openWhenCaptureEnds(gps& g) {
        auto inner = g.captureEnded;
        g.captureEnded = [this, inner](bool stored) {
            release();
            inner(stored);
        };
    }
};

RecoveryCopy copyOf(std::size_t n, const std::string& label, std::uint64_t capture = 1) {
    RecoveryCopy c;
    for (std::size_t i = 0; i < n; ++i) c.raw.push_back(test::ubx(static_cast<double>(i), 10));
    c.label = label;
    c.capture = capture;
    return c;
}

TEST(RecoveryWriter, NewerCopyReplacesTheOneWaiting) {
    WriteGate gate;
    RecoveryWriter w(gate.fn([](const RecoveryCopy&) -> Status { return {}; }));
    w.post(copyOf(1, "A"));
    gate.waitHeld();
    // A is being written: B waits, C takes its place.
    w.post(copyOf(2, "B"));
    w.post(copyOf(3, "C", 2));
    gate.release();
    w.drain();
    EXPECT_EQ(gate.labels, (std::vector<std::string>{"A", "C"}));
    auto outcomes = w.takeOutcomes();
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0].count, 1u);
    EXPECT_EQ(outcomes[1].count, 3u);
    EXPECT_EQ(outcomes[1].capture, 2u);
    EXPECT_TRUE(outcomes[1].status);
    EXPECT_TRUE(w.takeOutcomes().empty());
}

TEST(RecoveryWriter, WriteNowWaitsForTheWriteInProgressAndDropsTheWaitingOne) {
    WriteGate gate;
    RecoveryWriter w(gate.fn([](const RecoveryCopy&) -> Status { return {}; }));
    w.post(copyOf(1, "A"));
    gate.waitHeld();
    w.post(copyOf(2, "B"));
    std::thread opener([&] { gate.release(); });
    EXPECT_TRUE(w.writeNow(copyOf(5, "NOW")));
    opener.join();
    // A finished before NOW started; B was never written, not even later.
    EXPECT_EQ(gate.labels, (std::vector<std::string>{"A", "NOW"}));
    w.drain();
    EXPECT_EQ(gate.labels.size(), 2u);
    EXPECT_EQ(gate.onCaller, (std::vector<std::size_t>{5}));
    EXPECT_EQ(w.takeOutcomes().size(), 1u);  // the caller has its own answer
}

TEST(RecoveryWriter, FailuresAndExceptionsComeBackAsOutcomes) {
    int calls = 0;
    RecoveryWriter w([&](const RecoveryCopy& c) -> Status {
        ++calls;
        if (c.label == "throw") throw std::runtime_error("brak pamięci");
        if (c.label == "fail") return fail("Dysk pełny");
        return {};
    });
    for (const char* label : {"throw", "fail", "ok"}) {
        w.post(copyOf(1, label));
        w.drain();
    }
    auto outcomes = w.takeOutcomes();
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(outcomes[0].status.error().message, "brak pamięci");
    EXPECT_EQ(outcomes[1].status.error().message, "Dysk pełny");
    EXPECT_TRUE(outcomes[2].status);
    // The thread ends with the writer; a copy posted after a shutdown starts it again.
    w.shutdown();
    w.post(copyOf(1, "again"));
    w.drain();
    EXPECT_EQ(calls, 4);
}

TEST(RecoveryWriter, ShutdownWritesTheCopyStillWaiting) {
    test::TempDir dir;
    WriteGate gate;
    std::thread opener;
    {
        RecoveryWriter w(gate.fn());
        RecoveryCopy a = copyOf(1, "A"), b = copyOf(7, "B");
        a.dataDir = b.dataDir = dir.str();
        w.post(a);
        gate.waitHeld();
        w.post(b);
        opener = std::thread([&] { gate.release(); });
    }
    opener.join();
    auto kept = parseJson(test::readFile(fsPath(recoveryPath(dir.str()))));
    ASSERT_TRUE(kept);
    EXPECT_EQ((*kept)["label"], "B");
    EXPECT_EQ((*kept)["raw"].size(), 7u);
}

// The periodic copies of a pull go to the writer's thread; the tick never
// writes the file itself.
TEST(DriverRecovery, PeriodicCopiesAreWrittenOffTheTick) {
    WriteGate gate;
    DriverRig d(gate.fn());
    d.armNow();
    d.drive(0, 4, pull);
    ASSERT_EQ(d.rig.g.capture, CaptureState::recording);
    gate.waitHeld();
    // The write is held, yet the ticks go on and the bookkeeping waits for it.
    d.drive(4, 5, pull);
    EXPECT_FALSE(d.drv.recoveryWritten);
    EXPECT_FALSE(d.recoveryExists());
    gate.release();
    d.settle();
    EXPECT_TRUE(d.drv.recoveryWritten);
    ASSERT_EQ(gate.background.size(), 1u);
    EXPECT_EQ(d.drv.savedRawCount, gate.background[0]);
    EXPECT_EQ(recoveryRecord(d)["raw"].size(), gate.background[0]);
    EXPECT_TRUE(gate.onCaller.empty());
}

// A run stored while a periodic copy is being written and a newer one waits:
// the file is gone when that step returns and no late write brings it back.
TEST(DriverRecovery, DoneWhileACopyIsWrittenLeavesNoFile) {
    WriteGate gate;
    DriverRig d(gate.fn());
    gate.openWhenCaptureEnds(d.rig.g);
    d.armNow();
    d.drive(0, 4, pull);
    ASSERT_EQ(d.rig.g.capture, CaptureState::recording);
    gate.waitHeld();
    auto firstCopy = d.drv.lastRecoverySave;
    d.drive(4, 9.1, pull);
    ASSERT_NE(d.drv.lastRecoverySave, firstCopy);  // a second copy was handed over
    feed(d, 9.1, 10.64, pull);
    ASSERT_EQ(d.rig.g.capture, CaptureState::done);
    EXPECT_FALSE(d.recoveryExists());
    d.settle();
    d.idle(1s);
    EXPECT_FALSE(d.recoveryExists());
    EXPECT_EQ(gate.background.size(), 1u);  // the waiting copy was dropped
    EXPECT_EQ(d.store.db.runs.size(), 1u);
}

// However a capture ends without a run while a periodic copy is being
// written and a newer one waits, every sample is in the file when that step
// returns, and no older copy lands over it afterwards.
TEST(DriverRecovery, EndWithoutARunWhileACopyIsWrittenKeepsEverySample) {
    struct Case {
        const char* name;
        std::function<void(DriverRig&)> end;
    };
    const Case cases[] = {
        {"window closed", [](DriverRig& d) { d.rig.g.close(); }},
        {"lost signal", [](DriverRig& d) { d.rig.g.linkLost("Urządzenie nie jest podłączone."); }},
        {"store refused", [](DriverRig& d) {
             d.store.path = d.app.file("no-such-folder/database.json");
             d.drv.stopOrCancel();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteGate gate;
        DriverRig d(gate.fn());
        gate.openWhenCaptureEnds(d.rig.g);
        d.armNow();
        d.drive(0, 4, pull);
        gate.waitHeld();
        d.drive(4, 9.1, pull);
        feed(d, 9.1, 9.6, pull);
        ASSERT_EQ(d.rig.g.capture, CaptureState::recording);
        std::size_t received = d.rig.g.raw.size();
        c.end(d);
        ASSERT_TRUE(d.recoveryExists());
        EXPECT_EQ(recoveryRecord(d)["raw"].size(), received);
        EXPECT_TRUE(d.drv.recoveryKept());
        EXPECT_EQ(gate.onCaller, (std::vector<std::size_t>{received}));
        d.settle();
        d.idle(1s);
        EXPECT_EQ(recoveryRecord(d)["raw"].size(), received);
        // The copy being written when the capture ended was older; the one
        // waiting never landed. A later copy (the link's end resets the
        // bookkeeping, and a failed capture is copied again) holds them all.
        ASSERT_GE(gate.background.size(), 1u);
        EXPECT_LT(gate.background[0], received);
        for (std::size_t i = 1; i < gate.background.size(); ++i) EXPECT_EQ(gate.background[i], received);
        EXPECT_LE(gate.background.size(), 2u);
    }
}

// The program's exit: the writer's thread ends only after the copy handed
// over last is on disk and taken into the bookkeeping.
TEST(DriverRecovery, StopWaitsForTheLastCopy) {
    DriverRig d;
    d.armNow();
    d.drive(0, 4, pull);
    ASSERT_EQ(d.rig.g.capture, CaptureState::recording);
    {
        std::lock_guard<std::mutex> lock(globalLock());
        d.drv.stopRecoveryWrites();
    }
    ASSERT_TRUE(d.drv.recoveryWritten);
    EXPECT_EQ(recoveryRecord(d)["raw"].size(), d.drv.savedRawCount);
    // A later copy starts the thread again.
    std::size_t first = d.drv.savedRawCount;
    d.drive(4, 9.1, pull);
    d.settle();
    EXPECT_GT(d.drv.savedRawCount, first);
}

}  // namespace
}  // namespace vt
