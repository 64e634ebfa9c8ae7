/*
 * Reads variables with getenv, an unset one as "", and takes the temporary folder from the
 * standard library, or /tmp on error.
 */
#include <cstdlib>
#include <filesystem>

#include "platform/env.h"
#include "platform/files.h"

namespace vt {

std::string envVar(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string tempFolder() {
    std::error_code ec;
    auto p = std::filesystem::temp_directory_path(ec);
    return ec ? std::string("/tmp") : utf8(p);
}

}  // namespace vt
