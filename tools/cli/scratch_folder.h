#pragma once
// A fresh folder under the system temporary folder for commands run without
// --data; it and everything in it go away with the command. With it, what
// the capture commands share: opening their data folder.
#include <filesystem>
#include <random>
#include <string>

#include "cli/inputs.h"
#include "model/error.h"
#include "model/json_io.h"
#include "platform/files.h"
#include "store/database.h"

namespace vt::cli {

struct ScratchFolder {
    std::filesystem::path path;  // empty when no folder could be made
    explicit ScratchFolder(const std::string& prefix) {
        std::random_device rd;
        std::error_code ec;
        auto base = std::filesystem::temp_directory_path(ec);
        for (int i = 0; i < 100 && path.empty(); ++i) {
            auto p = base / (prefix + std::to_string(rd()));
            if (std::filesystem::create_directory(p, ec)) path = p;
        }
    }
    ~ScratchFolder() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
};

// The data folder a capture command stores into, with its database loaded
// into `store`: --data DIR, created when missing, or else the scratch
// folder. The folder's path.
inline Result<std::string> openCaptureStore(const std::string& dataDir, const ScratchFolder& scratch, DbStore& store) {
    std::string folder = dataDir;
    if (folder.empty()) {
        if (scratch.path.empty()) return fail("nie można utworzyć folderu tymczasowego");
        folder = utf8(scratch.path);
    } else if (auto st = makeDirs(folder); !st) {
        return std::unexpected(st.error());
    }
    if (auto loaded = loadDatabase(store, utf8(fsPath(folder) / kDatabaseFile)); !loaded)
        return std::unexpected(loaded.error());
    return folder;
}

}  // namespace vt::cli
