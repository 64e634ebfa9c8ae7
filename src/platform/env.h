#pragma once
// Environment variables as UTF-8 (on Windows read in UTF-16, so a user
// folder with Polish letters survives).
#include <string>

namespace vt {

// The value, or "" when unset.
std::string envVar(const char* name);
// The system's temporary folder.
std::string tempFolder();

}  // namespace vt
