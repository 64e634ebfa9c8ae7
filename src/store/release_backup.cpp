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

std::string releaseCopyPath(const std::string& path) { return utf8(fsPath(path).parent_path() / kReleaseBackupFile); }

Result<ReleaseCopy> checkReleaseBackup(const std::string& path, std::string_view bytes) {
    if (auto s = checkCopy(bytes); !s) return std::unexpected(s.error());
    return checkReleaseCopy(path);
}

Result<ReleaseCopy> checkReleaseCopy(const std::string& path) {
    std::string copy = releaseCopyPath(path);
    auto existing = readFile(copy);
    if (!existing) {
        if (existing.error().code == kNotFound) return ReleaseCopy::Missing;
        return std::unexpected(existing.error());
    }
    auto next = checkDatabase(*existing, 0);
    if (next && *next > 0) return ReleaseCopy::Intact;
    // A text that is not even whole JSON is a copy whose writing never
    // finished (a kill or a power cut before the bytes reached the disk):
    // it holds nothing the intact database does not. A whole JSON text of
    // another shape was put there by someone, and is not ours to replace.
    if (!next && next.error().code == kNotJsonText) return ReleaseCopy::Torn;
    return fail("istniejąca kopia jest uszkodzona: " + copy);
}

std::string releaseCopyNotice(ReleaseCopy found, const std::string& path, bool made) {
    if (found != ReleaseCopy::Torn) return {};
    std::string copy = releaseCopyPath(path);
    if (made)
        return "Kopia bazy sprzed pierwszego uruchomienia 1.0.0 była niepełna (" + copy +
               "); wykonano ją ponownie z bazy";
    return "Kopia bazy sprzed pierwszego uruchomienia 1.0.0 jest niepełna (" + copy +
           "); start programu wykona ją ponownie z bazy";
}

Status makeReleaseCopy(const std::string& path, std::string_view bytes) {
    // Through a temporary file flushed to disk and renamed, like the
    // database: under its final name the copy is always whole.
    WriteOptions opt;
    opt.durable = true;
    return writeFileAtomic(releaseCopyPath(path), bytes, opt);
}

Status releaseBackup(const std::string& path, std::string_view bytes, std::string* notice) {
    auto found = checkReleaseBackup(path, bytes);
    if (!found) return std::unexpected(found.error());
    if (*found == ReleaseCopy::Intact) return {};
    if (auto s = makeReleaseCopy(path, bytes); !s) return s;
    if (notice) *notice = releaseCopyNotice(*found, path, true);
    return {};
}

}  // namespace vt
