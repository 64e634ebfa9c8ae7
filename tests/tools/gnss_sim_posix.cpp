// gnss-sim end to end on a pseudo-terminal: the program's own serial layer,
// receiver configuration and reader task against the simulator process.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <thread>

#include "gnss/link.h"
#include "model/json_io.h"
#include "platform/files.h"
#include "platform/serial.h"
#include "support/testutil.h"
#include "tools/cli_runner.h"
#include "vehsim/vehicle_sim.h"

// posix_spawn inherits nothing by itself; passing environ gives the simulator the same environment
// as the test.
extern char** environ;

namespace {

// Runs gnss-sim as a child with its standard output in a pipe, and stops it when the object goes
// out of scope. If the binary is absent, or the pipe or the spawn fails, pid_ is -1 and started()
// is false, which the tests turn into a skip.
class SimProcess {
public:
    explicit SimProcess(std::vector<std::string> args) {
        // The link resolves to the test binary itself, so the simulator is looked for beside it
        // whatever the working directory is.
        auto exe = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "gnss-sim";
        if (!std::filesystem::exists(exe)) return;
        int fds[2];
        if (::pipe(fds) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
        posix_spawn_file_actions_addclose(&fa, fds[0]);
        // The pointers gathered below point into these strings, so the program name has to go in
        // first: an insertion afterwards could move them.
        args.insert(args.begin(), exe.string());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // posix_spawn returns its error instead of setting errno and leaves the pid unspecified on
        // failure, hence the reset.
        if (posix_spawn(&pid_, exe.c_str(), &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
        ::close(fds[1]);
        // The parent has closed its write end, so portPath reads end of file if the simulator
        // exits early instead of polling to its limit.
        out_ = fds[0];
    }
    ~SimProcess() {
        // Without the check, kill would get -1 and signal every process the user may signal.
        // waitpid then reaps the child so that no zombie is left.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
    }
    bool started() const { return pid_ > 0; }
    // The first line the simulator prints: where the program should connect.
    std::string portPath() {
        std::string text;
        // A hundred polls of at most 100 ms give about ten seconds. The line may come in pieces,
        // so text collects them until a newline is seen.
        for (int i = 0; i < 100 && text.find('\n') == std::string::npos; ++i) {
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char buf[256];
            ssize_t n = ::read(out_, buf, sizeof buf);
            if (n <= 0) break;
            text.append(buf, static_cast<std::size_t>(n));
        }
        auto at = text.find("/dev/");
        if (at == std::string::npos) return "";
        // If the output ended without a newline, find gives npos and substr clips the huge count
        // to the end of the text.
        return text.substr(at, text.find('\n', at) - at);
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

// Meeting point of the reader thread, which fills the fields through sink(), and the test thread,
// which waits on them. While the reader runs, the fields may be read only with lock held.
struct Link {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<vt::Sample> samples;
    std::vector<vt::AckRecord> acks;
    std::string info;
    std::vector<std::string> failures;

    // The callbacks keep a pointer to this Link, so the reader thread must be joined before the
    // Link is destroyed.
    vt::ReaderSink sink() {
        vt::ReaderSink s;
        s.lock = &lock;
        s.current = [](std::uint64_t) { return true; };
        // Neither callback locks: they count on being called with the mutex handed over in s.lock
        // already held.
        s.deliver = [this](const std::vector<vt::Record>& recs) {
            for (const auto& r : recs) {
                if (const auto* x = std::get_if<vt::Sample>(&r)) samples.push_back(*x);
                if (const auto* a = std::get_if<vt::AckRecord>(&r)) acks.push_back(*a);
                if (const auto* i = std::get_if<vt::InfoRecord>(&r)) info = i->info;
            }
            changed.notify_all();
        };
        s.failed = [this](const vt::Error& e) {
            failures.push_back(e.message);
            changed.notify_all();
        };
        return s;
    }
    // The predicate runs with lock held, so it may read the fields but must not lock again. A
    // condition that already holds returns at once; on timeout the result is the predicate's last
    // value.
    template <class Pred>
    bool waitFor(Pred pred, int seconds = 15) {
        std::unique_lock l(lock);
        return changed.wait_for(l, std::chrono::seconds(seconds), pred);
    }
};

}  // namespace

TEST(GnssSim, AnswersTheConfigurationAndSpeedsUp) {
    struct Case {
        bool old;
        std::vector<bool> acks;  // VALSET rate, VALSET output, CFG-RATE, CFG-MSG
    };
    // The current receiver accepts all four commands; the older one refuses both VALSET messages
    // and accepts CFG-RATE and CFG-MSG, so both must end at the new rate.
    for (const auto& c : {Case{false, {true, true, true, true}}, Case{true, {false, false, true, true}}}) {
        SCOPED_TRACE(c.old ? "older receiver" : "current receiver");
        // The stream starts at 5 Hz, 200 ms apart, so the 40 ms checked at the end can only come
        // from the configuration.
        std::vector<std::string> args = {"--pty", "--hz", "5", "--duration", "30", "--quiet"};
        if (c.old) args.push_back("--old-receiver");
        SimProcess sim(args);
        if (!sim.started()) GTEST_SKIP() << "gnss-sim is not built beside the tests";
        std::string path = sim.portPath();
        ASSERT_FALSE(path.empty());
        auto port = vt::openPort(path, 115200);
        ASSERT_TRUE(port) << port.error().message;
        Link link;
        std::thread reader([&] { vt::readerLoop(*port, 1, link.sink()); });

        // Shows that the stream is already being read before any configuration is sent.
        EXPECT_TRUE(link.waitFor([&] { return link.samples.size() >= 3; }));
        ASSERT_TRUE(vt::configureReceiver(**port, 25));
        EXPECT_TRUE(link.waitFor([&] { return link.acks.size() >= 4 && !link.info.empty(); }));
        {
            std::lock_guard l(link.lock);
            ASSERT_EQ(link.acks.size(), 4u);
            // Each command is the message class and id in hex, in the order of the answers:
            // CFG-VALSET twice, then CFG-RATE and CFG-MSG.
            const char* commands[] = {"068a", "068a", "0608", "0601"};
            for (std::size_t i = 0; i < 4; ++i) {
                EXPECT_EQ(link.acks[i].ack, c.acks[i]) << i;
                EXPECT_EQ(link.acks[i].command, commands[i]);
            }
            EXPECT_NE(link.info.find(c.old ? "PROTVER=18.00" : "PROTVER=34.10"), std::string::npos) << link.info;
        }
        // Samples keep coming, now 40 ms apart (CFG-RATE took on both).
        std::size_t seen = 0;
        {
            std::lock_guard l(link.lock);
            seen = link.samples.size();
        }
        // Thirty more samples put the last two well past the rate change. Even at the old 5 Hz
        // they would come in 6 s, within the timeout, so it is the spacing below that proves the
        // new rate.
        EXPECT_TRUE(link.waitFor([&] { return link.samples.size() >= seen + 30; }));
        {
            std::lock_guard l(link.lock);
            const auto& s = link.samples;
            // These are the samples' own times, not arrival times, so thread scheduling cannot
            // disturb the tight tolerance.
            double dt = s[s.size() - 1].t - s[s.size() - 2].t;
            EXPECT_NEAR(dt, 0.04, 1e-6);
            for (const auto& x : s) EXPECT_EQ(x.source, "UBX");
        }
        (*port)->Close();
        reader.join();
    }
}

TEST(GnssSim, UnplugEndsTheReaderWithAnError) {
    SimProcess sim({"--pty", "--hz", "10", "--unplug", "1", "--quiet"});
    if (!sim.started()) GTEST_SKIP() << "gnss-sim is not built beside the tests";
    std::string path = sim.portPath();
    ASSERT_FALSE(path.empty());
    auto port = vt::openPort(path, 115200);
    ASSERT_TRUE(port) << port.error().message;
    Link link;
    std::thread reader([&] { vt::readerLoop(*port, 1, link.sink()); });
    // Nothing closes the port here: the loop has to notice the loss itself and report it through
    // failed, or the join below would hang.
    EXPECT_TRUE(link.waitFor([&] { return !link.failures.empty(); }));
    reader.join();
    EXPECT_GT(link.samples.size(), 0u);
    ASSERT_EQ(link.failures.size(), 1u);
}

TEST(GnssSim, NmeaAndTheSwitchToIt) {
    SimProcess sim({"--pty", "--hz", "10", "--switch-nmea", "0.5", "--duration", "20", "--quiet"});
    if (!sim.started()) GTEST_SKIP() << "gnss-sim is not built beside the tests";
    std::string path = sim.portPath();
    ASSERT_FALSE(path.empty());
    auto port = vt::openPort(path, 115200);
    ASSERT_TRUE(port);
    // The program's parser would drop NMEA after UBX on one connection; so a
    // reconnect after the switch sees the RMC samples.
    Link before;
    std::thread r1([&] { vt::readerLoop(*port, 1, before.sink()); });
    EXPECT_TRUE(before.waitFor([&] { return before.samples.size() >= 2; }));
    // Well past the switch at 0.5 s, so the second connection opens on a stream that is already
    // NMEA.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    (*port)->Close();
    r1.join();
    auto again = vt::openPort(path, 115200);
    ASSERT_TRUE(again) << again.error().message;
    Link after;
    std::thread r2([&] { vt::readerLoop(*again, 1, after.sink()); });
    // Looking at the last sample rather than the first tolerates UBX data still buffered from
    // before the reconnect.
    EXPECT_TRUE(after.waitFor([&] {
        return after.samples.size() >= 3 && after.samples.back().source == "NMEA";
    }));
    (*again)->Close();
    r2.join();
    EXPECT_EQ(before.samples.front().source, "UBX");
}

namespace {

// veltrack-cli record against a receiver that stalls briefly in the
// coast-down: the stall ends the coast-down, the run is stored, and the
// recovery copy the recording wrote goes with the same step, although the
// command ends before another tick of the driver would come.
TEST(CliRecord, BriefStallEndsDoneWithoutARecoveryFileLeft) {
    SimProcess sim({"--pty", "--hz", "25", "--once", "--quiet", "--duration", "70", "--stall", "30:3"});
    if (!sim.started()) GTEST_SKIP() << "gnss-sim is not built beside the tests";
    std::string path = sim.portPath();
    ASSERT_FALSE(path.empty());
    vt::test::TempDir dir;
    std::string profile = dir.str() + "/profile.json";
    // The profile comes from the simulator's own vehicle model, so the command is told about a car
    // of the same kind as the one driven.
    vt::test::writeFile(profile, *vt::toJson(vt::sim::VehicleSim().profile()));
    std::string data = dir.str() + "/data";
    auto r = vt::test::runCommand("record", {"--port", path, "--hz", "25", "--profile", profile, "--data", data});
    // The outcome is the last line.
    std::string out = r.out;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    // With the trailing newlines gone, this takes the text after the last one left. For a single
    // line rfind gives npos, and npos + 1 wraps to 0, so the whole output is parsed.
    auto outcome = vt::parseJson(out.substr(out.rfind('\n') + 1));
    ASSERT_TRUE(outcome) << r.out;
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ((*outcome)["capture"], "done");
    EXPECT_GT(vt::num(*outcome, "run_id"), 0);
    // The recording lasted many ticks, each of which may write the copy.
    EXPECT_NE(r.out.find("recording raw="), std::string::npos);
    EXPECT_FALSE(vt::exists(vt::utf8(vt::fsPath(data) / "ostatni-niepelny-pomiar.json")));
    // The database in the same directory shows that the check above looked in the right place.
    EXPECT_TRUE(vt::exists(vt::utf8(vt::fsPath(data) / "database.json")));
}

}  // namespace
