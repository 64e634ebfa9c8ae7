#pragma once
// A fresh folder under the system temporary folder for commands run without
// --data; it and everything in it go away with the command.
#include <filesystem>
#include <random>
#include <string>

#include "model/error.h"
#include "platform/files.h"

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

// The data folder a capture command stores into: --data DIR, created when
// missing, or else the scratch folder.
inline Result<std::string> captureDataFolder(const std::string& dataDir, const ScratchFolder& scratch) {
    if (dataDir.empty()) {
        if (scratch.path.empty()) return fail("nie można utworzyć folderu tymczasowego");
        return utf8(scratch.path);
    }
    if (auto st = makeDirs(dataDir); !st) return std::unexpected(st.error());
    return dataDir;
}

}  // namespace vt::cli
