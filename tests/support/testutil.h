#pragma once
// Small helpers shared by the test programs.
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "model/capture_state.h"

namespace vt {

// A failed comparison of capture states names them, not their bytes.
inline void PrintTo(CaptureState s, std::ostream* os) { *os << captureStateName(s); }

}  // namespace vt

namespace vt::test {

// A fresh folder under the system temporary folder, removed on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string str() const;  // UTF-8

private:
    std::filesystem::path path_;
};

// ../shared/testdata beside the checkout, when present (never in a user's clone).
std::optional<std::filesystem::path> sharedTestdata();

std::string readFile(const std::filesystem::path& p);
void writeFile(const std::filesystem::path& p, const std::string& bytes);

}  // namespace vt::test
