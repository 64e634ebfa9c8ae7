/*
 * Appends a report to a file when an exception goes unhandled. Registration stores the path and
 * offset in globals and then installs the filter, which reads them. The filter writes the trace
 * line first, then one line per stack frame, and hands the exception on to the system.
 */
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/crash_output.h"
#include "platform/local_time.h"
#include "platform/wide.h"

namespace vt {

namespace {

// Fixed storage: the filter runs in a process that may have a broken heap.
wchar_t gPath[32768];
long gOffset = 0;

void append(HANDLE h, const char* s, int n) {
    DWORD done = 0;
    WriteFile(h, s, static_cast<DWORD>(n), &done, nullptr);
}

LONG WINAPI onUnhandled(EXCEPTION_POINTERS* info) {
    // Append access alone sends each write to the end of the file, and OPEN_ALWAYS creates it if
    // missing. The share flags let the file be opened even while others read or write it.
    HANDLE h = CreateFileW(gPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        CivilTime c = civilFromSeconds(static_cast<std::int64_t>(std::time(nullptr)), gOffset);
        char line[320];
        int n;
        // Without an exception record the line is still written, with code 0 and a null address.
        unsigned long code = info && info->ExceptionRecord ? info->ExceptionRecord->ExceptionCode : 0;
        void* at = info && info->ExceptionRecord ? info->ExceptionRecord->ExceptionAddress : nullptr;
        long off = gOffset < 0 ? -gOffset : gOffset;
        char zone[16];
        if (gOffset == 0)
            std::snprintf(zone, sizeof zone, "Z");
        else
            std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", gOffset < 0 ? '-' : '+', off / 3600, off / 60 % 60);
        // Subtracting the module base from an address inside the program gives an offset that does
        // not depend on where the module was loaded.
        n = std::snprintf(line, sizeof line, "%04d-%02d-%02dT%02d:%02d:%02d%s crash: exception 0x%08lx at %p (module %p)\r\n",
                          c.year, c.month, c.day, c.hour, c.minute, c.second, zone, code, at,
                          static_cast<void*>(GetModuleHandleW(nullptr)));
        // snprintf returns the length it wanted, not what fitted, so a cut line is capped at the
        // 319 characters before the terminator.
        if (n > 0) append(h, line, n < static_cast<int>(sizeof line) ? n : static_cast<int>(sizeof line) - 1);
        void* frames[48];
        USHORT count = RtlCaptureStackBackTrace(0, 48, frames, nullptr);
        for (USHORT i = 0; i < count; ++i) {
            n = std::snprintf(line, sizeof line, "  #%u %p\r\n", static_cast<unsigned>(i), frames[i]);
            if (n > 0) append(h, line, n);
        }
        CloseHandle(h);
    }
    // Passes the exception on, so the system's usual handling still ends the program.
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

// The code is padded to eight hex digits: 5 gives "crash: exception 0x00000005".
std::string crashText(unsigned long code) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "crash: exception 0x%08lx", code);
    return buf;
}

void registerCrashOutput(const std::string& path, long offsetSeconds) {
    std::wstring w = wide(path);
    // The limit counts wide characters, terminator included; a longer path leaves the filter
    // uninstalled.
    if (w.size() >= sizeof gPath / sizeof gPath[0]) return;
    std::memcpy(gPath, w.c_str(), (w.size() + 1) * sizeof(wchar_t));
    gOffset = offsetSeconds;
    SetUnhandledExceptionFilter(onUnhandled);
}

}  // namespace vt
