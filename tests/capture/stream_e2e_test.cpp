// The whole road of a measurement over a real byte stream: the simulator's
// drive encoded as the receiver would send it, cut into arbitrary chunks,
// through the parser into an armed gps object whose finished run lands in a
// database in a temporary data folder.
#include <gtest/gtest.h>

#include "capture/capture_hooks.h"
#include "capture/capture_fixture.h"
#include "capture/replay.h"
#include "model/json_io.h"
#include "platform/files.h"
#include "store/database.h"
#include "support/testutil.h"
#include "vehsim/stream_encode.h"
#include "vehsim/vehicle_sim.h"

namespace vt {
namespace {

using namespace std::chrono_literals;

// Members are built in this order and destroyed in reverse: clk must exist before g takes its
// clock function, and g goes away before the store and the folder that its finished runs are
// written to.
struct StreamRig {
    test::TempDir dir;
    DbStore store;
    ManualClock clk;
    gps g;

    // The gps starts with empty hooks and gets the storing ones only after the database is loaded.
    // The folder holds no database file yet, so only the absence of an error is checked here;
    // reloaded() also requires *ok to be true.
    StreamRig() : g(CaptureHooks{}, clk.fn()) {
        auto loaded = loadDatabase(store, utf8(dir.path() / "database.json"));
        EXPECT_TRUE(loaded);
        g.hooks = captureHooks(store);
        g.link = "online";
    }

    // Feeds the bytes in pieces of at most chunk, then lets 3 s more go by. Without that extra
    // time a stream that simply stops could not end as a lost signal, because no later byte
    // arrives to reveal the gap.
    void play(const std::string& bytes, std::size_t chunk) {
        StreamReplay rp(g, clk);
        rp.feed(bytes, chunk);
        rp.runOn(3s);
    }

    // The database as a later start of the program would read it.
    Database reloaded() {
        DbStore again;
        auto ok = loadDatabase(again, store.path);
        EXPECT_TRUE(ok && *ok);
        return again.db;
    }
};

// Writes one version frame and then a navigation frame for each sample that keep accepts; an empty
// keep accepts them all. Dropped samples leave the times of the others unchanged, so the receiver
// side sees a real gap.
std::string ubxStream(const Samples& samples, const std::function<bool(const Sample&)>& keep = {}) {
    std::string out = sim::monVerFrame("ROM SPG 5.10 (7b202e)", "000A0000", {"PROTVER=34.10"});
    for (const Sample& s : samples)
        if (!keep || keep(s)) out += sim::navPvtFrame(s);
    return out;
}

// Car and noise are the same for every caller; only the rate, the coast-down and the engine speed
// where the pull ends differ.
sim::VehicleSim drive(double hz, bool coast, double pullToRpm = 4500) {
    sim::Drive d;
    d.rateHz = hz;
    d.coast = coast;
    d.pullToRpm = pullToRpm;
    sim::Gnss n;
    n.noiseSigma = 0.02;
    return sim::VehicleSim(sim::Car{}, d, n);
}

TEST(StreamCapture, PullWithCoastDownEndsDone) {
    // A NAV-PVT frame takes 100 bytes, so 4096 brings about 40 frames at once, 1 splits each frame
    // at every byte, and 37 moves the cut to another place in the frame each time.
    for (std::size_t chunk : {std::size_t{4096}, std::size_t{1}, std::size_t{37}}) {
        for (bool autoEnd : {false, true}) {
            StreamRig rig;
            auto vs = drive(25, true);
            Json params = vs.profile();
            params["auto_end"] = autoEnd;
            ASSERT_TRUE(rig.g.arm(params, "BASE"));
            rig.play(ubxStream(vs.samples()), chunk);
            SCOPED_TRACE(testing::Message() << "chunk " << chunk << " auto_end " << autoEnd);
            ASSERT_EQ(rig.g.capture, CaptureState::done) << rig.g.message;
            EXPECT_EQ(rig.g.info.rfind("ROM SPG 5.10 (7b202e) ", 0), 0u) << rig.g.info;
            // The last 13 characters are exactly the length of "PROTVER=34.10". Together with the
            // prefix test above this fixes both ends of the text and leaves the middle open.
            EXPECT_EQ(rig.g.info.substr(rig.g.info.size() - 13), "PROTVER=34.10");
            EXPECT_GT(num(rig.g.result, "peak_hp"), 50);
            EXPECT_FALSE(rig.g.curve.empty());

            Database db = rig.reloaded();
            ASSERT_EQ(db.runs.size(), 1u);
            const vt::Run& run = db.runs[0];
            EXPECT_EQ(run.id(), rig.g.runId);
            EXPECT_EQ(run.label(), "BASE");
            EXPECT_EQ(run.raw.size(), rig.g.raw.size());
            // The comparison is exact, so the number must come back from the file without losing
            // any digits.
            EXPECT_EQ(num(run.result(), "peak_hp"), num(rig.g.result, "peak_hp"));
            std::size_t coast = 0, transition = 0;
            for (const Sample& s : run.raw) {
                coast += s.phase == "coast";
                transition += s.phase == "transition";
            }
            // With the automatic end the coast-down starts a second after the
            // declutch, and the stream ends before its 15 s are up.
            EXPECT_GT(coast, 25u * 12);
            // At 25 Hz these bounds are times: 25 * 12 = 300 coast samples are 12 s, and 25
            // transition samples are 1 s.
            EXPECT_GT(transition, 25u);
            if (autoEnd) {
                EXPECT_EQ(str(run.profile(), "end_detection"), "sustained_deceleration");
                // The drive pulls to 4500 rpm by default, so the detected end may fall short of it
                // by less than 500 rpm.
                EXPECT_GT(num(run.profile(), "detected_end_rpm"), 4000);
            }
            // The simulated engine is known: the measured peak is near it.
            double truth = 0;
            // The true peak is the highest of 49 points, 50 rpm apart. The 5 % tolerance leaves
            // room for the noise on the samples: a true peak of 100 would accept 95 to 105.
            for (double r = 1800; r <= 4200; r += 50) truth = std::max(truth, vs.truePowerKM(r));
            EXPECT_NEAR(num(run.result(), "peak_hp"), truth, truth * 0.05);
        }
    }
}

TEST(StreamCapture, FaultsEndInTheirStates) {
    auto vs = drive(25, true);
    // The stream functions below capture vs and at by reference and run only in the loop at the
    // end, so both must live until then.
    const auto& at = vs.timeline().at;
    struct Case {
        const char* name;
        bool autoEnd;
        std::function<std::string()> stream;
        const char* capture;
        const char* message;
    };
    const Case cases[] = {
        {"signal lost in the pull", false,
         [&] {
             // Despite their names startRpm and endRpm are moments on the same scale as s.t, and
             // halfway between them lies inside the pull. At 25 Hz a hole of 2.5 s removes about
             // 62 frames.
             double hole = (at.startRpm + at.endRpm) / 2;
             return ubxStream(vs.samples(), [&](const Sample& s) { return s.t < hole || s.t > hole + 2.5; });
         },
         "failed", "Utrata sygnału GPS"},
        {"stream stops mid-pull", false,
         [&] {
             double stop = (at.startRpm + at.endRpm) / 2;
             return ubxStream(vs.samples(), [&](const Sample& s) { return s.t < stop; });
         },
         "failed", "Utrata sygnału GPS"},
        {"stream stops in the coast-down", false,
         [&] { return ubxStream(vs.samples(), [&](const Sample& s) { return s.t < at.declutch + 6; }); }, "done", ""},
        {"NMEA then UBX", false,
         [&] {
             std::string out;
             double sw = (at.startRpm + at.endRpm) / 2;
             for (const Sample& s : vs.samples()) {
                 if (s.t < sw) {
                     Sample n = s;
                     // RMC sentences carry UTC while the samples count GPS seconds within the
                     // week. Adding the week's start and taking off the leap seconds keeps the
                     // clock continuous across the switch, so the change of protocol is the only
                     // disturbance.
                     n.t += sim::kWeekStartUtc - sim::kLeapSeconds;
                     out += sim::rmcSentence(n);
                 } else {
                     out += sim::navPvtFrame(s);
                 }
             }
             return out;
         },
         "failed", "Zmiana protokołu GPS"},
        {"auto end, pull too short", true,
         [&] {
             // Ending at 2300 rpm instead of 4500 makes the pull too small for the automatic end,
             // whose message names the minimum of 2 s and 600 RPM.
             auto shortPull = drive(25, false, 2300);
             return ubxStream(shortPull.samples());
         },
         "failed", "Za krótki pomiar automatyczny (min. 2 s i 600 RPM)"},
        {"auto end, no end in sight", true,
         [&] {
             // Past the range the speed holds: no deceleration until 90 s.
             Samples s;
             for (const Sample& x : vs.samples()) {
                 if (x.t > at.endRpm) break;
                 s.push_back(x);
             }
             Sample last = s.back();
             // Repeats the last sample every 0.04 s, 25 * 95 = 2375 times, which makes 95 s and so
             // passes the 90 s limit by 5 s.
             for (int i = 1; i <= 25 * 95; ++i) {
                 Sample h = last;
                 h.t = last.t + i * 0.04;
                 s.push_back(h);
             }
             return ubxStream(s);
         },
         "failed", "Limit bezpieczeństwa rejestracji — brak wykrycia końca"},
    };
    for (const Case& c : cases) {
        StreamRig rig;
        Json params = vs.profile();
        params["auto_end"] = c.autoEnd;
        ASSERT_TRUE(rig.g.arm(params, "MOD"));
        rig.play(c.stream(), 4096);
        EXPECT_EQ(std::string(captureStateName(rig.g.capture)), c.capture) << c.name;
        EXPECT_EQ(rig.g.message, c.message) << c.name;
        // A run is stored whole or not at all.
        Database db = rig.store.db;
        EXPECT_EQ(db.runs.size(), std::string(c.capture) == "done" ? 1u : 0u) << c.name;
    }
}

TEST(StreamCapture, StorageFailureLeavesNoRun) {
    // The rig comes first because its constructor loads the database from the very path that the
    // folder then takes.
    StreamRig rig;
    // A folder in the place of the database file: the rename fails.
    std::filesystem::create_directory(fsPath(rig.store.path));
    auto vs = drive(25, false);
    ASSERT_TRUE(rig.g.arm(vs.profile(), "MOD"));
    rig.play(ubxStream(vs.samples()), 4096);
    EXPECT_EQ(rig.g.capture, CaptureState::failed);
    EXPECT_FALSE(rig.g.message.empty());
    EXPECT_TRUE(rig.store.db.runs.empty());
    // The failed save must not use up a run number either.
    EXPECT_EQ(rig.store.db.next, 1);
    EXPECT_TRUE(rig.g.result.is_null());
    // The pre-trigger history alone is 100 samples, so more than that means the recorded pull is
    // still in memory after the failure.
    EXPECT_GT(rig.g.raw.size(), 100u);
}

}  // namespace
}  // namespace vt
