/*
 * Reads pieces of an open file at given offsets and appends such pieces to an OutFile, using POSIX
 * descriptors. openRead makes the InFile that owns the descriptor; the other calls borrow it until
 * release closes it. copyRange uses readAt for whatever the kernel has not copied itself.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/in_file.h"
#include "platform/out_file.h"
#include "platform/system_error.h"

namespace vt {

void InFile::release(std::intptr_t handle) {
    if (handle != kNone) ::close(static_cast<int>(handle));
}

Result<InFile> openRead(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail("Nie można otworzyć " + path + ": " + systemErrorText(errno));
    InFile f;
    f.handle_ = fd;
    f.path_ = path;
    return f;
}

Result<FileStamp> InFile::stamp() const {
    struct stat st{};
    if (handle_ == kNone || ::fstat(static_cast<int>(handle_), &st) != 0)
        return fail("Nie można odczytać " + path_ + ": " + systemErrorText(errno));
    FileStamp s;
    s.size = static_cast<std::uint64_t>(st.st_size);
    // One count of nanoseconds: 2 s and 5 ns give 2000000005. The seconds are widened before the
    // multiplication so that it is done in 64 bits.
    s.mtime = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return s;
}

Status InFile::readAt(std::uint64_t off, char* out, std::size_t len) const {
    while (len > 0) {
        // pread takes its own offset and leaves the descriptor's position alone, so calls do not
        // depend on their order.
        ssize_t n = ::pread(static_cast<int>(handle_), out, len, static_cast<off_t>(off));
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("Nie można odczytać " + path_ + ": " + systemErrorText(errno));
        }
        // End of file with bytes still wanted: 100 bytes from offset 950 of a 1000-byte file read
        // 50, then 0, and fail with those 50 already in out.
        if (n == 0) return fail("Nie można odczytać " + path_ + ": plik jest krótszy niż był");
        out += n;
        off += static_cast<std::uint64_t>(n);
        len -= static_cast<std::size_t>(n);
    }
    return {};
}

Status copyRange(OutFile& to, const InFile& from, std::uint64_t off, std::uint64_t len) {
    if (to.handle_ == OutFile::kNone) return fail("Nie można zapisać " + to.path_ + ": plik jest zamknięty");
    int out = static_cast<int>(to.handle_), in = static_cast<int>(from.handle_);
    std::uint64_t left = len;
#ifdef __linux__
    // Inside the kernel: the bytes never come up to this process, and a
    // file system that can share extents does not even copy them.
    loff_t src = static_cast<loff_t>(off);
    while (left > 0) {
        ssize_t n = ::copy_file_range(in, &src, out, nullptr, left, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // not offered here (another file system, an old kernel): blocks below
        left -= static_cast<std::uint64_t>(n);
    }
    // The kernel advanced src by what it copied, so the blocks go on from there: if 1 MiB of 3 was
    // copied, off has moved by 1 MiB and left is 2 MiB.
    off = static_cast<std::uint64_t>(src);
#endif
    std::vector<char> buf;
    while (left > 0) {
        if (buf.empty()) buf.resize(std::size_t{1} << 20);
        std::size_t chunk = left < buf.size() ? static_cast<std::size_t>(left) : buf.size();
        if (auto s = from.readAt(off, buf.data(), chunk); !s) return s;
        const char* p = buf.data();
        std::size_t rest = chunk;
        while (rest > 0) {
            // write may take only part of the chunk, so p and rest move on by what was accepted.
            ssize_t n = ::write(out, p, rest);
            if (n < 0) {
                if (errno == EINTR) continue;
                return fail("Nie można zapisać " + to.path_ + ": " + systemErrorText(errno));
            }
            p += n;
            rest -= static_cast<std::size_t>(n);
        }
        off += chunk;
        left -= chunk;
    }
    to.written_ += len;
    return {};
}

}  // namespace vt
