// veltrack-cli: the command-line front end of the core.
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/commands.h"

int main(int argc, char** argv) { return vt::cli::run(argc, argv); }
