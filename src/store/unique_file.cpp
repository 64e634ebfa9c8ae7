#include <random>

#include "platform/files.h"
#include "store/database.h"

namespace vt {

namespace {

std::string randomDigits() {
    // Seeded once from the system; the name only has to be new, not secret.
    static thread_local std::mt19937 gen{std::random_device{}()};
    return std::to_string(gen());
}

}  // namespace

Result<std::string> uniqueFile(const std::string& folder, std::string_view pattern, const FileWriter& writer) {
    std::string pat(pattern);
    // The pattern names a file in folder, never a path out of it.
    if (pat.find_first_of("/\\") != std::string::npos) return fail("Nieprawidłowy wzorzec nazwy pliku: " + pat);
    auto star = pat.rfind('*');
    std::string prefix = star == std::string::npos ? pat : pat.substr(0, star);
    std::string suffix = star == std::string::npos ? std::string() : pat.substr(star + 1);
    // Enough tries that a folder full of earlier exports never stops us, few
    // enough that a folder we cannot write to fails quickly.
    for (int attempt = 0; attempt < 10000; ++attempt) {
        std::string path = utf8(fsPath(folder) / fsPath(prefix + randomDigits() + suffix));
        auto f = createExclusive(path);
        if (!f) {
            if (f.error().code == kExists) continue;
            return std::unexpected(f.error());
        }
        Status s = writer ? writer(*f) : Status{};
        if (s) s = f->sync();
        Status c = f->close();
        if (s && !c) s = c;
        if (!s) {
            (void)removeFile(path);
            return std::unexpected(s.error());
        }
        return path;
    }
    return fail("Nie udało się utworzyć pliku o unikalnej nazwie w " + folder);
}

}  // namespace vt
