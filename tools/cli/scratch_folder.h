#pragma once
// A fresh folder under the system temporary folder for commands run without
// --data; it and everything in it go away with the command.
#include <filesystem>
#include <random>
#include <string>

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

}  // namespace vt::cli
