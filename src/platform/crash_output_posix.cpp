/*
 * Appends a report to a file when one of five fatal signals arrives. Registration stores the path
 * and offset in globals, prepares backtrace and a spare stack, and installs the handler last,
 * because the handler reads all of that. The handler formats into fixed buffers, writes the trace
 * line first and the frame addresses after it, then raises the signal again so that the default
 * action ends the process.
 */
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#if defined(__GLIBC__)
#include <execinfo.h>
#endif

#include "platform/crash_output.h"
#include "platform/local_time.h"

namespace vt {

namespace {

// Fixed storage: nothing in the handler may allocate.
char gPath[4096];
// Seconds to add to UTC, negative west of Greenwich.
long gOffset = 0;
char gAltStack[64 * 1024];

const char* signalName(int sig) {
    switch (sig) {
        case SIGSEGV: return "SIGSEGV";
        case SIGBUS: return "SIGBUS";
        case SIGFPE: return "SIGFPE";
        case SIGILL: return "SIGILL";
        case SIGABRT: return "SIGABRT";
        default: return "signal";
    }
}

// A small append-only buffer; async-signal-safe by construction.
struct Line {
    char buf[256];
    std::size_t n = 0;
    // Text that does not fit is dropped and no terminating zero is added, so the buffer must be
    // written with its count n.
    void put(const char* s) {
        while (*s && n < sizeof buf) buf[n++] = *s++;
    }
    // Digits come out lowest first into tmp and are copied backwards: 7 with width 2 is stored as
    // "7", "0" and reads "07". The do loop runs at least once, so zero still gives a digit.
    void num(unsigned long v, int width) {
        char tmp[24];
        int k = 0;
        do {
            tmp[k++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v && k < 24);
        while (k < width && k < 24) tmp[k++] = '0';
        while (k > 0 && n < sizeof buf) buf[n++] = tmp[--k];
    }
    // Works like num but in base 16 and without padding: 31 is stored as "f", "1" and reads
    // "0x1f".
    void hex(unsigned long v) {
        put("0x");
        char tmp[20];
        int k = 0;
        do {
            tmp[k++] = "0123456789abcdef"[v & 15];
            v >>= 4;
        } while (v && k < 20);
        while (k > 0 && n < sizeof buf) buf[n++] = tmp[--k];
    }
};

void onFatalSignal(int sig) {
    // Opened only at the crash; O_APPEND keeps earlier reports. If the open fails, the report is
    // skipped but the signal is still raised below.
    int fd = ::open(gPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
        CivilTime c = civilFromSeconds(static_cast<std::int64_t>(::time(nullptr)), gOffset);
        Line l;
        l.num(static_cast<unsigned long>(c.year), 4);
        l.put("-");
        l.num(static_cast<unsigned long>(c.month), 2);
        l.put("-");
        l.num(static_cast<unsigned long>(c.day), 2);
        l.put("T");
        l.num(static_cast<unsigned long>(c.hour), 2);
        l.put(":");
        l.num(static_cast<unsigned long>(c.minute), 2);
        l.put(":");
        l.num(static_cast<unsigned long>(c.second), 2);
        if (gOffset == 0) {
            l.put("Z");
        } else {
            // num takes unsigned values, so the sign is written apart: -12600 gives off 12600 and
            // reads "-03:30".
            long off = gOffset < 0 ? -gOffset : gOffset;
            l.put(gOffset < 0 ? "-" : "+");
            l.num(static_cast<unsigned long>(off / 3600), 2);
            l.put(":");
            l.num(static_cast<unsigned long>(off / 60 % 60), 2);
        }
        l.put(" crash: signal ");
        l.num(static_cast<unsigned long>(sig), 1);
        l.put(" (");
        l.put(signalName(sig));
        l.put(")\r\n");
        (void)!::write(fd, l.buf, l.n);
#if defined(__GLIBC__)
        // The trace line is already in the file here, so trouble while walking a damaged stack
        // cannot lose it.
        void* frames[48];
        int count = backtrace(frames, 48);
        for (int i = 0; i < count; ++i) {
            Line f;
            f.put("  #");
            f.num(static_cast<unsigned long>(i), 1);
            f.put(" ");
            f.hex(reinterpret_cast<unsigned long>(frames[i]));
            f.put("\r\n");
            (void)!::write(fd, f.buf, f.n);
        }
#endif
        ::close(fd);
    }
    // SA_RESETHAND put the default action back: die the way we would have.
    ::raise(sig);
}

}  // namespace

// Repeats the handler's wording for tests, but allocates a string, so the handler must not call
// it. On Linux, 11 gives "crash: signal 11 (SIGSEGV)".
std::string crashText(unsigned long code) {
    return "crash: signal " + std::to_string(code) + " (" + signalName(static_cast<int>(code)) + ")";
}

void registerCrashOutput(const std::string& path, long offsetSeconds) {
    // The path needs room for its terminating zero, so 4095 bytes is the longest accepted. A
    // longer one returns before any handler is installed.
    if (path.size() >= sizeof gPath) return;
    std::memcpy(gPath, path.c_str(), path.size() + 1);
    gOffset = offsetSeconds;
#if defined(__GLIBC__)
    // backtrace() loads libgcc on first use, which allocates: do it now,
    // while allocating is still safe.
    void* warm[1];
    backtrace(warm, 1);
#endif
    // A stack overflow leaves no stack for the handler: give it its own.
    stack_t ss{};
    ss.ss_sp = gAltStack;
    ss.ss_size = sizeof gAltStack;
    sigaltstack(&ss, nullptr);
    struct sigaction sa{};
    sa.sa_handler = onFatalSignal;
    sigemptyset(&sa.sa_mask);
    // SA_ONSTACK makes the handler run on the stack set above, which would otherwise go unused.
    // SA_RESETHAND restores the default action before the handler runs, so its raise ends the
    // process instead of entering it again.
    sa.sa_flags = SA_RESETHAND | SA_ONSTACK;
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(sig, &sa, nullptr);
}

}  // namespace vt
