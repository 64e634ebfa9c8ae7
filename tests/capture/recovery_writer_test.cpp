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
// notes every copy written, in the order the writes finished (the writer
// never runs two at once).
struct WriteGate {
    struct Written {
        bool background;
        std::size_t count;
        std::string label;
    };
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    int held = 0;
    std::vector<Written> writes;
    // writes.size() when the capture's end step returned.
    std::size_t writesAtEnd = 0;
    const std::thread::id caller = std::this_thread::get_id();

    RecoveryWriter::WriteFn fn(RecoveryWriter::WriteFn then = {}) {
        if (!then) then = [](const RecoveryCopy& c) {
            return saveRecovery(c.dataDir, c.raw, c.profile, c.label, false, c.savedAt);
        };
        return [this, then](const RecoveryCopy& c) {
            bool background = std::this_thread::get_id() != caller;
            if (background) {
                std::unique_lock<std::mutex> lock(m);
                ++held;
                cv.notify_all();
                cv.wait(lock, [this] { return open; });
                --held;
            }
            Status st = then(c);
            std::lock_guard<std::mutex> lock(m);
            writes.push_back({background, c.raw.size(), c.label});
            return st;
        };
    }
    std::vector<std::string> labels() {
        std::lock_guard<std::mutex> lock(m);
        std::vector<std::string> out;
        for (const Written& w : writes) out.push_back(w.label);
        return out;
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
            std::lock_guard<std::mutex> lock(m);
            writesAtEnd = writes.size();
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
    EXPECT_EQ(gate.labels(), (std::vector<std::string>{"A", "C"}));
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
    EXPECT_EQ(gate.labels(), (std::vector<std::string>{"A", "NOW"}));
    w.drain();
    ASSERT_EQ(gate.writes.size(), 2u);
    EXPECT_FALSE(gate.writes[1].background);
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
    ASSERT_EQ(gate.writes.size(), 1u);
    EXPECT_TRUE(gate.writes[0].background);
    EXPECT_EQ(d.drv.savedRawCount, gate.writes[0].count);
    EXPECT_EQ(recoveryRecord(d)["raw"].size(), gate.writes[0].count);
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
    d.idle(1s);
    d.settle();
    EXPECT_FALSE(d.recoveryExists());
    // Nothing was written once the end step had returned; the copy that
    // waited was written only if it started before that step did.
    EXPECT_EQ(gate.writes.size(), gate.writesAtEnd);
    EXPECT_LE(gate.writes.size(), 2u);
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
        d.idle(1s);
        d.settle();
        EXPECT_EQ(recoveryRecord(d)["raw"].size(), received);
        // The end step's own write was the last before it returned and held
        // every sample; what was written after it (the link's end resets the
        // bookkeeping, and a failed capture is copied again) holds them all
        // too: the periodic copies that were older never landed over it.
        std::lock_guard<std::mutex> lock(gate.m);
        ASSERT_GE(gate.writesAtEnd, 2u);
        EXPECT_FALSE(gate.writes[gate.writesAtEnd - 1].background);
        EXPECT_EQ(gate.writes[gate.writesAtEnd - 1].count, received);
        EXPECT_LT(gate.writes[0].count, received);
        for (std::size_t i = gate.writesAtEnd; i < gate.writes.size(); ++i) {
            EXPECT_TRUE(gate.writes[i].background);
            EXPECT_EQ(gate.writes[i].count, received);
        }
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
