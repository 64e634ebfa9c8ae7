// The helper against a real running program file (Windows keeps the image
// of a running program mapped; it may be renamed but not overwritten).
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/wide.h"
#include "support/testutil.h"
#include "update/local_update.h"
#include "update/update_fixture.h"

using namespace vt;

namespace {

std::string standinPath() { return utf8(fsPath(programPath()).parent_path() / "veltrack-standin.exe"); }

// Starts a real process from the target path, with a signed update staged beside it.
struct Running {
    test::TempDir dir;
    std::string target, staged, oldBytes, newBytes;
    Running() {
        target = utf8(dir.path() / "velTRACK.exe");
        staged = target + ".update";
        oldBytes = test::readFile(fsPath(standinPath()));
        EXPECT_FALSE(oldBytes.empty());
        test::writeFile(fsPath(target), oldBytes);
        newBytes = test::signedProgram("1.5.0");
        test::writeFile(fsPath(staged), newBytes);
        EXPECT_TRUE(spawnDetached(target, {"2500"}));
        Sleep(300);
        // Overwriting a running program must fail: proves it is really running.
        HANDLE h = CreateFileW(wide(target).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        // Checked by each test before it goes on, because with a program that is not running the
        // test would pass without proving anything.
        running = h == INVALID_HANDLE_VALUE;
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    // Although declared below the constructor, its initializer runs before the constructor's body,
    // so the value set there stays.
    bool running = false;
    HelperEnv env() {
        HelperEnv e = systemHelperEnv();
        e.keys = test::testKeys();
        e.pause = std::chrono::milliseconds(100);
        // The tests read the outcome from the returned Status, so both callbacks stay silent.
        e.done = [](const std::string&) {};
        e.fatal = [](const Error&) {};
        return e;
    }
};

}  // namespace

TEST(UpdateHelperWindows, ReplacesRunningProgram) {
    Running r;
    ASSERT_TRUE(r.running) << "the stand-in did not start";
    std::string backup;
    auto s = applyLocalUpdate(r.target, r.staged, digest(r.newBytes), r.env(), &backup);
    ASSERT_TRUE(s) << s.error().message;
    EXPECT_EQ(test::readFile(fsPath(r.target)), r.newBytes);
    EXPECT_EQ(test::readFile(fsPath(backup)), r.oldBytes);
    EXPECT_FALSE(exists(r.staged));
    Sleep(2500);  // let the stand-in end before the folder is removed
}

TEST(UpdateHelperWindows, RestoresRunningProgramWhenVerificationFails) {
    Running r;
    ASSERT_TRUE(r.running) << "the stand-in did not start";
    auto env = r.env();
    int calls = 0;
    env.rename = [&](const std::string& a, const std::string& b) -> Status {
        auto s = moveFile(a, b);
        // Call 2 has just put the new program in place; changing it now makes the verification
        // fail.
        if (++calls == 2) test::writeFile(fsPath(b), "MZ changed on disk");
        return s;
    };
    auto s = applyLocalUpdate(r.target, r.staged, digest(r.newBytes), env);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().message, "Weryfikacja: Niezgodna suma SHA-256; przywracanie: <nil>");
    // The old file returns to its path although a process started from it may still be running.
    EXPECT_EQ(test::readFile(fsPath(r.target)), r.oldBytes);
    Sleep(2500);
}
