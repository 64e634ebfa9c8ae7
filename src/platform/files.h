#pragma once
// Files and paths. Paths are UTF-8 strings inside the program; on Windows
// they become UTF-16 only here, at the system boundary.
#include <filesystem>
#include <string>
#include <string_view>

#include "model/error.h"
#include "platform/system_error.h"

namespace vt {

std::filesystem::path fsPath(std::string_view utf8);
std::string utf8(const std::filesystem::path& p);

// Reads a whole file. A missing file fails with code kNotFound.
inline constexpr int kNotFound = 2;
Result<std::string> readFile(const std::string& path);
// Reads at most limit bytes; a longer file fails with code kTooLarge.
inline constexpr int kTooLarge = 27;
Result<std::string> readFileLimited(const std::string& path, std::size_t limit);

struct WriteOptions {
    // Flush the temporary file to disk before the rename, and on Windows
    // rename with write-through, so a power cut leaves the old or the new file.
    bool durable = false;
    // Remove the temporary file when any step fails.
    bool removeTempOnFailure = true;
    // Temporary name: target + suffix in the same folder.
    std::string tempSuffix = ".tmp";
};

// Writes bytes to path + ".tmp" (owner read/write only) and renames it over path.
Status writeFileAtomic(const std::string& path, std::string_view bytes, const WriteOptions& opt = {});

// Renames from over to, replacing it; write-through on Windows when durable.
Status replaceFile(const std::string& from, const std::string& to, bool durable);

// Creates path exclusively (fails if it exists), owner read/write only, and
// writes bytes; on any failure the new file is removed.
Status writeNewFile(const std::string& path, std::string_view bytes);

// Renames from to to; fails when to exists (never replaces).
Status moveFile(const std::string& from, const std::string& to);

// Creates folder and missing parents, owner-only where the platform has permissions.
Status makeDirs(const std::string& path);

bool isRegularFile(const std::string& path);
bool exists(const std::string& path);
Status removeFile(const std::string& path);  // a missing file is not an error

// The folder of the running program (UTF-8).
std::string programPath();

}  // namespace vt
