#pragma once
// Starting a program without waiting for it. Arguments are passed as a
// vector, never through a shell.
#include <string>
#include <vector>

#include "model/error.h"

namespace vt {

Status spawnDetached(const std::string& exe, const std::vector<std::string>& args);

// Windows command-line quoting of one argument (the rules CommandLineToArgvW
// and the C runtime read back); exposed for tests.
std::string quoteWindowsArg(const std::string& arg);

}  // namespace vt
