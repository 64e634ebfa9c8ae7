/*
 * Writes, renames and creates files and folders through POSIX calls. An atomic write fills a
 * temporary file, flushes it if asked, closes it and only then renames it over the target, so
 * readers see the old or the new content. Errors come back as a Status with the system's text, and
 * errno is saved before any cleanup call that could change it.
 */
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files.h"

namespace vt {


namespace {

// Writes everything, riding out short writes and signals; 0 or the errno.
int writeAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // A short write only moves the start: if 4 of 10 bytes were taken, the next call gets the
        // other 6.
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return 0;
}

}  // namespace

Status writeFileAtomic(const std::string& path, std::string_view bytes, const WriteOptions& opt) {
    // The suffix keeps the temporary file in the target's folder, since rename cannot cross file
    // systems.
    std::string tmp = path + opt.tempSuffix;
    // The error number comes in as an argument because unlink may change errno before the message
    // is built.
    auto failed = [&](const std::string& what, int e) -> Status {
        if (opt.removeTempOnFailure) ::unlink(tmp.c_str());
        return fail(what + " " + tmp + ": " + systemErrorText(e));
    };
    // O_TRUNC empties a temporary file left by an earlier run. The mode applies only when the file
    // is created.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return fail("Nie można otworzyć " + tmp + ": " + systemErrorText(errno));
    if (int e = writeAll(fd, bytes)) {
        ::close(fd);
        return failed("Nie można zapisać", e);
    }
    // The data must reach the disk before the rename; otherwise a power cut could leave the new
    // name on incomplete content.
    if (opt.durable && ::fsync(fd) != 0) {
        int e = errno;
        ::close(fd);
        return failed("Nie można zapisać na dysk", e);
    }
    // close can report a late write error, so the target is not replaced until it succeeds.
    if (::close(fd) != 0) return failed("Nie można zamknąć", errno);
    // The status already names both paths, so it is returned as it is and the cleanup is done
    // here, not through failed.
    if (auto s = replaceFile(tmp, path, opt.durable); !s) {
        if (opt.removeTempOnFailure) ::unlink(tmp.c_str());
        return s;
    }
    return {};
}

Status replaceFile(const std::string& from, const std::string& to, bool durable) {
    if (::rename(from.c_str(), to.c_str()) != 0)
        return fail("Nie można zmienić nazwy " + from + " na " + to + ": " + systemErrorText(errno));
    if (durable) {
        // Make the rename itself durable: sync the folder that holds it.
        std::string dir = to;
        auto slash = dir.find_last_of('/');
        // "/a/b" gives "/a", "/b" gives "/" and a bare "b" gives ".".
        dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : dir.substr(0, slash));
        // The rename has already happened, so failing to open or sync the folder is not reported
        // as an error.
        int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
    }
    return {};
}

Status writeNewFile(const std::string& path, std::string_view bytes) {
    // O_EXCL makes the check and the creation one step. When this fails the file is not ours, so
    // nothing is unlinked.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return fail("Nie można otworzyć " + path + ": " + systemErrorText(errno));
    if (int e = writeAll(fd, bytes)) {
        ::close(fd);
        ::unlink(path.c_str());
        return fail("Nie można zapisać " + path + ": " + systemErrorText(e));
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        int e = errno;
        ::unlink(path.c_str());
        return fail("Nie można zamknąć " + path + ": " + systemErrorText(e));
    }
    return {};
}

Status moveFile(const std::string& from, const std::string& to) {
    // link + unlink refuses an existing target atomically, which rename does not.
    if (::link(from.c_str(), to.c_str()) != 0) {
        // These errors mean a hard link cannot be made here, for example on a file system without
        // them, so rename is tried. Others, an existing target included, end the move.
        if (errno != EXDEV && errno != EPERM && errno != ENOTSUP)
            return fail("Nie można zmienić nazwy " + from + " na " + to + ": " + systemErrorText(errno));
        struct stat st;
        // lstat looks at the link itself, so even a dangling symbolic link counts as an existing
        // target.
        if (::lstat(to.c_str(), &st) == 0) return fail("Nie można zmienić nazwy " + from + " na " + to + ": " + systemErrorText(EEXIST));
        if (::rename(from.c_str(), to.c_str()) != 0)
            return fail("Nie można zmienić nazwy " + from + " na " + to + ": " + systemErrorText(errno));
        return {};
    }
    // Both names now point to the same file. If the old one cannot be removed, the new one is,
    // which restores the starting state.
    if (::unlink(from.c_str()) != 0) {
        int e = errno;
        ::unlink(to.c_str());
        return fail("Nie można zmienić nazwy " + from + " na " + to + ": " + systemErrorText(e));
    }
    return {};
}

Status makeDirs(const std::string& path) {
    std::error_code ec;
    auto p = fsPath(path);
    if (std::filesystem::is_directory(p, ec)) return {};
    // Create parent by parent so each new folder gets owner-only access.
    std::filesystem::path cur;
    // For "/a/b" cur becomes "/", "/a" and "/a/b" in turn.
    for (const auto& part : p) {
        cur /= part;
        if (cur.empty() || std::filesystem::is_directory(cur, ec)) continue;
        // EEXIST is accepted because another process may have just made the folder; the check
        // after the loop refuses anything that is not one.
        if (::mkdir(cur.c_str(), 0700) != 0 && errno != EEXIST)
            return fail("Nie można utworzyć folderu " + utf8(cur) + ": " + systemErrorText(errno));
    }
    if (!std::filesystem::is_directory(p, ec)) return fail("Nie można utworzyć folderu " + path + ": to nie jest folder");
    return {};
}

std::string programPath() {
    char buf[PATH_MAX];
    // readlink adds no terminator, so the string is built from the returned length. The result is
    // the executable's own path, or "." when the link cannot be read.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    std::string s(buf, static_cast<std::size_t>(n));
    return s;
}

}  // namespace vt
