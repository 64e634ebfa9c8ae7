#include <algorithm>
#include <cstdio>

#include "platform/files.h"
#include "platform/in_file.h"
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

std::string releaseStampPath(const std::string& path) { return utf8(fsPath(path).parent_path() / kReleaseStampFile); }

// The copy is made once and never written again, yet its check reads and
// scans a file as big as the database once was, at every start. So once a
// check has found it whole, or the start has just written it, its stamp is
// kept beside it: size, modification time, and a hash of its first and last
// 64 KiB. A copy torn or put in its place since (a truncation, an append, a
// rename over it, another program's write) has another size or time, or
// other ends, and is checked in full as before.
Result<std::string> releaseCopyStamp(const std::string& path) {
    auto f = openRead(releaseCopyPath(path));
    if (!f) return std::unexpected(f.error());
    auto st = f->stamp();
    if (!st) return std::unexpected(st.error());
    constexpr std::uint64_t kEnd = 64 * 1024;
    std::uint64_t head = std::min(st->size, kEnd), tail = std::min(st->size - head, kEnd);
    std::string ends(static_cast<std::size_t>(head + tail), '\0');
    if (auto r = f->readAt(0, ends.data(), static_cast<std::size_t>(head)); !r) return std::unexpected(r.error());
    if (auto r = f->readAt(st->size - tail, ends.data() + head, static_cast<std::size_t>(tail)); !r)
        return std::unexpected(r.error());
    std::uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
    for (char c : ends) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    char text[96];
    std::snprintf(text, sizeof text, "kopia 1 %llu %lld %016llx\n", static_cast<unsigned long long>(st->size),
                  static_cast<long long>(st->mtime), static_cast<unsigned long long>(h));
    return std::string(text);
}

bool releaseCopyKnown(const std::string& path, const std::string& stamp) {
    auto kept = readFileLimited(releaseStampPath(path), 256);
    return kept && *kept == stamp;
}

void rememberReleaseCopy(const std::string& path, const std::string& stamp) {
    // A stamp that is not written only costs the next start a full check.
    (void)writeFileAtomic(releaseStampPath(path), stamp);
}

void rememberReleaseCopy(const std::string& path) {
    if (auto stamp = releaseCopyStamp(path)) rememberReleaseCopy(path, *stamp);
}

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
    if (*found != ReleaseCopy::Intact) {
        if (auto s = makeReleaseCopy(path, bytes); !s) return s;
        if (notice) *notice = releaseCopyNotice(*found, path, true);
    }
    rememberReleaseCopy(path);
    return {};
}

}  // namespace vt
