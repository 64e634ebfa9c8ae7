#pragma once
// The logs in a file named for import: the file itself, or, for a zip
// archive of logs (how loggers and their apps hand over a day's drives),
// each of its entries in turn.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/error.h"

namespace vt {

bool isZip(std::string_view bytes);

// Name and bytes of every file in the archive at `path`, in archive order;
// folders and empty entries are left out. Each entry is held to `limit`.
Result<std::vector<std::pair<std::string, std::string>>> zipLogs(const std::string& path, std::uint64_t limit);

}  // namespace vt
