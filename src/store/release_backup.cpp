#include "platform/files.h"
#include "platform/out_file.h"
#include "store/database.h"
#include "store/db_format.h"

namespace vt {

namespace {

// Parsed as a database whose counter starts at 0, so a text without "next"
// is caught as well as a bad one. Only checked: nothing is built, so the
// check costs no memory beside the database already loaded.
Status checkCopy(std::string_view bytes) {
    auto next = checkDatabase(bytes, 0);
    if (!next) return wrap("invalid database: ", next.error());
    if (*next <= 0) return fail("invalid database sequence");
    return {};
}

}  // namespace

Status releaseBackup(const std::string& path, std::string_view bytes) {
    if (auto s = checkCopy(bytes); !s) return s;
    std::string copy = utf8(fsPath(path).parent_path() / kReleaseBackupFile);
    auto existing = readFile(copy);
    if (existing) {
        if (!checkCopy(*existing)) return fail("istniejąca kopia jest uszkodzona: " + copy);
        return {};
    }
    if (existing.error().code != kNotFound) return std::unexpected(existing.error());
    // Exclusive: a copy that appeared meanwhile is never overwritten.
    auto f = createExclusive(copy);
    if (!f) return std::unexpected(f.error());
    Status s = f->write(bytes);
    if (s) s = f->sync();
    Status c = f->close();
    if (s && !c) s = c;
    if (!s) {
        (void)removeFile(copy);
        return s;
    }
    return {};
}

}  // namespace vt
