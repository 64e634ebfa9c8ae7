/*
 * Reads pieces of an open file at given offsets and appends such pieces to an OutFile, using Win32
 * handles. InFile keeps the handle as an integer, which inHandle turns back for each system call.
 * copyRange is built on readAt and OutFile::write, so it stops at the first error of either and
 * passes it on.
 */
#include <windows.h>

#include <vector>

#include "platform/in_file.h"
#include "platform/out_file.h"
#include "platform/system_error.h"
#include "platform/wide.h"

namespace vt {

static HANDLE inHandle(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

void InFile::release(std::intptr_t handle) {
    if (handle != kNone) CloseHandle(inHandle(handle));
}

Result<InFile> openRead(const std::string& path) {
    // FILE_SHARE_DELETE: the database is replaced by a rename over it while
    // this handle may still be open.
    HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return fail("Nie można otworzyć " + path + ": " + systemErrorText(static_cast<int>(GetLastError())));
    InFile f;
    f.handle_ = reinterpret_cast<std::intptr_t>(h);
    f.path_ = path;
    return f;
}

Result<FileStamp> InFile::stamp() const {
    BY_HANDLE_FILE_INFORMATION info{};
    if (handle_ == kNone || !GetFileInformationByHandle(inHandle(handle_), &info))
        return fail("Nie można odczytać " + path_ + ": " + systemErrorText(static_cast<int>(GetLastError())));
    FileStamp s;
    // The system gives the size in two 32-bit halves; the high one is widened before the shift, or
    // its bits would be lost. High 1 and low 5 make 4294967301.
    s.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    s.mtime = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                        info.ftLastWriteTime.dwLowDateTime);
    return s;
}

Status InFile::readAt(std::uint64_t off, char* out, std::size_t len) const {
    while (len > 0) {
        // The OVERLAPPED carries the offset of this read, split in halves: 5 GiB becomes
        // OffsetHigh 1 and Offset 0x40000000. It is rebuilt on each turn because off has moved.
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(off);
        at.OffsetHigh = static_cast<DWORD>(off >> 32);
        // ReadFile counts in a DWORD while len may be 64 bits wide, so one call asks for at most 1
        // GiB; 2.5 GiB takes at least three.
        DWORD chunk = len > (1u << 30) ? (1u << 30) : static_cast<DWORD>(len), done = 0;
        if (!ReadFile(inHandle(handle_), out, chunk, &done, &at)) {
            DWORD e = GetLastError();
            // A positioned read at the end of the file fails with ERROR_HANDLE_EOF. It is let
            // through with done at 0, so the check below reports a file that is too short.
            if (e != ERROR_HANDLE_EOF) return fail("Nie można odczytać " + path_ + ": " + systemErrorText(static_cast<int>(e)));
        }
        if (done == 0) return fail("Nie można odczytać " + path_ + ": plik jest krótszy niż był");
        out += done;
        off += done;
        len -= done;
    }
    return {};
}

// Windows has no general in-system copy of a range between two open files
// (block cloning exists on ReFS only), so the range goes through a buffer.
Status copyRange(OutFile& to, const InFile& from, std::uint64_t off, std::uint64_t len) {
    // At most 1 MiB, and no more than the range needs: 2.5 MiB goes as 1, 1 and 0.5. A len of 0
    // skips the loop and succeeds.
    std::vector<char> buf(len < (1u << 20) ? static_cast<std::size_t>(len) : std::size_t{1} << 20);
    std::uint64_t left = len;
    while (left > 0) {
        std::size_t chunk = left < buf.size() ? static_cast<std::size_t>(left) : buf.size();
        if (auto s = from.readAt(off, buf.data(), chunk); !s) return s;
        if (auto s = to.write(std::string_view(buf.data(), chunk)); !s) return s;
        off += chunk;
        left -= chunk;
    }
    return {};
}

}  // namespace vt
