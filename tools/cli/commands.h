#pragma once
#include <string>
#include <vector>

namespace vt::cli {

using Args = std::vector<std::string>;
// One subcommand: receives the arguments after its name, returns the exit status.
using Command = int (*)(const Args& args);

int run(int argc, char** argv);

// Writes s with a line feed to standard output / standard error.
void out(const std::string& s);
void err(const std::string& s);

}  // namespace vt::cli
