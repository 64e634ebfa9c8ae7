#pragma once
// A periodic driver over a capture rig whose runs land in a real database in
// a temporary data folder, with the wall clock of the log fixed, and the
// ways the tests play a pull into it.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/crash_log.h"
#include "capture/capture_fixture.h"
#include "capture/driver.h"
#include "capture/global_lock.h"
#include "capture/recovery.h"
#include "model/json_io.h"
#include "platform/files.h"
#include "store/database.h"
#include "support/testutil.h"

namespace vt::test {

using namespace std::chrono_literals;

// A driver over a rig whose runs land in a real database in a temporary
// data folder, with the wall clock of the log fixed.
struct DriverRig {
    test::TempDir dir;
    CaptureRig rig;
    AppState app;
    DbStore store;
    CaptureDriver drv;
    std::vector<bool> awakeCalls;
    int refreshes = 0;

    explicit DriverRig(RecoveryWriter::WriteFn recoveryWrite = {})
        : drv(rig.g, app, store, rig.clk.fn(), std::move(recoveryWrite)) {
        app.dataDir = dir.str();
        app.clock = [] { return WallTime{} + std::chrono::seconds(1797811200); };
        store.path = app.file("database.json");
        store.loaded = true;
        rig.g.hooks.save = [this](const Json& p, const Samples& raw, const Json& res, const std::string& label,
                                  bool demo) { return save(store, p, raw, res, label, demo, app.now()); };
        drv.hooks.keepAwake = [this](bool b) { awakeCalls.push_back(b); };
        drv.hooks.refreshLists = [this] { ++refreshes; };
    }

    // Samples at 25 Hz from t0 to t1 with a tick every 250 ms of stream time.
    void drive(double t0, double t1, const std::function<double(double)>& v) {
        for (auto ms = std::llround(t0 * 1000); ms < std::llround(t1 * 1000); ms += 40) {
            rig.clk.advance(40ms);
            double t = static_cast<double>(ms) / 1000;
            rig.g.sample(test::ubx(t, v(t)));
            if (ms % 250 < 40) drv.tick();
        }
    }
    void idle(std::chrono::milliseconds d) {
        for (auto left = d; left > 0ms; left -= 250ms) {
            rig.clk.advance(250ms);
            drv.tick();
        }
    }
    void armNow() {
        ASSERT_TRUE(drv.startCountdown(checkProfile(baseParams()), "MOD", rig.clk.now()));
        idle(3000ms);
        ASSERT_EQ(rig.g.capture, CaptureState::armed);
    }
    // The periodic copies are written off the tick: this waits for the one
    // handed over last and takes its outcome in, as the next tick would.
    void settle() {
        std::lock_guard<std::mutex> lock(globalLock());
        drv.finishRecoveryWrites();
    }
    std::string log() const { return test::readFile(dir.path() / kCrashLogName); }
    bool recoveryExists() const { return exists(recoveryPath(app.dataDir)); }
};

inline double pull(double t) { return t < 2 ? 10 : 10 + 25 * (t - 2) / 8; }

// Samples straight into the capture with no tick in between, as the reader
// task delivers them between two ticks.
inline void feed(DriverRig& d, double t0, double t1, const std::function<double(double)>& v) {
    for (auto ms = std::llround(t0 * 1000); ms < std::llround(t1 * 1000); ms += 40) {
        d.rig.clk.advance(40ms);
        d.rig.g.sample(test::ubx(static_cast<double>(ms) / 1000, v(static_cast<double>(ms) / 1000)));
    }
}

inline Json recoveryRecord(const DriverRig& d) {
    auto parsed = parseJson(test::readFile(fsPath(recoveryPath(d.app.dataDir))));
    EXPECT_TRUE(parsed);
    return parsed.value_or(Json());
}

}  // namespace vt::test
