/*
 * Tests where the data folder is placed and how it is created: under LOCALAPPDATA when that is set
 * and not empty, else under the temporary folder. The tests change real process variables, so each
 * of those declares an EnvGuard first, which saves the old values and restores them on leaving.
 * The folders themselves live in a TempDir.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "app/app_state.h"
#include "app/data_folder.h"
#include "platform/env.h"
#include "platform/files.h"
#include "platform/wide.h"
#include "support/testutil.h"

namespace vt {
namespace {

namespace fs = std::filesystem;

// No value removes the variable. An empty string sets it to empty on POSIX, but removes it on
// Windows.
void setEnv(const char* name, const std::optional<std::string>& value) {
#ifdef _WIN32
    // Wide, so a UTF-8 value is not read in the ANSI code page.
    _wputenv_s(wide(name).c_str(), value ? wide(*value).c_str() : L"");  // empty removes it
#else
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
#endif
}

std::optional<std::string> getEnv(const char* name) {
    // The text is copied at once, because a later change of the environment may invalidate the
    // pointer from getenv.
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
}

// Puts the variables back whatever the test does.
class EnvGuard {
public:
    explicit EnvGuard(std::initializer_list<const char*> names) {
        for (const char* n : names) saved_.push_back({n, getEnv(n)});
    }
    // Runs also when a failed ASSERT returns early from the test. Variables that were absent
    // before are removed again, not set to empty.
    ~EnvGuard() {
        for (auto& [n, v] : saved_) setEnv(n, v);
    }

private:
    // The names are kept as bare pointers, so they must outlive the guard; string literals do.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(DataFolder, PathInsideLocalAppDataOrTheTemporaryFolder) {
    // Compared as paths, so the kind of separator does not matter.
    EXPECT_EQ(fsPath(dataFolderPath("base", "tmp")), fs::path("base") / "velTRACK_Rava_EXE");
    EXPECT_EQ(fsPath(dataFolderPath("", "tmp")), fs::path("tmp") / "velTRACK_Rava_EXE");
}

TEST(DataFolder, CreatedWithMissingParents) {
    test::TempDir dir;
    EnvGuard guard({"LOCALAPPDATA"});
    std::string base = utf8(dir.path() / "Użytkownik" / "AppData" / "Local");
    setEnv("LOCALAPPDATA", base);
    AppState st;
    ASSERT_TRUE(makeDataFolder(st));
    EXPECT_EQ(fsPath(st.dataDir), fsPath(base) / "velTRACK_Rava_EXE");
    EXPECT_TRUE(fs::is_directory(fsPath(st.dataDir)));
#ifndef _WIN32
    // The mask drops the set-id and sticky bits, leaving 0700 to compare. The parent created on
    // the way must be just as private as the folder itself.
    EXPECT_EQ(fs::status(fsPath(st.dataDir)).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(dir.path() / "Użytkownik").permissions() & fs::perms::all, fs::perms::owner_all);
#endif
    // A second start finds it there.
    AppState again;
    ASSERT_TRUE(makeDataFolder(again));
    EXPECT_EQ(again.dataDir, st.dataDir);
}

TEST(DataFolder, UnderTheTemporaryFolderWithoutLocalAppData) {
    test::TempDir dir;
    EnvGuard guard({"LOCALAPPDATA", "TMPDIR", "TMP", "TEMP"});
    // Empty rather than removed, to show that an empty value also leads to the fallback.
    setEnv("LOCALAPPDATA", std::string());
    // Which of these names decides the temporary folder depends on the platform, so all three
    // point to the same place.
    setEnv("TMPDIR", dir.str());
    setEnv("TMP", dir.str());
    setEnv("TEMP", dir.str());
    AppState st;
    ASSERT_TRUE(makeDataFolder(st));
    // equivalent compares the folders on disk, so a different spelling of the same path, such as
    // one through a symbolic link, still matches.
    EXPECT_TRUE(fs::equivalent(fsPath(st.dataDir), dir.path() / "velTRACK_Rava_EXE")) << st.dataDir;
}

TEST(DataFolder, FailsWhenAFileIsInTheWay) {
    test::TempDir dir;
    EnvGuard guard({"LOCALAPPDATA"});
    // A regular file takes the folder's name, so no directory can be created there.
    test::writeFile(dir.path() / "velTRACK_Rava_EXE", "not a folder");
    setEnv("LOCALAPPDATA", dir.str());
    AppState st;
    EXPECT_FALSE(makeDataFolder(st));
    EXPECT_TRUE(st.dataDir.empty());
}

}  // namespace
}  // namespace vt
