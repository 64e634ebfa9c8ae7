#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.h"
#include "platform/shell.h"

extern char** environ;

namespace vt {

Status openWithDefaultApp(const std::string& path, void*) {
    std::string prog = "xdg-open";
    // xdg-open has no "--"; a relative name starting with a dash would be
    // read as one of its options.
    std::string target = !path.empty() && path[0] == '-' ? "./" + path : path;
    char* argv[] = {prog.data(), target.data(), nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The opener must not scribble over our own standard streams.
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, prog.c_str(), &fa, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return fail("Nie można otworzyć folderu: " + systemErrorText(rc));
    int st = 0;
    while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) return fail("Nie można otworzyć folderu: xdg-open zakończył się kodem " + std::to_string(WEXITSTATUS(st)));
    return {};
}

}  // namespace vt
