/*
 * Splits the wide command line and converts each argument with narrow; if the split fails, argv is
 * used as it is.
 */
#include <windows.h>
#include <shellapi.h>

#include "platform/args.h"
#include "platform/wide.h"

namespace vt {

std::vector<std::string> commandLine(int argc, char** argv) {
    int n = 0;
    wchar_t** w = CommandLineToArgvW(GetCommandLineW(), &n);
    if (!w) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) out.push_back(narrow(w[i]));
    // The array and its strings are one block, so one LocalFree releases both.
    LocalFree(w);
    return out;
}

}  // namespace vt
