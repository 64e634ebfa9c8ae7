#include <windows.h>

#include <utility>

#include "platform/files.h"
#include "platform/out_file.h"
#include "platform/wide.h"

namespace vt {

static HANDLE asHandle(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

OutFile::~OutFile() {
    if (handle_ != kNone) CloseHandle(asHandle(handle_));
}

OutFile::OutFile(OutFile&& o) noexcept
    : handle_(std::exchange(o.handle_, kNone)), path_(std::move(o.path_)), written_(o.written_), hinted_(o.hinted_) {}

OutFile& OutFile::operator=(OutFile&& o) noexcept {
    if (this != &o) {
        if (handle_ != kNone) CloseHandle(asHandle(handle_));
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
        DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
        DWORD done = 0;
        if (!WriteFile(asHandle(handle_), p, chunk, &done, nullptr))
            return fail("write " + path_ + ": " + systemErrorText(static_cast<int>(GetLastError())));
        if (done == 0) return fail("write " + path_ + ": short write");
        p += done;
        left -= done;
    }
    written_ += bytes.size();
    return {};
}

Status OutFile::sync() {
    if (handle_ == kNone) return fail("sync " + path_ + ": file is closed");
    if (!FlushFileBuffers(asHandle(handle_)))
        return fail("sync " + path_ + ": " + systemErrorText(static_cast<int>(GetLastError())));
    return {};
}

Status OutFile::close() {
    if (handle_ == kNone) return {};
    HANDLE h = asHandle(std::exchange(handle_, kNone));
    if (!CloseHandle(h)) return fail("close " + path_ + ": " + systemErrorText(static_cast<int>(GetLastError())));
    return {};
}

Result<OutFile> createExclusive(const std::string& path) {
    HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD e = GetLastError();
        bool taken = e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS;
        return fail("open " + path + ": " + systemErrorText(static_cast<int>(e)), taken ? kExists : 0);
    }
    OutFile f;
    f.handle_ = reinterpret_cast<std::intptr_t>(h);
    f.path_ = path;
    return f;
}

// Windows starts writing back on its own; sync() does the rest.
void OutFile::startWriteback() {}

Result<OutFile> createTruncate(const std::string& path) {
    HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return fail("open " + path + ": " + systemErrorText(static_cast<int>(GetLastError())));
    OutFile f;
    f.handle_ = reinterpret_cast<std::intptr_t>(h);
    f.path_ = path;
    return f;
}

Result<OutFile> openAppend(const std::string& path) {
    // FILE_APPEND_DATA without FILE_WRITE_DATA: every write goes to the end,
    // so two threads logging at once never overwrite each other's line.
    HANDLE h = CreateFileW(wide(path).c_str(), FILE_APPEND_DATA | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return fail("open " + path + ": " + systemErrorText(static_cast<int>(GetLastError())));
    OutFile f;
    f.handle_ = reinterpret_cast<std::intptr_t>(h);
    f.path_ = path;
    return f;
}

}  // namespace vt
