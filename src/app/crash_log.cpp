#include "app/crash_log.h"

#include <memory>
#include <string>

#include "app/app_state.h"
#include "platform/crash_output.h"
#include "platform/message_box.h"
#include "platform/out_file.h"
#include "platform/system_error.h"

namespace vt {

namespace {

void appendLine(const AppState& st, const std::string& line) {
    if (st.dataDir.empty()) return;
    auto f = openAppend(st.file(kCrashLogName));
    if (!f) return;
    // One write per line: with append mode two threads logging at once keep
    // their lines whole.
    (void)f->write(line);
    (void)f->close();
}

}  // namespace

void startCrashLog(AppState& st) {
    if (st.dataDir.empty()) return;
    CivilTime now = localTime(st.now());
    appendLine(st, "\r\n--- velTRACK 1.0.0 " + rfc3339(now) + " ---\r\n");
    registerCrashOutput(st.file(kCrashLogName), now.offsetSeconds);
    // The system's own words behind a Polish message: here, not in the
    // message. A copy of what the log needs, so the sink outlives st.
    auto log = std::make_shared<AppState>();
    log->dataDir = st.dataDir;
    log->clock = st.clock;
    setSystemTextSink([log](std::string_view line) { startupStage(*log, line); });
}

void startupStage(AppState& st, std::string_view text) {
    if (st.dataDir.empty()) return;
    std::string line = rfc3339(localTime(st.now()));
    line += ' ';
    line += text;
    line += "\r\n";
    appendLine(st, line);
}

void startupStage(std::string_view text) { startupStage(app(), text); }

void fatal(AppState& st, const Error& e) {
    // Logged first, so the record does not depend on the box being shown or closed.
    startupStage(st, "ERROR: " + e.message);
    if (st.errorBox)
        st.errorBox(kFatalCaption, e.message);
    else
        showErrorBox(kFatalCaption, e.message);
}

void fatal(const Error& e) { fatal(app(), e); }

}  // namespace vt
