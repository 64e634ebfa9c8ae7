#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/files.h"
#include "platform/out_file.h"

namespace vt {

OutFile::~OutFile() {
    if (handle_ != kNone) ::close(static_cast<int>(handle_));
}

OutFile::OutFile(OutFile&& o) noexcept
    : handle_(std::exchange(o.handle_, kNone)), path_(std::move(o.path_)), written_(o.written_), hinted_(o.hinted_) {}

OutFile& OutFile::operator=(OutFile&& o) noexcept {
    if (this != &o) {
        if (handle_ != kNone) ::close(static_cast<int>(handle_));
        handle_ = std::exchange(o.handle_, kNone);
        path_ = std::move(o.path_);
        written_ = o.written_;
        hinted_ = o.hinted_;
    }
    return *this;
}

Status OutFile::write(std::string_view bytes) {
    if (handle_ == kNone) return fail("write " + path_ + ": file is closed");
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(static_cast<int>(handle_), p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("write " + path_ + ": " + systemErrorText(errno));
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    written_ += bytes.size();
    return {};
}

void OutFile::startWriteback() {
#ifdef __linux__
    if (handle_ != kNone && written_ > hinted_) {
        ::sync_file_range(static_cast<int>(handle_), static_cast<off_t>(hinted_), static_cast<off_t>(written_ - hinted_),
                          SYNC_FILE_RANGE_WRITE);
        hinted_ = written_;
    }
#endif
}

Status OutFile::sync() {
    if (handle_ == kNone) return fail("sync " + path_ + ": file is closed");
    if (::fsync(static_cast<int>(handle_)) != 0) return fail("sync " + path_ + ": " + systemErrorText(errno));
    return {};
}

Status OutFile::close() {
    if (handle_ == kNone) return {};
    int fd = static_cast<int>(std::exchange(handle_, kNone));
    if (::close(fd) != 0) return fail("close " + path_ + ": " + systemErrorText(errno));
    return {};
}

Result<OutFile> createExclusive(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        int e = errno;
        return fail("open " + path + ": " + systemErrorText(e), e == EEXIST ? kExists : 0);
    }
    OutFile f;
    f.handle_ = fd;
    f.path_ = path;
    return f;
}

Result<OutFile> createTruncate(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return fail("open " + path + ": " + systemErrorText(errno));
    OutFile f;
    f.handle_ = fd;
    f.path_ = path;
    return f;
}

Result<OutFile> openAppend(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return fail("open " + path + ": " + systemErrorText(errno));
    OutFile f;
    f.handle_ = fd;
    f.path_ = path;
    return f;
}

}  // namespace vt
