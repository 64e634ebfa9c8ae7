/*
 * Picks the data folder, creates it and records it in the state.
 */
#include "app/data_folder.h"

#include "app/app_state.h"
#include "platform/env.h"
#include "platform/files.h"

namespace vt {

std::string dataFolderPath(std::string_view localAppData, std::string_view tempDir) {
    std::string_view base = localAppData.empty() ? tempDir : localAppData;
    return utf8(fsPath(base) / kDataFolderName);
}

Status makeDataFolder(AppState& st) {
    std::string dir = dataFolderPath(envVar("LOCALAPPDATA"), tempFolder());
    if (auto s = makeDirs(dir); !s) return s;
    // Set only once the folder exists; a failure leaves dataDir as it was.
    st.dataDir = dir;
    return {};
}

}  // namespace vt
