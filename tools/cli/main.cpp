// veltrack-cli: the command-line front end of the core.
#include "cli/commands.h"
#include "platform/args.h"

int main(int argc, char** argv) { return vt::cli::run(vt::commandLine(argc, argv)); }
