#pragma once
// The per-user data folder every file of the program lives in.
#include <string>
#include <string_view>

#include "model/error.h"

namespace vt {

struct AppState;

inline constexpr const char* kDataFolderName = "velTRACK_Rava_EXE";

// The folder inside localAppData, or inside tempDir when localAppData is empty.
std::string dataFolderPath(std::string_view localAppData, std::string_view tempDir);
// Decides the folder from LOCALAPPDATA, creates it with its parents
// (owner-only) and remembers it in st.dataDir.
Status makeDataFolder(AppState& st);

}  // namespace vt
