#pragma once
// The destination of the run-time crash report. After registration a fatal
// signal (POSIX) or an unhandled exception (Windows) appends one trace line,
// with the time and what happened, and the frame addresses below it, to the
// file; the program then dies as it would have without us.
#include <string>

namespace vt {

// offsetSeconds: the local UTC offset at registration. The handler cannot
// ask the system for local time (not safe in a dying process), so it uses it.
void registerCrashOutput(const std::string& path, long offsetSeconds);

// The text of one crash trace line without the time, for a signal or
// exception code; exposed so the wording is testable without crashing.
std::string crashText(unsigned long code);

}  // namespace vt
