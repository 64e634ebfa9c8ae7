/*
 * Copies argv byte for byte into strings, without its closing null pointer.
 */
#include "platform/args.h"

namespace vt {

std::vector<std::string> commandLine(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

}  // namespace vt
