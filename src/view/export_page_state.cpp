/*
 * Disables both report buttons while an export runs; finishing restores their captions only, so
 * the caller must enable them again afterwards, button 150 by the result of reportButtonEnabled.
 */
#include "view/export_page_state.h"

namespace vt::view {

void showReportExport(PageAccess& ui, bool running) {
    if (running) {
        ui.setText(kRunReportButton, kReportRunning);
        ui.setText(kArchiveReportButton, kReportRunningShort);
        ui.enable(kRunReportButton, false);
        ui.enable(kArchiveReportButton, false);
        return;
    }
    ui.setText(kRunReportButton, kReportCaption);
    ui.setText(kArchiveReportButton, kReportCaption);
}

bool reportButtonEnabled(bool hasCurrentRun, bool captureInProgress) { return hasCurrentRun && !captureInProgress; }

}  // namespace vt::view
