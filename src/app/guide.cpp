#include "app/guide.h"

#include "platform/files.h"

namespace vt {

Result<std::string> writeGuide(const std::string& dataDir, std::string_view html) {
    if (html.empty()) return fail("Instrukcja nie jest dołączona do tego programu");
    std::string path = utf8(fsPath(dataDir) / kGuideFile);
    // The page is a few hundred kilobytes; reading it back is cheaper than a
    // write and keeps the file's time stable across openings.
    if (auto old = readFileLimited(path, html.size() + 1); old && *old == html) return path;
    if (Status st = writeFileAtomic(path, html); !st)
        return wrap("Nie udało się zapisać instrukcji: ", st.error());
    return path;
}

}  // namespace vt
