/*
 * Recognises a zip archive by its first four bytes and unpacks its non-empty files into memory,
 * one name and content pair for each log.
 */
#include "capture/log_files.h"

#include "update/zip.h"

namespace vt {

bool isZip(std::string_view bytes) { return bytes.starts_with(std::string_view("PK\x03\x04", 4)); }

Result<std::vector<std::pair<std::string, std::string>>> zipLogs(const std::string& path, std::uint64_t limit) {
    auto zip = ZipReader::open(path);
    if (!zip) return wrap("Archiwum " + path + ": ", zip.error());
    std::vector<std::pair<std::string, std::string>> logs;
    for (const ZipEntry& e : zip->entries()) {
        if (e.name.empty() || e.name.back() == '/' || e.size == 0) continue;
        auto bytes = zip->read(e, limit);
        // One unreadable entry, or one refused under the limit, fails the whole archive; the logs
        // read before it are dropped.
        if (!bytes) return wrap("Archiwum " + path + ", " + e.name + ": ", bytes.error());
        logs.emplace_back(e.name, std::move(*bytes));
    }
    if (logs.empty()) return fail("Archiwum " + path + " nie zawiera dzienników");
    return logs;
}

}  // namespace vt
