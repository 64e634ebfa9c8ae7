#pragma once
// The program's command line as UTF-8. On Windows argv is in the ANSI code
// page, which cannot hold Polish letters in general; the wide command line
// is the real one.
#include <string>
#include <vector>

namespace vt {

std::vector<std::string> commandLine(int argc, char** argv);

}  // namespace vt
