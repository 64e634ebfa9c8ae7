#pragma once
// The window's side of the report export: the captions and states of the
// two "Raport PDF + PNG" buttons (150 on the measurement page, 88 on the
// archive page) while an export runs and after it.
#include "view/page_access.h"
#include "view/control_ids.h"

namespace vt::view {

inline constexpr Ctl kRunReportButton = Ctl::Report;
inline constexpr Ctl kArchiveReportButton = Ctl::ArchiveReport;
inline constexpr const char* kReportCaption = "Raport PDF + PNG";
inline constexpr const char* kReportRunning = "Eksportowanie…";
inline constexpr const char* kReportRunningShort = "Eksport…";

// Running: both buttons disabled with their running captions. Finished: both
// captions back; their enabling is decided by reportButtonEnabled and the
// archive summary.
void showReportExport(PageAccess& ui, bool running);

// Button 150 after an export: a current run and no capture in progress.
bool reportButtonEnabled(bool hasCurrentRun, bool captureInProgress);

}  // namespace vt::view
