// The gps object's half of the link: connect, configure, the reader task
// delivering under the global lock, retirement of old tasks by the
// connection generation, and the read failure that closes the link.
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>

#include "app/app_state.h"
#include "capture/capture_fixture.h"
#include "capture/driver.h"
#include "capture/recovery.h"
#include "capture/global_lock.h"
#include "capture/gps.h"
#include "gnss/link.h"
#include "model/json_io.h"
#include "platform/files.h"
#include "store/database.h"
#include "support/testutil.h"
#include "vehsim/stream_encode.h"

namespace vt {
namespace {

using namespace std::chrono_literals;

// A receiver on the other end of a port that lives in memory.
class FakePort : public serialFile {
public:
    // Waits up to 5 ms and then returns zero bytes as a success, so an idle port is not an error.
    // Closing and read errors both take precedence over queued bytes, which are then never handed
    // out, so a test must wait for delivery before it calls unplug.
    Result<std::size_t> Read(char* buf, std::size_t n) override {
        std::unique_lock<std::mutex> l(mu_);
        cv_.wait_for(l, 5ms, [&] { return closed_ || !error_.empty() || !data_.empty(); });
        if (closed_) return fail("port closed");
        if (!error_.empty()) return fail(error_);
        std::size_t k = std::min(n, data_.size());
        for (std::size_t i = 0; i < k; ++i) {
            buf[i] = data_.front();
            data_.pop_front();
        }
        ++reads_;
        return k;
    }
    // Keeps one entry per call, so that the result can be compared with a list of packets. An
    // error set by failWrites leaves reading untouched.
    Status Write(std::string_view bytes) override {
        std::lock_guard<std::mutex> l(mu_);
        if (!writeError_.empty()) return fail(writeError_);
        written_.emplace_back(bytes);
        return {};
    }
    void Close() override {
        std::lock_guard<std::mutex> l(mu_);
        closed_ = true;
        cv_.notify_all();
    }

    void send(std::string_view bytes) {
        std::lock_guard<std::mutex> l(mu_);
        data_.insert(data_.end(), bytes.begin(), bytes.end());
        cv_.notify_all();
    }
    void unplug(std::string why) {
        std::lock_guard<std::mutex> l(mu_);
        error_ = std::move(why);
        cv_.notify_all();
    }
    void failWrites(std::string why) {
        std::lock_guard<std::mutex> l(mu_);
        writeError_ = std::move(why);
    }
    std::vector<std::string> written() {
        std::lock_guard<std::mutex> l(mu_);
        return written_;
    }
    bool closed() {
        std::lock_guard<std::mutex> l(mu_);
        return closed_;
    }
    // Empty means only that the bytes have left the port; the reader may not have parsed or
    // delivered them yet.
    bool drained() {
        std::lock_guard<std::mutex> l(mu_);
        return data_.empty();
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<char> data_;
    std::string error_, writeError_;
    std::vector<std::string> written_;
    bool closed_ = false;
    int reads_ = 0;
};

// Connects a gps object to ports in memory. They are held by shared pointers, so a test can still
// inspect one after the gps object has closed and dropped it.
struct LinkRig {
    test::CaptureRig rig;
    std::map<std::string, std::shared_ptr<FakePort>> ports;

    // The opener captures this, so a LinkRig must stay where it was built. It checks the baud rate
    // before it looks up the name, and an unknown name fails like a refused open.
    LinkRig() {
        rig.g.link = "offline";
        rig.g.readerIdle = [] { std::this_thread::sleep_for(1ms); };
        rig.g.opener = [this](const std::string& name, int baud) -> Result<SerialPtr> {
            if (auto st = checkBaud(baud); !st) return std::unexpected(st.error());
            auto it = ports.find(name);
            if (it == ports.end()) return fail("Odmowa dostępu.");
            return SerialPtr(it->second);
        };
    }
    // Takes the global lock itself, and one thread cannot lock a std::mutex twice. Neither this
    // nor waitFor may therefore be called with the lock held, which is why the tests lock in short
    // scopes or after their last wait.
    Status connect(const std::string& name, int baud = 115200, int hz = 0) {
        std::lock_guard<std::mutex> l(globalLock());
        return rig.g.connect(name, baud, hz);
    }
    // Evaluates the condition under the lock, so it may read the gps object, and sleeps with the
    // lock released, so that readers can deliver in between. Gives up with false after 2000 tries,
    // at least 2 s.
    template <class F>
    bool waitFor(F cond) {
        for (int i = 0; i < 2000; ++i) {
            {
                std::lock_guard<std::mutex> l(globalLock());
                if (cond()) return true;
            }
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }
};

std::string pvt(double t, double v) { return sim::navPvtFrame(test::ubx(t, v)); }

// The platform's own opener: its checks come before any system call.
TEST(GpsLink, OpenErrorsLeaveLinkOffline) {
    test::CaptureRig rig;
    rig.g.link = "offline";
#ifdef _WIN32
    const std::string missing = "COM250";
#else
    const std::string missing = "/dev/veltrack-no-such-port";
#endif
    struct Case {
        std::string port;
        int baud;
        const char* message;  // nullptr: the system's text
    };
    // The rates 4799 and 921601 are refused before the port is opened. The last case passes these
    // checks and fails only when the system tries to open the port.
    const Case cases[] = {
        {"ttyUSB0", 115200, "Nieprawidłowy port"},
        {missing, 4799, "Nieprawidłowy baudrate"},
        {missing, 921601, "Nieprawidłowy baudrate"},
        {missing, 115200, nullptr},
    };
    for (const Case& c : cases) {
        std::lock_guard<std::mutex> lock(globalLock());
        auto st = rig.g.connect(c.port, c.baud, 10);
        ASSERT_FALSE(st) << c.port;
        if (c.message)
            EXPECT_EQ(st.error().message, c.message);
        else
            EXPECT_FALSE(st.error().message.empty());
        EXPECT_EQ(rig.g.link, "offline");
        EXPECT_FALSE(rig.g.portHandle);
        EXPECT_EQ(rig.g.readerCount(), 0u);
    }
}

TEST(GpsLink, ReaderDeliversRecordsUnderTheLock) {
    LinkRig l;
    auto p = std::make_shared<FakePort>();
    l.ports["COM4"] = p;
    ASSERT_TRUE(l.connect("COM4"));
    EXPECT_EQ(l.rig.g.link, "online");
    EXPECT_EQ(l.rig.g.port, "COM4");
    std::string bytes = sim::monVerFrame("ROM 1", "0001", {});
    // Of the fourteen acknowledgements the newest 12 are kept: i = 0 and 1 drop out, which leaves
    // 0602 to 060d. The last one, i = 13, is odd and so carries a refusal.
    for (int i = 0; i < 14; ++i) bytes += sim::ackFrame(i % 2 == 0, 0x06, static_cast<std::uint8_t>(i));
    for (int i = 0; i < 50; ++i) bytes += pvt(100 + i * 0.04, 10);
    // Split mid-frame: the parser of the task keeps the partial frame.
    p->send(bytes.substr(0, 1001));
    p->send(bytes.substr(1001));
    // The samples come last in the stream, so once all 50 are in, the version text and the
    // acknowledgements have been handled too.
    ASSERT_TRUE(l.waitFor([&] { return l.rig.g.recent.size() == 50; }));
    std::lock_guard<std::mutex> lock(globalLock());
    EXPECT_EQ(l.rig.g.info.rfind("ROM 1", 0), 0u);
    ASSERT_EQ(l.rig.g.acks.size(), 12u);
    EXPECT_EQ(l.rig.g.acks.front()["command"], "0602");
    EXPECT_EQ(l.rig.g.acks.back()["command"], "060d");
    EXPECT_EQ(l.rig.g.acks.back()["ack"], false);
    EXPECT_EQ(l.rig.g.status()["hz"], 25.0);
}

TEST(GpsLink, ReconnectRetiresTheOldReader) {
    LinkRig l;
    auto a = std::make_shared<FakePort>(), b = std::make_shared<FakePort>();
    l.ports["COM4"] = a;
    l.ports["COM5"] = b;
    ASSERT_TRUE(l.connect("COM4"));
    auto gen = l.rig.g.generation;
    ASSERT_TRUE(l.connect("COM5"));
    EXPECT_GT(l.rig.g.generation, gen);
    EXPECT_TRUE(a->closed());
    // Whatever the first port still produces never reaches the new link.
    a->send(pvt(100, 30));
    b->send(pvt(200, 12));
    ASSERT_TRUE(l.waitFor([&] { return l.rig.g.latest.has_value(); }));
    // The absence of a delivery cannot be waited for. Reads wait at most 5 ms, so 20 ms gives the
    // old reader several chances to deliver wrongly.
    std::this_thread::sleep_for(20ms);
    std::lock_guard<std::mutex> lock(globalLock());
    EXPECT_EQ(l.rig.g.latest->t, 200);
    EXPECT_EQ(l.rig.g.recent.size(), 1u);
    EXPECT_EQ(l.rig.g.port, "COM5");
    l.rig.g.reapReaders();
    EXPECT_EQ(l.rig.g.readerCount(), 1u);
}

// Before the trigger there is no pull to keep, so the capture returns to idle and the message is
// the port's own error text. During a recording the same failure is reported as a lost signal.
TEST(GpsLink, UnpluggingClosesTheLinkAndDropsTheCapture) {
    LinkRig l;
    auto p = std::make_shared<FakePort>();
    l.ports["COM4"] = p;
    ASSERT_TRUE(l.connect("COM4"));
    {
        std::lock_guard<std::mutex> lock(globalLock());
        ASSERT_TRUE(l.rig.g.arm(test::baseParams(), "MOD"));
    }
    std::string bytes;
    for (int i = 0; i < 25; ++i) bytes += pvt(100 + i * 0.04, 10);
    p->send(bytes);
    // The samples must be in first, since an error makes the port withhold bytes still queued.
    ASSERT_TRUE(l.waitFor([&] { return l.rig.g.recent.size() == 25; }));
    p->unplug("Urządzenie nie jest podłączone.");
    ASSERT_TRUE(l.waitFor([&] { return l.rig.g.link == "offline"; }));
    std::lock_guard<std::mutex> lock(globalLock());
    EXPECT_EQ(l.rig.g.capture, CaptureState::idle);
    EXPECT_EQ(l.rig.g.message, "Urządzenie nie jest podłączone.");
    EXPECT_EQ(l.rig.g.status()["error"], "Urządzenie nie jest podłączone.");
    EXPECT_FALSE(l.rig.g.portHandle);
    EXPECT_TRUE(p->closed());
}

// A receiver pulled out mid-pull: every sample that arrived before the read
// failed is in the recovery file at once (no tick of the driver needed), the
// capture ends as a lost signal ends it, and a coast-down already under way
// is stored as recorded so far.
TEST(GpsLink, UnpluggedMidPullKeepsEverySample) {
    // The trigger at 15 m/s comes near 103.3 s and the end RPM near 108.3 s. A last sample at 106
    // s therefore falls into the recording, and one at 110 s, after the 0.6 s run-on, about a
    // second into the coast-down.
    struct Case {
        const char* name;
        bool coast;
        double lastT;  // stream time of the last sample sent
        const char* capture;
    };
    const Case cases[] = {
        {"recording", false, 106.0, "failed"},
        {"coasting", true, 110.0, "done"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkRig l;
        test::TempDir dir;
        AppState app;
        app.dataDir = dir.str();
        DbStore store;
        // The driver shares the rig's clock, which this test does not advance, so the read failure
        // ends the capture and not the limit on silence.
        CaptureDriver drv(l.rig.g, app, store, l.rig.clk.fn());
        auto p = std::make_shared<FakePort>();
        l.ports["COM4"] = p;
        ASSERT_TRUE(l.connect("COM4"));
        {
            std::lock_guard<std::mutex> lock(globalLock());
            Json params = test::baseParams();
            params["coast"] = c.coast;
            ASSERT_TRUE(l.rig.g.arm(params, "MOD"));
        }
        // 2 s at 10 m/s, then 4 m/s² up to 36 m/s (end RPM 4200 at 35 m/s),
        // then a gentle roll-out: one read after another, as a port gives them.
        std::size_t sent = 0;
        auto sendUntil = [&](int fromMs, int toMs) {
            for (int ms = fromMs; ms <= toMs; ms += 40) {
                double t = ms / 1000.0, u = t - 102;
                double v = u < 0 ? 10 : std::min(36.0, 10 + 4 * u);
                if (t > 108.6) v = 36 - 0.3 * (t - 108.6);
                p->send(pvt(t, v));
                ++sent;
            }
            double last = toMs / 1000.0;
            // A drained port is not enough, as the last frame may still be on its way through the
            // parser; the latest time shows that it arrived. A failed assertion here leaves only
            // the lambda, not the test.
            ASSERT_TRUE(l.waitFor([&] { return p->drained() && l.rig.g.latest && l.rig.g.latest->t >= last - 1e-9; }));
        };
        sendUntil(100000, 105000);
        {
            // One tick in the recording: the periodic copy is on disk.
            std::lock_guard<std::mutex> lock(globalLock());
            ASSERT_EQ(l.rig.g.capture, CaptureState::recording);
            drv.tickLocked(l.rig.clk.now());
            drv.finishRecoveryWrites();
            // As the file is known to exist here, its absence after the coasting case shows that
            // it was removed again.
            ASSERT_TRUE(exists(recoveryPath(app.dataDir)));
        }
        sendUntil(105040, static_cast<int>(std::lround(c.lastT * 1000)));
        p->unplug("Urządzenie nie jest podłączone.");
        ASSERT_TRUE(l.waitFor([&] { return l.rig.g.link == "offline"; }));
        std::lock_guard<std::mutex> lock(globalLock());
        EXPECT_EQ(std::string(captureStateName(l.rig.g.capture)), c.capture);
        if (std::string(c.capture) == "failed") {
            EXPECT_EQ(l.rig.g.message, "Utrata sygnału GPS");
            ASSERT_TRUE(exists(recoveryPath(app.dataDir)));
            auto kept = parseJson(test::readFile(fsPath(recoveryPath(app.dataDir))));
            ASSERT_TRUE(kept);
            const Json& raw = (*kept)["raw"];
            // The trigger is about the 83rd sample, within the 100 that the history holds, so none
            // is lost: 126 sent up to 105 s and 25 more up to 106 s make 151.
            ASSERT_EQ(raw.size(), l.rig.g.raw.size());
            // The pre-trigger history reaches back to the first sample sent.
            EXPECT_EQ(raw.size(), sent);
            EXPECT_DOUBLE_EQ(num(raw.back(), "t"), c.lastT);
            EXPECT_TRUE(drv.recoveryKept());
            // The window shows the rejection on every tick, and the status
            // keeps it after the link is gone.
            EXPECT_EQ(str(l.rig.g.status(), "error"), "Utrata sygnału GPS");
            drv.tickLocked(l.rig.clk.now());
            EXPECT_EQ(drv.statusLine, "Pomiar odrzucony: Utrata sygnału GPS");
        } else {
            EXPECT_EQ(l.rig.saved.size(), 1u);
            EXPECT_EQ(l.rig.saved[0].back().t, c.lastT);
            EXPECT_EQ(l.rig.g.runId, 1);
            EXPECT_FALSE(exists(recoveryPath(app.dataDir)));
            EXPECT_FALSE(drv.recoveryKept());
        }
        EXPECT_FALSE(l.rig.g.portHandle);
        EXPECT_TRUE(p->closed());
    }
}

TEST(GpsLink, Configure) {
    LinkRig l;
    auto p = std::make_shared<FakePort>();
    l.ports["COM4"] = p;
    {
        std::lock_guard<std::mutex> lock(globalLock());
        EXPECT_EQ(l.rig.g.configure(10).error().message, "Podłącz GPS");
    }
    ASSERT_TRUE(l.connect("COM4", 115200, 10));
    EXPECT_EQ(p->written(), configPackets(10));
    std::lock_guard<std::mutex> lock(globalLock());
    EXPECT_EQ(l.rig.g.configure(15).error().message, "Nieobsługiwane Hz");
    EXPECT_EQ(p->written().size(), 5u);
    ASSERT_TRUE(l.rig.g.arm(test::baseParams(), "MOD"));
    EXPECT_EQ(l.rig.g.configure(25).error().message, "Zakończ pomiar");
    // Both refusals come before anything is written, so only the five packets from connecting are
    // there.
    EXPECT_EQ(p->written().size(), 5u);
}

// The port opens and only the configuring write fails. connect then has to undo the opening, or
// the link would stay online after a reported failure.
TEST(GpsLink, ConfigureFailureClosesTheNewConnection) {
    LinkRig l;
    auto p = std::make_shared<FakePort>();
    p->failWrites("Przekroczono limit czasu zapisu.");
    l.ports["COM4"] = p;
    auto st = l.connect("COM4", 115200, 25);
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error().message, "Przekroczono limit czasu zapisu.");
    EXPECT_EQ(l.rig.g.link, "offline");
    EXPECT_TRUE(p->closed());
    // The reader ends on its own thread once it meets the closed port, so reaping is repeated
    // until none is left. waitFor holds the lock for each attempt.
    ASSERT_TRUE(l.waitFor([&] {
        l.rig.g.reapReaders();
        return l.rig.g.readerCount() == 0;
    }));
}

// Four calls must stay silent: without settings, with an absent port at 4800 baud, the same at
// 115200, and again with the flag set. The test never calls the locking helpers of LinkRig, so it
// can hold the lock from start to end.
TEST(GpsLink, AutoConnectNeedsSettingAndPresentPort) {
    LinkRig l;
    AppState app;
    std::vector<std::string> said;
    auto report = [&](const std::string& s) { said.push_back(s); };
    std::lock_guard<std::mutex> lock(globalLock());
    autoGPS(l.rig.g, app, false, report);
    app.workspace = Json{{"auto_gps", true}, {"gps_port", "COM250"}, {"gps_baud", 4800}};
    autoGPS(l.rig.g, app, false, report);
    app.workspace["gps_baud"] = 115200;
    // No COM250 on this machine: nothing happens and nothing is said.
    autoGPS(l.rig.g, app, false, report);
    autoGPS(l.rig.g, app, true, report);
    EXPECT_TRUE(said.empty());
    EXPECT_EQ(l.rig.g.link, "offline");
}

}  // namespace
}  // namespace vt
