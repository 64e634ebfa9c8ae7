/*
 * Gives tests a temporary folder of their own, whole-file reads and writes in binary mode, and the
 * path of an optional shared data folder. The file helpers report no errors: a file that cannot be
 * opened reads as an empty string.
 */
#include "support/testutil.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace vt::test {

TempDir::TempDir() {
    std::random_device rd;
    std::mt19937_64 gen(rd());
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
        auto p = base / ("vt-test-" + std::to_string(gen() % 1000000000000ULL));
        std::error_code ec;
        // False when the name already exists, so a folder is never shared and another number is
        // tried.
        if (std::filesystem::create_directory(p, ec)) {
            path_ = p;
            return;
        }
    }
}

TempDir::~TempDir() {
    // The overload with an error code does not throw on a failed removal, which in a destructor
    // would end the program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::str() const {
    auto u = path_.u8string();
    // Copied by iterators because u8string returns a char8_t string from C++20 on.
    return std::string(u.begin(), u.end());
}

std::optional<std::filesystem::path> sharedTestdata() {
    std::string dir = VT_SOURCE_DIR;
    // A non-empty environment variable overrides the path compiled in.
    if (const char* e = std::getenv("VT_SOURCE_DIR"); e && *e) dir = e;
#ifdef _WIN32
    // Under Wine the Unix root is drive Z:.
    if (!dir.empty() && dir[0] == '/') dir = "Z:" + dir;
#endif
    std::filesystem::path src = dir;
    auto p = src.parent_path() / "shared" / "testdata";
    std::error_code ec;
    if (std::filesystem::is_directory(p, ec)) return p;
    return std::nullopt;
}

std::string readFile(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void writeFile(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace vt::test
