#pragma once
// The crash log: the program's one log file, appended to and never
// truncated. Lines end in CR LF; each is the local time (RFC 3339, to the
// second) and the text. Every failure to write it is ignored: logging must
// never be the reason the program stops.
#include <string_view>

#include "model/error.h"

namespace vt {

struct AppState;

inline constexpr const char* kCrashLogName = "crash-1.0.0.log";

// Writes the separator of a new start and registers the file as the
// destination of the crash report.
void startCrashLog(AppState& st);
// One line; nothing before the data folder is known. Safe from any thread.
void startupStage(AppState& st, std::string_view text);
void startupStage(std::string_view text);
// Logs "ERROR: " and the text, then shows the error box. The caller ends
// the program.
void fatal(AppState& st, const Error& e);
void fatal(const Error& e);

inline constexpr const char* kFatalCaption = "velTRACK — błąd";

}  // namespace vt
