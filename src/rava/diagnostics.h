#pragma once
// What the GNSS data of a measurement supports, in plain text: the live
// one-line receiver diagnostic with its rolling log, and the report of one
// stored run. The program never claims more accuracy than the data has, so
// these texts state what was measured and what was assumed.
#include <cstddef>
#include <deque>
#include <optional>
#include <span>
#include <string>

#include "model/json.h"
#include "model/run.h"
#include "model/sample.h"
#include "platform/local_time.h"

namespace vt {

inline constexpr std::size_t kDiagnosticLogLines = 300;

// In memory only, from start-up to exit, under the global lock.
struct DiagnosticLog {
    std::deque<std::string> lines;  // "2026-12-21T09:30:12Z line", oldest first
    std::optional<WallTime> last;
    std::string current;  // the last line made by diagnostic(), for display
};

// The live line from a status snapshot and the recent samples of the link.
std::string diagnostic(const Json& status, std::span<const Sample> recent);

// At most one entry a second; the 301st pushes the oldest out.
void logDiagnostic(DiagnosticLog& log, WallTime now, const std::string& line);

// "GNSS-YYYYMMDD-HHMMSS.txt" (local time) in the data folder, owner-only:
// the log lines joined with CR LF and the legend. The full path.
std::string diagnosticsExportName(WallTime now);
Result<std::string> exportDiagnostics(const DiagnosticLog& log, const std::string& dataFolder, WallTime now);

// The diagnostic report of one stored run.
Result<std::string> runDiagnostics(const Run* run);

}  // namespace vt
