/*
 * Drives startProgram with a window and services that record what was asked of them, so the tests
 * can check the order of the start, where it stops and which exit code comes back. The fixture
 * points LOCALAPPDATA at a temporary folder, which makes the data folder and the crash log land
 * there, and context() wraps the fixture's fields in service callbacks. A test therefore sets
 * those fields first, then runs startProgram, then reads loads, boxes, the window's steps and the
 * log.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "app/app_state.h"
#include "app/crash_log.h"
#include "app/startup.h"
#include "platform/files.h"
#include "platform/wide.h"
#include "support/testutil.h"

namespace vt {
namespace {

// Takes UTF-8 on both platforms; Windows gets the wide form, so a path with non-ASCII letters is
// not bent by the code page. An empty value removes the variable on Windows but leaves it set and
// empty elsewhere.
void setLocalAppData(const std::string& v) {
#ifdef _WIN32
    _wputenv_s(L"LOCALAPPDATA", wide(v).c_str());
#else
    setenv("LOCALAPPDATA", v.c_str(), 1);
#endif
}

// The environment belongs to the whole process, so a test that left its temporary folder in it
// would leak into the next one. A variable that was unset before comes back as an empty value,
// which on Windows means unset again.
struct EnvKeeper {
    std::optional<std::string> old;
    EnvKeeper() {
        // getenv returns null for an unset variable, and its pointer may go stale once the
        // variable is changed, hence the copy into a string.
        if (const char* v = std::getenv("LOCALAPPDATA")) old = v;
    }
    ~EnvKeeper() { setLocalAppData(old.value_or("")); }
};

// Records the window's steps; any of them can be made to fail.
class FakeWindow : public StartupWindow {
public:
    std::vector<std::string> steps;
    bool failRegister = false, failCreate = false;
    Status initGraphics() override { return step("graphics"); }
    void showSplash() override { steps.push_back("splash"); }
    Status registerWindow() override {
        // The step is noted before the failure is returned, so a failing call still counts in
        // steps. The step counts in the fatal cases rely on this.
        steps.push_back("register");
        if (failRegister) return fail("RegisterClassW");
        return {};
    }
    Status createWindow() override {
        steps.push_back("create");
        if (failCreate) return fail("CreateWindowExW");
        return {};
    }
    void createControls() override { steps.push_back("controls"); }
    void layoutComplete() override { steps.push_back("layout"); }
    void showWindow() override { steps.push_back("show"); }
    void startTimers() override { steps.push_back("timers"); }
    int messageLoop() override {
        steps.push_back("loop");
        // Differs from the 0 of a normal early end and the 1 of a fatal one, so a 7 from
        // startProgram can have come from the loop alone.
        return 7;
    }

private:
    Status step(const char* s) {
        steps.push_back(s);
        return {};
    }
};

// Holds the state that the service callbacks write to and take their answers from. The member env
// comes first: it reads the old variable before SetUp replaces it and, being destroyed last, puts
// it back after the temporary folder is gone.
class StartupTest : public ::testing::Test {
public:
    EnvKeeper env;
    test::TempDir dir;
    AppState app;
    std::vector<std::string> loads;
    std::vector<std::string> boxes;
    std::string dbText;
    bool dbPresent = false;
    // While empty, the matching service succeeds; a value is returned as that service's error.
    std::optional<Error> dbError, backupError;
    bool helper = false;

    void SetUp() override {
        setLocalAppData(dir.str());
        app.errorBox = [this](const std::string& caption, const std::string& text) { boxes.push_back(caption + "|" + text); };
    }
    std::string data() const { return utf8(dir.path() / "velTRACK_Rava_EXE"); }

    // The callbacks capture this, so a context must not outlive the fixture. The first argument
    // stands for the program name, and options start from the second.
    StartupContext context(std::vector<std::string> args = {"velTRACK.exe"}) {
        StartupServices s;
        s.updateHelper = [this](const std::vector<std::string>&) {
            loads.push_back("helper");
            return helper;
        };
        s.loadWeatherConsent = [this](const std::string& d) { loads.push_back("weather " + d); };
        // Three outcomes are possible: an error, true for a database that is there, false for
        // none. The bytes handed out are a view into dbText, so that string must stay unchanged
        // until the backup step has read it.
        s.loadDatabase = [this](const std::string& path, std::string_view* bytes) -> Result<bool> {
            loads.push_back("db " + path);
            if (dbError) return std::unexpected(*dbError);
            *bytes = dbText;
            return dbPresent;
        };
        s.releaseBackup = [this](const std::string&, std::string_view bytes) -> Status {
            loads.push_back("backup " + std::string(bytes));
            if (backupError) return std::unexpected(*backupError);
            return {};
        };
        return StartupContext{app, s, std::move(args), {}, {}, {}};
    }
    std::string log() const { return test::readFile(dir.path() / "velTRACK_Rava_EXE" / kCrashLogName); }
};

TEST_F(StartupTest, TheWholeSequenceInOrderWithItsStages) {
    dbPresent = true;
    // Recognisable content: the later "backup {}" entry shows that the backup step received the
    // bytes that were loaded.
    dbText = "{}";
    FakeWindow w;
    auto ctx = context();
    EXPECT_EQ(startProgram(ctx, &w), 7);
    EXPECT_EQ(w.steps, (std::vector<std::string>{"graphics", "splash", "register", "create", "controls", "layout", "show",
                                                 "timers", "loop"}));
    EXPECT_EQ(loads, (std::vector<std::string>{"helper", "weather " + data(),
                                               "db " + utf8(dir.path() / "velTRACK_Rava_EXE" / "database.json"),
                                               "backup {}"}));
    EXPECT_EQ(app.dataDir, data());
    std::string l = log();
    std::size_t at = 0;
    // Each search begins at the previous hit, so a stage logged too early is not found and the
    // order is proved along with the presence. The leading space and the line end keep a short
    // name such as "splash" from matching inside a longer line.
    for (const char* stage : {"load database / settings", "initialize graphics", "splash", "register main window",
                              "create main window (native frame)", "create controls", "layout complete",
                              "show main window", "main window shown; start timers"}) {
        std::size_t next = l.find(std::string(" ") + stage + "\r\n", at);
        ASSERT_NE(next, std::string::npos) << stage;
        at = next;
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(StartupTest, SafeUiAnywhereSkipsTheSplashAndClassicFrameIsSeen) {
    FakeWindow w;
    // An unknown word stands between the two options, so neither depends on its position or on its
    // neighbours.
    auto ctx = context({"velTRACK.exe", "--classic-frame", "x", "--safe-ui"});
    startProgram(ctx, &w);
    EXPECT_TRUE(ctx.flags.safeUi);
    EXPECT_TRUE(ctx.flags.classicFrame);
    EXPECT_EQ(std::count(w.steps.begin(), w.steps.end(), "splash"), 0);
    EXPECT_NE(log().find("safe-ui: splash skipped"), std::string::npos);
    // The program name itself is not an option.
    EXPECT_FALSE(startupFlags({"--safe-ui"}).safeUi);
}

// The counts tell how far the start got. Both database cases stop with the window untouched (0); a
// failed registration comes after graphics and splash (3), and a failed creation one step later
// (4).
TEST_F(StartupTest, EveryFatalCaseShowsOneBoxAndStops) {
    struct Case {
        const char* name;
        std::function<void(StartupTest&, FakeWindow&)> arrange;
        std::string text;
        std::size_t windowSteps;
    } cases[] = {
        {"unreadable database", [](StartupTest& t, FakeWindow&) { t.dbError = Error{"nieprawidłowy JSON"}; },
         "nieprawidłowy JSON", 0},
        {"failed one-time copy",
         [](StartupTest& t, FakeWindow&) {
             t.dbPresent = true;
             t.backupError = Error{"dysk pełny"};
         },
         "Nie można wykonać kopii bazy przed pierwszym uruchomieniem 1.0.0: dysk pełny", 0},
        {"window class", [](StartupTest&, FakeWindow& w) { w.failRegister = true; }, "Nie udało się zarejestrować okna", 3},
        {"window", [](StartupTest&, FakeWindow& w) { w.failCreate = true; }, "Nie udało się utworzyć okna", 4},
    };
    for (const Case& c : cases) {
        // The cases share one fixture, so what the last one left is cleared first. The log is not
        // cleared and keeps growing; the searches below still work because the error texts differ.
        boxes.clear();
        dbError.reset();
        backupError.reset();
        dbPresent = false;
        FakeWindow w;
        c.arrange(*this, w);
        auto ctx = context();
        EXPECT_EQ(startProgram(ctx, &w), 1) << c.name;
        // Has to be an ASSERT, since the next line reads the first box.
        ASSERT_EQ(boxes.size(), 1u) << c.name;
        EXPECT_EQ(boxes[0], std::string(kFatalCaption) + "|" + c.text) << c.name;
        EXPECT_EQ(w.steps.size(), c.windowSteps) << c.name;
        EXPECT_NE(log().find("ERROR: " + c.text), std::string::npos) << c.name;
    }
    EXPECT_NE(log().find("database backup failed: dysk pełny"), std::string::npos);
}

TEST_F(StartupTest, AMissingDataFolderIsFatal) {
    // LOCALAPPDATA pointing below a regular file: the folder cannot be made.
    test::writeFile(dir.path() / "plik", "x");
    setLocalAppData(utf8(dir.path() / "plik"));
    FakeWindow w;
    auto ctx = context();
    EXPECT_EQ(startProgram(ctx, &w), 1);
    // The log is not looked at here: log() reads below dir, while the variable now points at the
    // file.
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(w.steps.empty());
}

TEST_F(StartupTest, TheUpdateHelperEndsTheProgramBeforeTheDataFolder) {
    helper = true;
    FakeWindow w;
    auto ctx = context({"velTRACK.exe", "--apply-local-update", "a", "b", "c"});
    EXPECT_EQ(startProgram(ctx, &w), 0);
    // With no weather or database entry, nothing was loaded after the helper reported that it had
    // handled the call.
    EXPECT_EQ(loads, (std::vector<std::string>{"helper"}));
    EXPECT_TRUE(w.steps.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "velTRACK_Rava_EXE"));
}

TEST_F(StartupTest, CheckModeReadsTheFolderAndWritesNothing) {
    test::TempDir other;
    dbPresent = true;
    auto ctx = context({"veltrack-cli"});
    ctx.checkFolder = other.str();
    EXPECT_EQ(startProgram(ctx, nullptr), 0);
    EXPECT_EQ(loads, (std::vector<std::string>{"weather " + other.str(), "db " + utf8(other.path() / "database.json")}));
    EXPECT_TRUE(std::filesystem::is_empty(other.path()));
    // Although a database is present, neither the helper nor the backup was called, and the app
    // keeps no data folder, so nothing could later be written to the checked one.
    EXPECT_TRUE(app.dataDir.empty());
}

}  // namespace
}  // namespace vt
