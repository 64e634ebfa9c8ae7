#pragma once
// "Raport PDF + PNG": a run, or a pair, laid out once, rendered as PNG and
// written as PDF on a background thread while the window stays responsive;
// plus the synchronous "Raport SVG" of one archived run.
//
// The window owns one ReportExport. exportPreparedReport runs on the
// window's thread and returns at once; the task hands its result back
// through a queue with room for one and wakes the window, which calls
// finishReportExport to collect it (its timer collects too, should a wake-up
// come while it cannot). The task works only on its own deep copy of the
// record and on files.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "model/error.h"
#include "model/json.h"
#include "reports/export_folder.h"
#include "reports/options.h"
#include "reports/report_op.h"

namespace vt {

inline constexpr const char* kReportDiagnosticFile = "report-diagnostic.txt";

// The steps of the task (and the SVG writer of exportSVG). Tests replace them to make a step fail or
// throw; the program uses defaultReportSteps().
struct ReportSteps {
    std::function<Result<reportOps>(const Json& record)> layout;
    std::function<Status(const reportOps& ops, int pageW, int pageH, const std::string& path)> png;
    // The PDF of the ops already laid out for the PNG: one layout serves both.
    std::function<Status(const std::string& path, const reportOps& ops)> pdf;
    std::function<Status(const std::string& path, const Json& record)> svg;
};
ReportSteps defaultReportSteps();

struct ReportResult {
    std::string folder;
    std::optional<Error> error;
};

// What the export reads from the program when it starts: the options of the
// personalisation page, the workspace's footer contact and the vehicle
// cards (for the plate, VIN and customer of the run's card).
struct ReportInputs {
    options style;
    std::string contact;
    std::vector<Json> vehicles;
};

// The window's side of a running export: button captions and states, the
// lock-protected refresh and the error box. Every member may be empty.
struct ReportUi {
    // true: "Eksportowanie…" / "Eksport…", both disabled; false: captions back.
    std::function<void(bool running)> busy;
    // Called with the global lock held: re-enable button 150 when a run is
    // shown and no capture is in progress, refresh the archive summary.
    std::function<void()> refreshLocked;
    std::function<void(const Error&)> showError;
    // Tells the window the result is queued (WM_APP + 0x3F); called from the task.
    std::function<void()> wake;
};

// A run record as a fresh value tree sharing nothing with the original:
// every number a double (as a JSON round trip makes it), binary values
// (the photo, logos) copied byte for byte.
Json deepCopyRecord(const Json& record);

class ReportExport {
public:
    explicit ReportExport(ReportSteps steps = defaultReportSteps());
    ~ReportExport();
    ReportExport(const ReportExport&) = delete;
    ReportExport& operator=(const ReportExport&) = delete;

    // Record null means no run. Returns at once.
    Status exportPreparedReport(const Json& record, const ReportInputs& in, const ExportContext& ctx, const ReportUi& ui);
    // The measurement page's current run and its reference (null when
    // absent) through currentReportSource, then exportPreparedReport.
    Status exportReport(const Json& current, const Json& reference, const ReportInputs& in,
                        const ExportContext& ctx, const ReportUi& ui);
    // Collects a finished export without waiting; false when none was
    // queued. lock is the global lock, held only around ui.refreshLocked.
    bool finishReportExport(std::mutex& lock, const ExportContext& ctx, const ReportUi& ui);

    bool running() const { return running_; }
    // Blocks until the task has queued its result (tools and tests; the
    // window never waits).
    void wait();

private:
    void task(Json copy, std::string reportsFolder, std::string dataDir, std::string target,
              std::function<void()> wake);

    ReportSteps steps_;
    bool running_ = false;  // window thread only
    std::mutex qm_;
    std::condition_variable qcv_;
    std::optional<ReportResult> slot_;
    std::thread worker_;
};

// "Raport SVG" of one archived run (null: none), compared with the current
// run and its reference when it is one of them. On success the folder is
// opened or named in the status line.
Status exportSVG(const Json& run, const Json& current, const Json& reference, const ReportInputs& in,
                 const ExportContext& ctx);

}  // namespace vt
