#pragma once
// Every subcommand registers itself here from its own file, so commands can
// be added without touching a central list.
#include <vector>

#include "cli/commands.h"

namespace vt::cli {

struct Entry {
    const char* name;  // "parse", "db check"
    const char* help;
    Command fn;
    // The command answers --help with more than its line of usage.
    bool ownHelp = false;
};

std::vector<Entry>& commands();

struct Register {
    Register(const char* name, const char* help, Command fn, bool ownHelp = false) {
        commands().push_back({name, help, fn, ownHelp});
    }
};

}  // namespace vt::cli
