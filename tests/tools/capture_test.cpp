/*
 * Runs the replay, quality, db check and record commands and checks their exit codes, JSON records
 * and messages. ReplayFiles simulates a drive and writes its profile and receiver stream into a
 * temporary folder; replay turns them into a stored run, which quality and db check then read back
 * from the same data folder. The record tests use ports that are refused, missing or silent, the
 * silent ones being pseudo-terminals. Exit code 0 means done, 1 that the work failed, and 2 that
 * the command line could not be used.
 */
#include <gtest/gtest.h>

#include "tools/cli_runner.h"

#include <filesystem>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/registry.h"

#ifndef _WIN32
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#endif
#include "model/json_io.h"
#include "support/testutil.h"
#include "vehsim/stream_encode.h"
#include "vehsim/vehicle_sim.h"

namespace vt {
namespace {

struct CliResult {
    int code;
    std::string out, err;
};

// args[0] is the whole command name, even one of two words such as "db check", and the rest are
// its arguments. The list must not be empty.
CliResult cli(std::vector<std::string> args) {
    auto run = vt::test::runCommand(args[0], cli::Args(args.begin() + 1, args.end()));
    return {run.status, run.out, run.err};
}

// The folder is removed with the object, so the object has to outlive the commands that read from
// it. data is only a path: nothing is written there, so the first replay starts without a
// database.
struct ReplayFiles {
    test::TempDir dir;
    std::string profile, stream, data;

    explicit ReplayFiles(double cutAfterStartRpm = -1) {
        sim::Drive d;
        d.rateHz = 20;
        sim::VehicleSim vs(sim::Car{}, d);
        std::string bytes;
        // The cut is counted in seconds from the simulated startRpm moment, so 1.5 ends the stream
        // 1.5 s after it. A negative value keeps the whole drive, as no sample time comes near
        // 1e300.
        double cut = cutAfterStartRpm >= 0 ? vs.timeline().at.startRpm + cutAfterStartRpm : 1e300;
        for (const Sample& s : vs.samples())
            if (s.t < cut) bytes += sim::navPvtFrame(s);
        profile = dir.str() + "/profile.json";
        stream = dir.str() + "/drive.ubx";
        data = dir.str() + "/data";
        test::writeFile(profile, *toJson(vs.profile()));
        test::writeFile(stream, bytes);
    }
};

TEST(CliReplay, DoneRunIsStoredAndQualityReadsIt) {
    ReplayFiles f;
    auto r = cli({"replay", "--profile", f.profile, "--label", "BASE", "--data", f.data, "--chunk", "100", f.stream});
    ASSERT_EQ(r.code, 0) << r.out;
    auto j = parseJson(r.out);
    ASSERT_TRUE(j) << r.out;
    EXPECT_EQ((*j)["capture"], "done");
    EXPECT_EQ((*j)["error"], "");
    EXPECT_EQ((*j)["run_id"], 1);
    EXPECT_GT(num((*j)["result"], "peak_hp"), 50);
    EXPECT_GT(num((*j)["raw_count"]), 300);
    // capture, error, run_id, result and raw_count make up the whole record; an added key fails
    // here.
    EXPECT_EQ(j->size(), 5u);

    auto db = parseJson(test::readFile(f.data + "/database.json"));
    ASSERT_TRUE(db);
    ASSERT_EQ((*db)["runs"].size(), 1u);
    EXPECT_EQ((*db)["runs"][0]["label"], "BASE");
    EXPECT_EQ((*db)["runs"][0]["raw"].size(), (*j)["raw_count"]);

    // A second replay of the same drive into the same folder appends.
    ASSERT_EQ(cli({"replay", "--profile", f.profile, "--data", f.data, f.stream}).code, 0);

    auto q = cli({"quality", "--data", f.data, "--run", "1"});
    ASSERT_EQ(q.code, 0) << q.out;
    // rfind with position 0 can match only at the start, so this is a prefix check. The 20.00 Hz
    // comes from the rate set in ReplayFiles.
    EXPECT_EQ(q.out.rfind("BRISK VEVO / #1 Symulator velTRACK\nGPS: 20.00 Hz", 0), 0u) << q.out;
    EXPECT_NE(q.out.find("\nWPŁYW MASY (scenariusz ±50 kg, inne parametry bez zmian)\n1350 kg: "), std::string::npos);
    // Two runs are stored by now, and the repeatability section still asks for real measurements
    // to be saved.
    EXPECT_NE(q.out.find("\nPOWTARZALNOŚĆ\nZapisz rzeczywiste pomiary do tego samego pojazdu\n"), std::string::npos) << q.out;
    // Only runs 1 and 2 exist. A well-formed number without a run gives 1, while a negative number
    // gives 2 (see BadArguments).
    EXPECT_EQ(cli({"quality", "--data", f.data, "--run", "9"}).code, 1);
}

// The issue of the profile nested just to the limit: it is stored with the
// run, and the database it lands in still loads at the next start; one level
// more is refused when the profile is read, before anything is stored.
TEST(CliReplay, AProfileNestedToTheLimitIsStoredAndLoadsAgainOneMoreIsRefused) {
    for (int depth : {kMaxJsonDepth, kMaxJsonDepth + 1}) {
        SCOPED_TRACE(depth);
        ReplayFiles f;
        std::string text = test::readFile(f.profile);
        // Position 1 is just behind the profile's opening brace. That brace is a level of its own,
        // hence depth - 1: with the limit at 500 the loop adds 499 and then 500 levels. The
        // trailing comma needs another member to follow.
        text.insert(1, "\"deep\":" + test::nestedJson(depth - 1) + ",");
        test::writeFile(f.profile, text);
        auto r = cli({"replay", "--profile", f.profile, "--data", f.data, f.stream});
        if (depth > kMaxJsonDepth) {
            EXPECT_EQ(r.code, 1);
            auto j = parseJson(r.out);
            ASSERT_TRUE(j) << r.out;
            EXPECT_EQ(str(*j, "error"),
                      "Nieprawidłowy JSON w pliku " + f.profile + ": zbyt głębokie zagnieżdżenie (501 poziomów, najwyżej 500)");
            EXPECT_FALSE(std::filesystem::exists(f.data + "/database.json"));
            continue;
        }
        ASSERT_EQ(r.code, 0) << r.out;
        auto check = cli({"db check", f.data});
        EXPECT_EQ(check.code, 0) << check.err;
        EXPECT_EQ(check.out, "{\"next\":2,\"runs\":1,\"vehicles\":0}\n");
    }
}

TEST(CliReplay, FailuresExitOne) {
    ReplayFiles f(1.5);  // the stream stops 1.5 s into the pull
    auto r = cli({"replay", "--profile", f.profile, f.stream});
    EXPECT_EQ(r.code, 1);
    auto j = parseJson(r.out);
    ASSERT_TRUE(j) << r.out;
    EXPECT_EQ((*j)["capture"], "failed");
    EXPECT_EQ((*j)["error"], "Utrata sygnału GPS");
    // A capture that fails reports neither partial figures nor a run number.
    EXPECT_TRUE((*j)["result"].is_null());
    EXPECT_TRUE((*j)["run_id"].is_null());

    // A profile the form would refuse never arms.
    test::writeFile(f.profile, R"({"name":"","mass":1400})");
    // The stream is still the cut one, but the error is now about the empty name and the capture
    // stays idle, so the profile is judged before the signal loss can matter.
    r = cli({"replay", "--profile", f.profile, f.stream});
    EXPECT_EQ(r.code, 1);
    j = parseJson(r.out);
    ASSERT_TRUE(j) << r.out;
    EXPECT_EQ((*j)["capture"], "idle");
    EXPECT_EQ((*j)["error"], "Podaj nazwę auta");
}

TEST(CliReplay, BadArguments) {
    ReplayFiles f;
    // Lines that cannot be used: a missing option or stream, a chunk of zero or with trailing
    // letters, a label that is not accepted, an unknown option, a missing or negative run number.
    const std::vector<std::vector<std::string>> cases = {
        {"replay", f.stream},
        {"replay", "--profile", f.profile},
        {"replay", "--profile", f.profile, "--chunk", "0", f.stream},
        {"replay", "--profile", f.profile, "--chunk", "12x", f.stream},
        {"replay", "--profile", f.profile, "--label", "SERIA", f.stream},
        {"replay", "--profile", f.profile, "--bogus", f.stream},
        {"quality", "--data", f.data},
        {"quality", "--run", "-1", "--data", f.data},
    };
    for (const auto& c : cases) EXPECT_EQ(cli(c).code, 2) << c.size();
    // The line itself is well formed and only the profile file is absent, so this is 1 and not 2.
    EXPECT_EQ(cli({"replay", "--profile", f.dir.str() + "/none.json", f.stream}).code, 1);
}

TEST(CliRecord, RefusesBadPortsAndRates) {
#ifdef _WIN32
    const std::string missing = "COM250";
    // A name the rate check is reached with (the port itself is opened after it).
    const std::string named = missing;
#else
    const std::string missing = "/dev/veltrack-no-such-port";
    const std::string named = "/dev/null";
#endif
    const std::string badRate = "Port " + named + ": Nieprawidłowy baudrate";
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string error;  // empty: a text naming the port
    };
    // A refused port or rate ends with 1 and a JSON record, a malformed line with 2: 4799 is a
    // number and gives 1, "fast" is not and gives 2. Each row needs at least three arguments,
    // because args[2] labels a failure.
    const Case cases[] = {
        {{"record", "--port", "ttyUSB0"}, 1, "Port ttyUSB0: Nieprawidłowy port"},
        {{"record", "--port", named, "--baud", "4799"}, 1, badRate},
        {{"record", "--port", named, "--baud", "921601"}, 1, badRate},
        {{"record", "--port", missing}, 1, ""},
        {{"record", "--port", missing, "--silence", "0"}, 2, ""},
        {{"record", "--port", missing, "--bogus", "1"}, 2, ""},
        {{"record", "--baud", "115200"}, 2, ""},
        {{"record", "--port", missing, "--baud", "fast"}, 2, ""},
        {{"record", "--port", missing, "--label", "X"}, 2, ""},
    };
    for (const Case& c : cases) {
        auto r = cli(c.args);
        EXPECT_EQ(r.code, c.code) << c.args[2];
        if (c.code != 1) continue;
        auto j = parseJson(r.out);
        ASSERT_TRUE(j) << r.out;
        if (!c.error.empty())
            EXPECT_EQ((*j)["error"], c.error);
        else
            EXPECT_NE(str(*j, "error").find(missing), std::string::npos) << r.out;
        EXPECT_EQ(r.err, str(*j, "error") + "\n");
    }
}

#ifndef _WIN32
TEST(CliRecord, SilentReceiverEndsWithMessage) {
    // A pseudo-terminal nobody writes to: the port opens, nothing arrives.
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    // The other end of the pair can be opened only after grantpt and unlockpt.
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    // ptsname returns storage that a later call may overwrite, so the name is copied at once.
    std::string slave = ptsname(master);
    ReplayFiles f;
    // The limit is passed in; 4 s outlast the 3 s countdown, so the capture
    // is armed when the silence ends it.
    auto r = cli({"record", "--port", slave, "--profile", f.profile, "--data", f.data, "--silence", "4"});
    // The master has to stay open until the command is back: closing it earlier would hang up the
    // line, and the command would no longer meet plain silence.
    close(master);
    EXPECT_EQ(r.code, 1);
    // Progress lines come before the record, so parsing starts at the last opening brace. That
    // finds the whole record only as long as no object is nested in it.
    auto lastLine = r.out.substr(r.out.rfind('{'));
    auto j = parseJson(lastLine);
    ASSERT_TRUE(j) << r.out;
    EXPECT_EQ((*j)["capture"], "armed");
    EXPECT_EQ((*j)["error"], "Odbiornik nie wysyła danych");
    EXPECT_NE(r.out.find("countdown raw=0 | Brak próbek | " + slave), std::string::npos) << r.out;
}

TEST(CliRecord, PortGivenAsALinkOpensTheDeviceItNames) {
    // What `gnss-sim --link PATH` prints: a link outside /dev to a pty.
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    std::string slave = ptsname(master);
    test::TempDir dir;
    std::string link = dir.str() + "/gps";
    ASSERT_EQ(symlink(slave.c_str(), link.c_str()), 0);
    std::string dangling = dir.str() + "/gone";
    // This link leads to a device that does not exist. The message must name the link the user
    // typed.
    ASSERT_EQ(symlink("/dev/veltrack-no-such-port", dangling.c_str()), 0);
    auto r = cli({"record", "--port", link, "--data", dir.str() + "/data", "--silence", "0.5"});
    close(master);
    EXPECT_EQ(r.code, 1);
    auto j = parseJson(r.out.substr(r.out.rfind('{')));
    ASSERT_TRUE(j) << r.out;
    // Opened and then silent, not refused as a path outside /dev.
    EXPECT_EQ((*j)["error"], "Odbiornik nie wysyła danych") << r.out;

    r = cli({"record", "--port", dangling});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find(dangling), std::string::npos) << r.out;
}
#endif

}  // namespace
}  // namespace vt
