/*
 * Implements OutFile on Win32 handles, stored as integers so that the class needs no Windows
 * types. openWith opens the file and translates errors, while the creating functions choose
 * access, sharing and disposition and pass the handle to an OutFile, which owns it from then on.
 * Data goes to WriteFile in pieces, and write() and sync() fail once the file is closed.
 */
#include <windows.h>

#include <utility>

#include "platform/files.h"
#include "platform/out_file.h"
#include "platform/wide.h"

namespace vt {

static HANDLE asHandle(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

void OutFile::release(std::intptr_t handle) {
    if (handle != kNone) CloseHandle(asHandle(handle));
}

Status OutFile::write(std::string_view bytes) {
    if (handle_ == kNone) return fail("Nie można zapisać " + path_ + ": plik jest zamknięty");
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // WriteFile takes a 32-bit length, and a plain cast would turn 4 GiB into 0. Pieces of at
        // most 1 GiB avoid that: 2.5 GiB goes out as 1, 1 and 0.5 GiB.
        DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
        DWORD done = 0;
        if (!WriteFile(asHandle(handle_), p, chunk, &done, nullptr))
            return fail("Nie można zapisać " + path_ + ": " + systemErrorText(static_cast<int>(GetLastError())));
        // A success that wrote nothing would otherwise repeat this loop forever.
        if (done == 0) return fail("Nie można zapisać " + path_ + ": zapisano mniej, niż podano");
        p += done;
        left -= done;
    }
    written_ += bytes.size();
    return {};
}

Status OutFile::sync() {
    if (handle_ == kNone) return fail("Nie można zapisać na dysk " + path_ + ": plik jest zamknięty");
    if (!FlushFileBuffers(asHandle(handle_)))
        return fail("Nie można zapisać na dysk " + path_ + ": " + systemErrorText(static_cast<int>(GetLastError())));
    return {};
}

Status OutFile::close() {
    // Closing a file that is already closed, or was moved from, counts as success.
    if (handle_ == kNone) return {};
    // handle_ becomes kNone first, so the destructor does not close the same handle again if this
    // close fails.
    HANDLE h = asHandle(std::exchange(handle_, kNone));
    if (!CloseHandle(h)) return fail("Nie można zamknąć " + path_ + ": " + systemErrorText(static_cast<int>(GetLastError())));
    return {};
}

namespace {

// A handle of path opened with the given access, sharing and disposition,
// or the error.
Result<std::intptr_t> openWith(const std::string& path, DWORD access, DWORD share, DWORD disposition) {
    HANDLE h = CreateFileW(wide(path).c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    // INVALID_HANDLE_VALUE is -1, the same number as kNone, so an opened file never looks closed.
    if (h == INVALID_HANDLE_VALUE) {
        // Read before any other call, since later system calls may replace the thread's last
        // error.
        DWORD e = GetLastError();
        bool taken = e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS;
        return fail("Nie można otworzyć " + path + ": " + systemErrorText(static_cast<int>(e)), taken ? kExists : 0);
    }
    return reinterpret_cast<std::intptr_t>(h);
}

}  // namespace

Result<OutFile> createExclusive(const std::string& path) {
    // CREATE_NEW tests for the name and creates the file in one step, so two programs racing for
    // it cannot both succeed. Share mode 0 keeps others from opening the file until it is closed.
    auto h = openWith(path, GENERIC_WRITE, 0, CREATE_NEW);
    if (!h) return std::unexpected(h.error());
    return OutFile(*h, path);
}

// Windows starts writing back on its own; sync() does the rest.
void OutFile::startWriteback() {}

Result<OutFile> createTruncate(const std::string& path) {
    // CREATE_ALWAYS discards the old content as soon as the file opens, before the first write.
    auto h = openWith(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
    if (!h) return std::unexpected(h.error());
    return OutFile(*h, path);
}

Result<OutFile> openAppend(const std::string& path) {
    // FILE_APPEND_DATA without FILE_WRITE_DATA: every write goes to the end,
    // so two threads logging at once never overwrite each other's line.
    auto h = openWith(path, FILE_APPEND_DATA | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_ALWAYS);
    if (!h) return std::unexpected(h.error());
    return OutFile(*h, path);
}

}  // namespace vt
