#pragma once
// The program's start: command line, data folder, crash log, settings and
// database, then the window. One sequence for velTRACK.exe and for
// `veltrack-cli db check`, so a database that the check accepts is one the
// program starts on. The window-making steps are the caller's (the core
// has no windows); without a window the sequence ends after the database.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/error.h"
#include "model/run.h"

namespace vt {

struct AppState;

// The options of the command line, each recognised anywhere after the
// program name.
struct StartupFlags {
    bool safeUi = false;        // "--safe-ui"
    bool classicFrame = false;  // "--classic-frame"
};
StartupFlags startupFlags(const std::vector<std::string>& args);

// A database file this big takes longer to load than the window takes to
// appear: it is loaded beside the window (StartupServices).
inline constexpr std::uintmax_t kLoadBesideWindowBytes = 32u << 20;

// The window side of start-up, called in this order. A failing step ends
// the start through `fatal`.
class StartupWindow {
public:
    virtual ~StartupWindow() = default;
    // Module handle, fonts, theme, GDI+ and the theme brushes.
    virtual Status initGraphics() = 0;
    // Not called with the safe user interface.
    virtual void showSplash() = 0;
    virtual Status registerWindow() = 0;
    virtual Status createWindow() = 0;
    // Every control and page; marks the UI ready.
    virtual void createControls() = 0;
    // Frame theme and the reports folder check.
    virtual void layoutComplete() = 0;
    virtual void showWindow() = 0;
    // Timers and the automatic GNSS connection.
    virtual void startTimers() = 0;
    // Until the quit message; returns the exit code. GDI+ is shut down here.
    virtual int messageLoop() = 0;
};

// What the sequence loads through the modules above this one (the
// database, the weather consent, the update helper); the program's own set
// is `startupServices` of capture/program_start.h.
struct StartupServices {
    // The update helper mode; true ends the program (its work is done).
    std::function<bool(const std::vector<std::string>& args)> updateHelper;
    std::function<void(const std::string& dataDir)> loadWeatherConsent;
    // The load of database.json: false for a missing file (an empty
    // database), true with the bytes read for the one-time copy. The loader
    // keeps the bytes it points to alive until releaseBackup has run.
    std::function<Result<bool>(const std::string& path, std::string_view* bytes)> loadDatabase;
    std::function<Status(const std::string& path, std::string_view bytes)> releaseBackup;
    // Every check releaseBackup makes, writing nothing (the check mode).
    std::function<Status(const std::string& path, std::string_view bytes)> checkReleaseBackup;
    // The same load and one-time copy on a thread of their own, for a
    // window that is made and shown meanwhile; unset, the sequence loads in
    // place before the window. The window finishes the load through
    // finishDatabaseLoad (below). prepare, when set, is run on that thread
    // with the database once it has loaded, while nothing else sees it.
    std::function<void(const std::string& path, std::function<void(const Database&)> prepare)> beginDatabaseLoad;
    // What beginDatabaseLoad is given as prepare: the window's own reading
    // of every run (its lists' summaries), done off the window's thread.
    std::function<void(const Database&)> prepareLoaded;
    // From this size of file on (smaller ones load first, as always).
    std::uintmax_t loadBesideWindowFrom = kLoadBesideWindowBytes;
    // Nothing while the load runs. Once it is done: installs the database
    // (the caller holds the global lock) and gives what the in-place steps
    // would have: a failure of the load itself, or of the one-time copy
    // (backupFailed), which the start turns into its fatal message.
    struct LoadOutcome {
        Status status;
        bool backupFailed = false;
    };
    std::function<std::optional<LoadOutcome>()> finishDatabaseLoad;
};

struct StartupContext {
    AppState& app;
    StartupServices services;
    std::vector<std::string> args;  // program name first
    // Check mode (db check): this folder instead of the one under
    // LOCALAPPDATA, and nothing written into it (no log line, no one-time
    // copy), because the folder checked may be someone's only copy. Every
    // check of the start still runs, with the start's messages.
    std::string checkFolder;
    StartupFlags flags;  // filled by startProgram
    std::string programFile;
    // Set by startProgram when the database loads beside the window (a file
    // of loadBesideWindowFrom bytes or more): the window then finishes it.
    bool databaseLoading = false;
};


// The end of a load begun on its own thread, once finishDatabaseLoad has
// given its outcome: as the in-place steps end (the log lines, the notice),
// and 1 after `fatal` when it failed.
int finishedDatabaseLoad(StartupContext& ctx, const StartupServices::LoadOutcome& outcome);

// Runs the whole sequence. Returns the exit code: 0 after a normal close (or
// a check that passed), 1 after `fatal`.
int startProgram(StartupContext& ctx, StartupWindow* window);

inline constexpr const char* kBackupFailedText = "Nie można wykonać kopii bazy przed pierwszym uruchomieniem 1.0.0: ";
inline constexpr const char* kRegisterFailedText = "Nie udało się zarejestrować okna";
inline constexpr const char* kCreateFailedText = "Nie udało się utworzyć okna";

}  // namespace vt
