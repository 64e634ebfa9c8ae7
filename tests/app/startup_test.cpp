/*
 * Drives startProgram with a recording window and recording services, so each test can compare the
 * exact order of steps instead of real windows or databases. LOCALAPPDATA is pointed at a
 * temporary folder, where the program makes its data folder and log. Failures are injected through
 * fields of the fixture or the fake window, and are then looked for in three places: the exit
 * code, the error box and the log.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "app/app_state.h"
#include "app/crash_log.h"
#include "app/startup.h"
#include "platform/files.h"
#include "platform/wide.h"
#include "support/testutil.h"

namespace vt {
namespace {

// Changes the environment of the whole process, so a test that calls it relies on EnvKeeper to put
// the old value back. The wide call on Windows keeps paths outside the ANSI code page intact.
void setLocalAppData(const std::string& v) {
#ifdef _WIN32
    _wputenv_s(L"LOCALAPPDATA", wide(v).c_str());
#else
    setenv("LOCALAPPDATA", v.c_str(), 1);
#endif
}

// Takes the value when constructed and restores it when destroyed, so it has to exist before the
// first setLocalAppData of a test.
struct EnvKeeper {
    std::optional<std::string> old;
    EnvKeeper() {
        // Copied into a string at once, since the pointer from getenv may not survive a later
        // change of the environment.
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
        // The step is recorded before the failure is returned, so a failing step still counts in
        // steps.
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
        // Differs from the 0 and 1 of the other endings, so a result of 7 proves that the message
        // loop's own code was passed through.
        return 7;
    }

private:
    Status step(const char* s) {
        steps.push_back(s);
        return {};
    }
};

class StartupTest : public ::testing::Test {
public:
    // Declared first, so it is built before SetUp changes the variable and destroyed after the
    // temporary folder is removed.
    EnvKeeper env;
    test::TempDir dir;
    AppState app;
    std::vector<std::string> loads;
    std::vector<std::string> boxes;
    std::string dbText;
    bool dbPresent = false;
    std::optional<Error> dbError, backupError;
    bool helper = false;

    void SetUp() override {
        setLocalAppData(dir.str());
        app.errorBox = [this](const std::string& caption, const std::string& text) { boxes.push_back(caption + "|" + text); };
    }
    std::string data() const { return utf8(dir.path() / "velTRACK_Rava_EXE"); }

    StartupContext context(std::vector<std::string> args = {"velTRACK.exe"}) {
        StartupServices s;
        s.updateHelper = [this](const std::vector<std::string>&) {
            loads.push_back("helper");
            return helper;
        };
        s.loadWeatherConsent = [this](const std::string& d) { loads.push_back("weather " + d); };
        s.loadDatabase = [this](const std::string& path, std::string_view* bytes) -> Result<bool> {
            loads.push_back("db " + path);
            // With an error set, the bytes and the presence flag are left untouched, and only the
            // error reaches the caller.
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
    dbText = "{}";
    FakeWindow w;
    auto ctx = context();
    EXPECT_EQ(startProgram(ctx, &w), 7);
    EXPECT_EQ(w.steps, (std::vector<std::string>{"graphics", "splash", "register", "create", "controls", "layout", "show",
                                                 "timers", "loop"}));
    // The backup entry carries the text the load delivered, which shows that the copy is made from
    // the bytes already read.
    EXPECT_EQ(loads, (std::vector<std::string>{"helper", "weather " + data(),
                                               "db " + utf8(dir.path() / "velTRACK_Rava_EXE" / "database.json"),
                                               "backup {}"}));
    EXPECT_EQ(app.dataDir, data());
    std::string l = log();
    std::size_t at = 0;
    for (const char* stage : {"load database / settings", "initialize graphics", "splash", "register main window",
                              "create main window (native frame)", "create controls", "layout complete",
                              "show main window", "main window shown; start timers"}) {
        // Each search starts where the previous stage was found, so a stage logged too early is
        // missed and the test fails: order is checked, not just presence.
        std::size_t next = l.find(std::string(" ") + stage + "\r\n", at);
        ASSERT_NE(next, std::string::npos) << stage;
        at = next;
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(StartupTest, SafeUiAnywhereSkipsTheSplashAndClassicFrameIsSeen) {
    FakeWindow w;
    // An unknown argument stands between the two options, and --safe-ui comes last, to show that
    // position does not matter and that strangers are passed over.
    auto ctx = context({"velTRACK.exe", "--classic-frame", "x", "--safe-ui"});
    startProgram(ctx, &w);
    EXPECT_TRUE(ctx.flags.safeUi);
    EXPECT_TRUE(ctx.flags.classicFrame);
    EXPECT_EQ(std::count(w.steps.begin(), w.steps.end(), "splash"), 0);
    EXPECT_NE(log().find("safe-ui: splash skipped"), std::string::npos);
    // The program name itself is not an option.
    EXPECT_FALSE(startupFlags({"--safe-ui"}).safeUi);
}

TEST_F(StartupTest, EveryFatalCaseShowsOneBoxAndStops) {
    struct Case {
        const char* name;
        std::function<void(StartupTest&, FakeWindow&)> arrange;
        std::string text;
        // Steps recorded up to and including the failing one. The database is dealt with before
        // any window step, hence 0; graphics, splash and register make 3, and create makes 4.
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
        // The rows share one fixture, so whatever an earlier row arranged is cleared first. The
        // log is not cleared and grows from row to row, which is why the rows use different texts.
        boxes.clear();
        dbError.reset();
        backupError.reset();
        dbPresent = false;
        FakeWindow w;
        c.arrange(*this, w);
        auto ctx = context();
        EXPECT_EQ(startProgram(ctx, &w), 1) << c.name;
        ASSERT_EQ(boxes.size(), 1u) << c.name;
        EXPECT_EQ(boxes[0], std::string(kFatalCaption) + "|" + c.text) << c.name;
        EXPECT_EQ(w.steps.size(), c.windowSteps) << c.name;
        EXPECT_NE(log().find("ERROR: " + c.text), std::string::npos) << c.name;
    }
    // The box wraps the cause in a sentence for the user; the log holds this separate line as
    // well.
    EXPECT_NE(log().find("database backup failed: dysk pełny"), std::string::npos);
}

// A big file loads beside the window: every window step runs meanwhile, and
// the load's end (the window's call) logs and fails as the in-place steps do.
TEST_F(StartupTest, ABigDatabaseLoadsBesideTheWindowAndEndsAsTheInPlaceLoad) {
    std::filesystem::create_directories(dir.path() / "velTRACK_Rava_EXE");
    test::writeFile(dir.path() / "velTRACK_Rava_EXE" / "database.json", std::string(64, ' '));
    // Builds the outcome of a failed load; the flag tells a failed one-time copy from an
    // unreadable file, which get different texts.
    auto failed = [](const char* text, bool backup) {
        StartupServices::LoadOutcome o;
        o.status = std::unexpected(Error{text});
        o.backupFailed = backup;
        return o;
    };
    struct Case {
        const char* name;
        StartupServices::LoadOutcome outcome;
        int code;
        std::string box, logged;
    } cases[] = {
        {"loaded", StartupServices::LoadOutcome{}, 0, "", "database loaded"},
        {"unreadable", failed("nieprawidłowy JSON", false), 1, "nieprawidłowy JSON", "ERROR: nieprawidłowy JSON"},
        {"one-time copy", failed("dysk pełny", true), 1,
         "Nie można wykonać kopii bazy przed pierwszym uruchomieniem 1.0.0: dysk pełny", "database backup failed: dysk pełny"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        loads.clear();
        FakeWindow w;
        auto ctx = context();
        // Only notes the call and never reports an end, so the load stays open until the test
        // plays the end itself.
        ctx.services.beginDatabaseLoad = [this](const std::string& path, auto) { loads.push_back("begin " + path); };
        ctx.services.loadBesideWindowFrom = 64;
        // Still 7 in the failing rows, because the outcome arrives only after the message loop has
        // returned here.
        EXPECT_EQ(startProgram(ctx, &w), 7);
        EXPECT_TRUE(ctx.databaseLoading);
        EXPECT_EQ(w.steps, (std::vector<std::string>{"graphics", "splash", "register", "create", "controls", "layout",
                                                     "show", "timers", "loop"}));
        // The third entry is the begin call; neither the in-place load nor the backup service has
        // run.
        EXPECT_EQ(loads, (std::vector<std::string>{"helper", "weather " + data(),
                                                   "begin " + utf8(dir.path() / "velTRACK_Rava_EXE" / "database.json")}));
        // The load's end gives its own code: 0 when the database loaded, 1 after either failure.
        EXPECT_EQ(finishedDatabaseLoad(ctx, c.outcome), c.code);
        EXPECT_EQ(boxes, c.box.empty() ? std::vector<std::string>{}
                                       : std::vector<std::string>{std::string(kFatalCaption) + "|" + c.box});
        EXPECT_NE(log().find(c.logged), std::string::npos);
    }
    // A smaller file is loaded first, as always.
    loads.clear();
    FakeWindow w;
    auto ctx = context();
    ctx.services.beginDatabaseLoad = [this](const std::string& path, auto) { loads.push_back("begin " + path); };
    // One byte above the file's size, so 64 < 65 takes the in-place way although a background load
    // is on offer.
    ctx.services.loadBesideWindowFrom = 65;
    startProgram(ctx, &w);
    EXPECT_FALSE(ctx.databaseLoading);
    // Entries 0 and 1 are the helper and the weather consent, so the load comes third.
    EXPECT_EQ(loads.at(2), "db " + utf8(dir.path() / "velTRACK_Rava_EXE" / "database.json"));
}

TEST_F(StartupTest, AMissingDataFolderIsFatal) {
    // LOCALAPPDATA pointing below a regular file: the folder cannot be made.
    test::writeFile(dir.path() / "plik", "x");
    setLocalAppData(utf8(dir.path() / "plik"));
    FakeWindow w;
    auto ctx = context();
    EXPECT_EQ(startProgram(ctx, &w), 1);
    EXPECT_EQ(boxes.size(), 1u);
    // The folder is needed before the first window step, so not even the graphics were started.
    EXPECT_TRUE(w.steps.empty());
}

TEST_F(StartupTest, TheUpdateHelperEndsTheProgramBeforeTheDataFolder) {
    helper = true;
    FakeWindow w;
    auto ctx = context({"velTRACK.exe", "--apply-local-update", "a", "b", "c"});
    EXPECT_EQ(startProgram(ctx, &w), 0);
    // Nothing after the helper ran: no consent, no database, and below, no data folder on disk.
    EXPECT_EQ(loads, (std::vector<std::string>{"helper"}));
    EXPECT_TRUE(w.steps.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "velTRACK_Rava_EXE"));
}

// The null window and the given folder select this mode. The helper and the backup are absent from
// loads even though a database is present, and the app's own data folder stays unset.
TEST_F(StartupTest, CheckModeReadsTheFolderAndWritesNothing) {
    test::TempDir other;
    dbPresent = true;
    auto ctx = context({"veltrack-cli"});
    ctx.checkFolder = other.str();
    EXPECT_EQ(startProgram(ctx, nullptr), 0);
    EXPECT_EQ(loads, (std::vector<std::string>{"weather " + other.str(), "db " + utf8(other.path() / "database.json")}));
    EXPECT_TRUE(std::filesystem::is_empty(other.path()));
    EXPECT_TRUE(app.dataDir.empty());
}

}  // namespace
}  // namespace vt
