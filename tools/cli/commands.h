#pragma once
#include <string>
#include <vector>

namespace vt::cli {

using Args = std::vector<std::string>;
// One subcommand: receives the arguments after its name, returns the exit status.
using Command = int (*)(const Args& args);

// Runs the command line (program name first). The program passes its real
// command line (vt::commandLine, UTF-8 on Windows too); tests pass their own.
int run(const std::vector<std::string>& argl);

// Writes s with a line feed to standard output / standard error.
void out(const std::string& s);
void err(const std::string& s);

// The failure form of the JSON-printing subcommands: {"error":"<message>"}
// on standard output, the message itself on standard error; returns 1.
int failJson(const std::string& message);

}  // namespace vt::cli
