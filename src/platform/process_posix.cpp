/*
 * Builds a null-terminated argument array with the program path first, then spawns it in its own
 * session and reports only a failure to start.
 */
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

#include "platform/files.h"
#include "platform/process.h"

extern char** environ;

namespace vt {

Status spawnDetached(const std::string& exe, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    // The array borrows the strings' own buffers, so exe and args must stay unchanged until
    // posix_spawn returns.
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // A new session so the child outlives us and never reads our terminal.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, exe.c_str(), nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    // posix_spawn returns its error code directly, so rc is used rather than errno.
    if (rc != 0) return fail("Nie można uruchomić " + exe + ": " + systemErrorText(rc));
    return {};
}

}  // namespace vt
