/*
 * Writes, renames and creates files and folders through the wide Windows calls, converting each
 * UTF-8 path with wide or fsPath. An atomic write fills a temporary file, flushes it if asked,
 * closes it and only then moves it over the target. Failures come back as a Status with the
 * system's text, and the error code is fetched before cleanup calls that could replace it.
 */
#include <windows.h>

#include "platform/files.h"
#include "platform/wide.h"

namespace vt {

namespace {

// WriteFile takes at most 4 GiB a call; 0 or the system error code.
DWORD writeAll(HANDLE h, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // A DWORD cannot hold every size_t, so large data goes in pieces of at most 1 GiB: 2.5 GiB
        // takes writes of 1, 1 and 0.5.
        DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
        DWORD written = 0;
        if (!WriteFile(h, p, chunk, &written, nullptr)) return GetLastError();
        p += written;
        left -= written;
    }
    return 0;
}

}  // namespace

Status writeFileAtomic(const std::string& path, std::string_view bytes, const WriteOptions& opt) {
    std::string tmp = path + opt.tempSuffix;
    std::wstring wtmp = wide(tmp);
    // The code is passed in because DeleteFileW may change the last error before the message is
    // built.
    auto failed = [&](const std::string& what, DWORD e) -> Status {
        if (opt.removeTempOnFailure) DeleteFileW(wtmp.c_str());
        return fail(what + " " + tmp + ": " + systemErrorText(static_cast<int>(e)));
    };
    // Share mode 0 keeps others from opening the file while it is being written, and CREATE_ALWAYS
    // empties one left by an earlier run.
    HANDLE h = CreateFileW(wtmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return fail("Nie można otworzyć " + tmp + ": " + systemErrorText(static_cast<int>(GetLastError())));
    if (DWORD e = writeAll(h, bytes)) {
        CloseHandle(h);
        return failed("Nie można zapisać", e);
    }
    // The data is flushed before the move, so that the new name cannot reach the disk ahead of its
    // content.
    if (opt.durable && !FlushFileBuffers(h)) {
        DWORD e = GetLastError();
        CloseHandle(h);
        return failed("Nie można zapisać na dysk", e);
    }
    // The handle shares nothing, so the move below would fail while it is open.
    if (!CloseHandle(h)) return failed("Nie można zamknąć", GetLastError());
    // The status already names both paths, so only the temporary file is removed here.
    if (auto s = replaceFile(tmp, path, opt.durable); !s) {
        if (opt.removeTempOnFailure) DeleteFileW(wtmp.c_str());
        return s;
    }
    return {};
}

Status replaceFile(const std::string& from, const std::string& to, bool durable) {
    // Without this flag the move fails when the target exists.
    DWORD flags = MOVEFILE_REPLACE_EXISTING;
    if (durable) flags |= MOVEFILE_WRITE_THROUGH;
    if (!MoveFileExW(wide(from).c_str(), wide(to).c_str(), flags))
        return fail("Nie można zmienić nazwy " + from + " na " + to + ": " + systemErrorText(static_cast<int>(GetLastError())));
    return {};
}

Status writeNewFile(const std::string& path, std::string_view bytes) {
    std::wstring w = wide(path);
    // CREATE_NEW checks and creates in one step. When it fails the file is not ours, so nothing is
    // deleted.
    HANDLE h = CreateFileW(w.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return fail("Nie można otworzyć " + path + ": " + systemErrorText(static_cast<int>(GetLastError())));
    if (DWORD e = writeAll(h, bytes)) {
        CloseHandle(h);
        // Deleting must follow the close, because the open handle does not share delete access.
        DeleteFileW(w.c_str());
        return fail("Nie można zapisać " + path + ": " + systemErrorText(static_cast<int>(e)));
    }
    if (!FlushFileBuffers(h) || !CloseHandle(h)) {
        DWORD e = GetLastError();
        DeleteFileW(w.c_str());
        return fail("Nie można zamknąć " + path + ": " + systemErrorText(static_cast<int>(e)));
    }
    return {};
}

Status moveFile(const std::string& from, const std::string& to) {
    // With no flags the move neither replaces an existing target nor copies a file to another
    // volume; both are errors.
    if (!MoveFileExW(wide(from).c_str(), wide(to).c_str(), 0))
        return fail("Nie można zmienić nazwy " + from + " na " + to + ": " + systemErrorText(static_cast<int>(GetLastError())));
    return {};
}

Status makeDirs(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(fsPath(path), ec);
    // An error counts only if the folder is still not there afterwards.
    if (ec && !std::filesystem::is_directory(fsPath(path))) return fail("Nie można utworzyć folderu " + path + ": " + systemErrorText(ec));
    return {};
}

std::string programPath() {
    std::wstring buf(32768, L'\0');
    DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    // n leaves out the terminator and is 0 on failure, which gives an empty string. The path
    // includes the program's file name.
    buf.resize(n);
    return narrow(buf);
}

}  // namespace vt
