#pragma once
// The workshop's guide travels inside the program file as one HTML page and
// is written into the data folder when the user first asks for help, so that
// nothing has to ship beside the program and the default browser can open it.
#include <string>
#include <string_view>

#include "model/error.h"

namespace vt {

inline constexpr const char* kGuideFile = "instrukcja.html";

// Puts the page into dataDir under kGuideFile and returns its path. A file
// that already holds these bytes is left alone; any other (an older
// program's guide, a torn write) is replaced atomically, so the browser
// never opens half a page.
Result<std::string> writeGuide(const std::string& dataDir, std::string_view html);

}  // namespace vt
