/*
 * Implements OutFile on POSIX descriptors. The three creating functions differ only in the flag
 * they give openWith, and wrap the descriptor it returns in an OutFile, which then owns it. Writes
 * go straight to the system with no buffer here, and write() and sync() fail once the file is
 * closed.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/files.h"
#include "platform/out_file.h"

namespace vt {

void OutFile::release(std::intptr_t handle) {
    if (handle != kNone) ::close(static_cast<int>(handle));
}

Status OutFile::write(std::string_view bytes) {
    if (handle_ == kNone) return fail("Nie można zapisać " + path_ + ": plik jest zamknięty");
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(static_cast<int>(handle_), p, left);
        if (n < 0) {
            // A signal arrived before anything was written, so the same bytes are tried again.
            if (errno == EINTR) continue;
            return fail("Nie można zapisać " + path_ + ": " + systemErrorText(errno));
        }
        // The system may take fewer bytes than asked: after 4096 of 10000, the next round offers
        // the remaining 5904.
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    written_ += bytes.size();
    return {};
}

void OutFile::startWriteback() {
#ifdef __linux__
    // With nothing new since the last hint the length would be zero, which sync_file_range reads
    // as "through the end of the file".
    if (handle_ != kNone && written_ > hinted_) {
        ::sync_file_range(static_cast<int>(handle_), static_cast<off_t>(hinted_), static_cast<off_t>(written_ - hinted_),
                          SYNC_FILE_RANGE_WRITE);
        hinted_ = written_;
    }
#endif
}

Status OutFile::sync() {
    if (handle_ == kNone) return fail("Nie można zapisać na dysk " + path_ + ": plik jest zamknięty");
    if (::fsync(static_cast<int>(handle_)) != 0) return fail("Nie można zapisać na dysk " + path_ + ": " + systemErrorText(errno));
    return {};
}

Status OutFile::close() {
    if (handle_ == kNone) return {};
    // The handle is given up before closing, so even after a failed close the destructor cannot
    // close a descriptor number that may since have been reused.
    int fd = static_cast<int>(std::exchange(handle_, kNone));
    if (::close(fd) != 0) return fail("Nie można zamknąć " + path_ + ": " + systemErrorText(errno));
    return {};
}

namespace {

// A descriptor of path opened for writing with `flags` added, or the error.
Result<int> openWith(const std::string& path, int flags) {
    int fd = ::open(path.c_str(), flags | O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        // Saved at once, because building the message could change errno before the EEXIST test.
        int e = errno;
        return fail("Nie można otworzyć " + path + ": " + systemErrorText(e), e == EEXIST ? kExists : 0);
    }
    return fd;
}

}  // namespace

Result<OutFile> createExclusive(const std::string& path) {
    auto fd = openWith(path, O_EXCL);
    if (!fd) return std::unexpected(fd.error());
    return OutFile(*fd, path);
}

Result<OutFile> createTruncate(const std::string& path) {
    auto fd = openWith(path, O_TRUNC);
    if (!fd) return std::unexpected(fd.error());
    return OutFile(*fd, path);
}

Result<OutFile> openAppend(const std::string& path) {
    auto fd = openWith(path, O_APPEND);
    if (!fd) return std::unexpected(fd.error());
    return OutFile(*fd, path);
}

}  // namespace vt
