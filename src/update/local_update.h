#pragma once
// Local update: a package on disk replaces the program file through a helper
// process started from a temporary copy of the program.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/error.h"
#include "update/release.h"

namespace vt {

struct UpdateManifest {
    double generation = 0;
    std::string product, version, file, sha256;
};

struct UpdatePackage {
    UpdateManifest manifest;
    std::string program;  // bytes of "velTRACK.exe"
};

inline constexpr std::uint64_t kMaxUpdateEntry = 64ull << 20;

Result<UpdatePackage> readUpdate(const std::string& path);
Status verifyFile(const std::string& path, const std::string& expected);

// The checks of a package's program file that need no user: signature,
// release rules against the running version. Used by staging and by the CLI.
Status checkUpdateProgram(const UpdatePackage& pkg, const ReleaseKeys& keys, const std::string& runningVersion);

// What staging needs from the window and the system; the window supplies
// the real dialogs, the tests their own.
struct StageEnv {
    // The chosen package path; none when the user cancelled.
    std::function<Result<std::optional<std::string>>()> chooseUpdate;
    // Yes/No question; true only for Yes.
    std::function<bool(const std::string& text, const std::string& caption)> confirm;
    std::function<Status(const std::string& exe, const std::vector<std::string>& args)> spawn;
    std::function<void()> closeWindow;
    std::string programPath;  // the running program file, absolute
    std::string tempRoot;     // the system temporary folder
    std::string runningVersion = kRunningVersion;
    ReleaseKeys keys = buildReleaseKeys();
};

Status stageLocalUpdate(const StageEnv& env);

// The command behind "Zainstaluj paczkę aktualizacji...": refuses while a
// capture runs, and keeps the modal flag set while staging.
Status handleLocalUpdate(bool& modalFlag, const std::function<bool()>& captureInProgress, const StageEnv& env);

struct HelperEnv {
    ReleaseKeys keys = buildReleaseKeys();
    std::string runningVersion = kRunningVersion;
    std::function<void(std::chrono::milliseconds)> sleep;
    std::function<Status(const std::string& from, const std::string& to)> rename;  // never replaces
    std::function<std::string()> timestamp;  // "20240307-180509.123", local time
    std::function<void(const std::string& text)> done;    // the success message box
    std::function<void(const Error& e)> fatal;             // the fatal-error box and log line
    int attempts = 60;
    std::chrono::milliseconds pause{500};
};

// True when this process was started as the update helper: it has done its
// work (or reported its failure) and must exit now.
bool updateHelper(const std::vector<std::string>& argv, const HelperEnv& env);

// The helper's work itself, for tests: target, staged, expected digest.
Status applyLocalUpdate(const std::string& target, const std::string& staged, const std::string& expected,
                        const HelperEnv& env, std::string* backupPath = nullptr);

// The standard environment of the real program (system dialogs excluded).
HelperEnv systemHelperEnv();
std::string updateTimestamp();

}  // namespace vt
