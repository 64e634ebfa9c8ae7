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

// A JSON value nested depth levels deep: {"a":{"a":...1...}} with depth
// pairs of braces (lists alternate with objects when mixed).
inline std::string nestedJson(int depth, bool mixed = false) {
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
        bool list = mixed && i % 2 == 1;
        open += list ? "[" : "{\"a\":";
        close += list ? "]" : "}";
    }
    return open + "1" + std::string(close.rbegin(), close.rend());
}

}  // namespace vt::test
