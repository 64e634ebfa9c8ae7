// The capture live over the POSIX serial layer: gnss-sim serves one drive on
// a pseudo-terminal, the gps object connects and configures it, and the
// periodic driver runs the countdown and the capture in real time. These
// take as long as the drive itself (about half a minute for the full run).
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mutex>
#include <thread>

#include "app/app_state.h"
#include "capture/capture_hooks.h"
#include "capture/driver.h"
#include "capture/global_lock.h"
#include "capture/gps.h"
#include "capture/recovery.h"
#include "platform/files.h"
#include "store/database.h"
#include "support/testutil.h"
#include "vehsim/vehicle_sim.h"

extern char** environ;

namespace vt {
namespace {

using namespace std::chrono_literals;

// gnss-sim on a fresh pseudo-terminal; the port path is read from its first line.
class Simulator {
public:
    explicit Simulator(std::vector<std::string> extra) {
        // The folder of the test program, whether we are told the folder or
        // the program file itself.
        std::string here = programPath();
        if (isRegularFile(here)) here = utf8(fsPath(here).parent_path());
        exe_ = here + "/gnss-sim";
        if (!isRegularFile(exe_)) return;
        std::vector<std::string> args = {exe_, "--pty", "--hz", "25", "--once", "--quiet", "--duration", "70"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
        posix_spawn_file_actions_addclose(&fa, fds[0]);
        int rc = posix_spawn(&pid_, exe_.c_str(), &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        close(fds[1]);
        if (rc != 0) {
            pid_ = -1;
            close(fds[0]);
            return;
        }
        std::string line;
        char c;
        while (line.size() < 512 && read(fds[0], &c, 1) == 1 && c != '\n') line += c;
        close(fds[0]);
        const std::string tag = "port odbiornika: ";
        if (auto at = line.find(tag); at != std::string::npos) port_ = line.substr(at + tag.size());
    }
    ~Simulator() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& port() const { return port_; }
    bool found() const { return isRegularFile(exe_); }

private:
    std::string exe_, port_;
    pid_t pid_ = -1;
};

struct LiveRig {
    test::TempDir dir;
    AppState app;
    DbStore store;
    gps g;
    CaptureDriver drv;

    LiveRig() : g(CaptureHooks{}), drv(g, app, store) {
        app.dataDir = dir.str();
        EXPECT_TRUE(loadDatabase(store, app.file(kDatabaseFile)));
        g.hooks = captureHooks(store);
    }

    // Ticks like timer 1 until the capture is over or the link is gone.
    void runUntilOver(std::chrono::seconds limit) {
        auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(250ms);
            drv.tick();
            std::lock_guard<std::mutex> lock(globalLock());
            if (g.link != "online") return;
            if (!drv.countdownRunning() && (g.capture == CaptureState::done || g.capture == CaptureState::failed)) return;
        }
    }
};

Json simulatorProfile() { return sim::VehicleSim().profile(); }

#define NEED_SIMULATOR(sim)                                                            \
    if (!(sim).found()) GTEST_SKIP() << "gnss-sim is not built beside the tests";      \
    ASSERT_FALSE((sim).port().empty()) << "gnss-sim did not report its port"

TEST(LiveCapture, FullDriveOverPseudoTerminal) {
    Simulator sim({});
    NEED_SIMULATOR(sim);
    LiveRig rig;
    {
        std::lock_guard<std::mutex> lock(globalLock());
        ASSERT_TRUE(rig.g.connect(sim.port(), 115200, 25));
        ASSERT_TRUE(rig.drv.startCountdown(checkProfile(simulatorProfile()), "MOD", std::chrono::steady_clock::now()));
    }
    rig.runUntilOver(60s);
    std::lock_guard<std::mutex> lock(globalLock());
    ASSERT_EQ(rig.g.capture, CaptureState::done) << rig.g.message;
    EXPECT_FALSE(rig.g.acks.empty());
    EXPECT_FALSE(rig.g.info.empty());
    ASSERT_EQ(rig.store.db.runs.size(), 1u);
    EXPECT_GT(num(rig.store.db.runs[0].result(), "peak_hp"), 50);
    // The take-over happened at the tick that saw "done", and the recovery
    // copy this capture wrote is gone again.
    EXPECT_EQ(rig.drv.currentRunId, rig.g.runId);
    EXPECT_FALSE(exists(recoveryPath(rig.app.dataDir)));
    std::string log = test::readFile(rig.dir.path() / "crash-1.0.0.log");
    EXPECT_NE(log.find("phase=coasting"), std::string::npos) << log;
}

TEST(LiveCapture, UnplugClosesLinkWithReadError) {
    Simulator sim({"--unplug", "2"});
    NEED_SIMULATOR(sim);
    LiveRig rig;
    {
        std::lock_guard<std::mutex> lock(globalLock());
        ASSERT_TRUE(rig.g.connect(sim.port(), 115200, 0));
        ASSERT_TRUE(rig.drv.startCountdown(checkProfile(simulatorProfile()), "MOD", std::chrono::steady_clock::now()));
    }
    rig.runUntilOver(20s);
    std::lock_guard<std::mutex> lock(globalLock());
    EXPECT_EQ(rig.g.link, "offline");
    EXPECT_EQ(rig.g.capture, CaptureState::idle);
    EXPECT_FALSE(rig.g.message.empty());
    EXPECT_FALSE(rig.g.portHandle);
    EXPECT_TRUE(rig.store.db.runs.empty());
}

TEST(LiveCapture, StallInThePullFailsAndKeepsRecovery) {
    Simulator sim({"--stall", "9:3"});
    NEED_SIMULATOR(sim);
    LiveRig rig;
    {
        std::lock_guard<std::mutex> lock(globalLock());
        ASSERT_TRUE(rig.g.connect(sim.port(), 115200, 25));
        ASSERT_TRUE(rig.drv.startCountdown(checkProfile(simulatorProfile()), "MOD", std::chrono::steady_clock::now()));
    }
    rig.runUntilOver(30s);
    rig.drv.tick();
    std::lock_guard<std::mutex> lock(globalLock());
    EXPECT_EQ(rig.g.capture, CaptureState::failed);
    EXPECT_EQ(rig.g.message, "Utrata sygnału GPS");
    EXPECT_EQ(rig.drv.statusLine, "Pomiar odrzucony: Utrata sygnału GPS");
    EXPECT_TRUE(rig.store.db.runs.empty());
    EXPECT_TRUE(exists(recoveryPath(rig.app.dataDir)));
}

}  // namespace
}  // namespace vt
