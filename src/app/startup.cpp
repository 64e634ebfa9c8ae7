#include "app/startup.h"

#include <filesystem>
#include <system_error>

#include "app/app_state.h"
#include "app/crash_log.h"
#include "app/data_folder.h"
#include "app/settings.h"
#include "platform/files.h"

namespace vt {

StartupFlags startupFlags(const std::vector<std::string>& args) {
    StartupFlags f;
    // Starts at 1 because args[0] is the program name; unknown options are ignored.
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--safe-ui") f.safeUi = true;
        if (args[i] == "--classic-frame") f.classicFrame = true;
    }
    return f;
}

namespace {

int fatalExit(AppState& st, const Error& e) {
    fatal(st, e);
    return 1;
}

// A file this big takes longer to load than the window takes to appear;
// a smaller one is loaded first, as it always was, and the window shows it
// at once.
bool loadsBesideWindow(const std::string& path, std::uintmax_t from) {
    std::error_code ec;
    auto size = std::filesystem::file_size(fsPath(path), ec);
    return !ec && size >= from;
}

// Steps up to the database: everything that needs no window.
int startCore(StartupContext& ctx) {
    AppState& st = ctx.app;
    bool check = !ctx.checkFolder.empty();
    ctx.flags = startupFlags(ctx.args);

    if (!check) {
        ctx.programFile = programPath();
        if (ctx.programFile.empty()) return fatalExit(st, Error{"Nie można ustalić ścieżki programu"});
        if (ctx.services.updateHelper && ctx.services.updateHelper(ctx.args)) return -1;
    }

    std::string folder;
    if (check) {
        folder = ctx.checkFolder;
    } else {
        if (auto made = makeDataFolder(st); !made) return fatalExit(st, made.error());
        folder = st.dataDir;
        startCrashLog(st);
        startupStage(st, "load database / settings");
    }

    // The settings read below never fail; a check reads them from the
    // checked folder without remembering it as the data folder.
    AppState* reader = &st;
    AppState probe;
    if (check) {
        probe.dataDir = folder;
        reader = &probe;
    }
    if (ctx.services.loadWeatherConsent) ctx.services.loadWeatherConsent(folder);
    loadLiveSetting(*reader);
    loadExtraSettings(*reader);
    loadWorkspaceSettings(*reader);
    if (check) {
        st.liveEnabled = probe.liveEnabled;
        st.countdown5 = probe.countdown5;
        st.openReportsAfterExport = probe.openReportsAfterExport;
        st.workspace = std::move(probe.workspace);
    }

    std::string path = utf8(fsPath(folder) / "database.json");
    if (!check && ctx.services.beginDatabaseLoad && loadsBesideWindow(path, ctx.services.loadBesideWindowFrom)) {
        // The window is made and shown while the database loads: a file of
        // years of runs takes longer to read than the whole window.
        startupStage(st, "load database (beside the window)");
        ctx.services.beginDatabaseLoad(path, ctx.services.prepareLoaded);
        ctx.databaseLoading = true;
        return 0;
    }
    std::string_view bytes;
    auto loaded = ctx.services.loadDatabase ? ctx.services.loadDatabase(path, &bytes) : Result<bool>(false);
    if (!loaded) return fatalExit(st, loaded.error());
    auto backup = check ? ctx.services.checkReleaseBackup : ctx.services.releaseBackup;
    if (*loaded && backup) {
        if (auto b = backup(path, bytes); !b) {
            if (!check) startupStage(st, "database backup failed: " + b.error().message);
            return fatalExit(st, Error{kBackupFailedText + b.error().message});
        }
        // What the copy's check found and did, for the log and, once the
        // window is up, the status line.
        if (!check && !st.startupNotice.empty()) startupStage(st, st.startupNotice);
    }
    return 0;
}

}  // namespace

int finishedDatabaseLoad(StartupContext& ctx, const StartupServices::LoadOutcome& outcome) {
    AppState& st = ctx.app;
    if (!outcome.status) {
        if (!outcome.backupFailed) return fatalExit(st, outcome.status.error());
        startupStage(st, "database backup failed: " + outcome.status.error().message);
        return fatalExit(st, Error{kBackupFailedText + outcome.status.error().message});
    }
    startupStage(st, "database loaded");
    if (!st.startupNotice.empty()) startupStage(st, st.startupNotice);
    return 0;
}

int startProgram(StartupContext& ctx, StartupWindow* window) {
    int core = startCore(ctx);
    if (core == -1) return 0;  // the update helper did its work
    if (core != 0 || !window) return core;
    AppState& st = ctx.app;

    // Each stage is logged before its step runs, so after a crash the last stage line names the
    // step that was under way.
    startupStage(st, "initialize graphics");
    if (auto g = window->initGraphics(); !g) return fatalExit(st, g.error());

    startupStage(st, "splash");
    if (ctx.flags.safeUi)
        startupStage(st, "safe-ui: splash skipped");
    else
        window->showSplash();

    startupStage(st, "register main window");
    // The user sees a fixed text here and for createWindow; the error returned by the step is not
    // passed on.
    if (auto r = window->registerWindow(); !r) return fatalExit(st, Error{kRegisterFailedText});

    startupStage(st, "create main window (native frame)");
    if (auto c = window->createWindow(); !c) return fatalExit(st, Error{kCreateFailedText});

    startupStage(st, "create controls");
    window->createControls();

    startupStage(st, "layout complete");
    window->layoutComplete();

    startupStage(st, "show main window");
    window->showWindow();

    startupStage(st, "main window shown; start timers");
    window->startTimers();

    return window->messageLoop();
}

}  // namespace vt
