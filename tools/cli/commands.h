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

// The failure form of the JSON-printing subcommands: {"error":"<message>"}
// on standard output, the message itself on standard error; returns 1.
int failJson(const std::string& message);

}  // namespace vt::cli
