/*
 * Joins the individually quoted program and arguments into the single command line Windows
 * expects, then starts the process and drops both handles to it.
 */
#include <windows.h>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/wide.h"

namespace vt {

Status spawnDetached(const std::string& exe, const std::vector<std::string>& args) {
    std::string cmd = quoteWindowsArg(exe);
    for (const auto& a : args) {
        cmd += ' ';
        cmd += quoteWindowsArg(a);
    }
    // A named, writable string, because CreateProcessW may modify the command-line buffer.
    std::wstring wcmd = wide(cmd);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(wide(exe).c_str(), wcmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return fail("Nie można uruchomić " + exe + ": " + systemErrorText(static_cast<int>(GetLastError())));
    // Closing the handles leaves the child running.
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return {};
}

}  // namespace vt
