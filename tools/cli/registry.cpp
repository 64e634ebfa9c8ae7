/*
 * Builds the command list on first call, ready for Register objects constructed during static
 * initialization.
 */
#include "cli/registry.h"

namespace vt::cli {

std::vector<Entry>& commands() {
    static std::vector<Entry> list;
    return list;
}

}  // namespace vt::cli
