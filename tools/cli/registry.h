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
};

std::vector<Entry>& commands();

struct Register {
    Register(const char* name, const char* help, Command fn) { commands().push_back({name, help, fn}); }
};

}  // namespace vt::cli
