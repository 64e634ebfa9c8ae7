// The performance page "performance" and the quality page "quality": the
// timing run's commands, its part of the periodic tick, the result tiles,
// and the quality report of a run.
#include <windows.h>

#include "capture/driver.h"
#include "ui/draw.h"
#include "ui/everyday.h"
#include "ui/page_hooks.h"
#include "ui/pages.h"
#include "ui/program.h"
#include "ui/run_display.h"
#include "ui/registry.h"
#include "ui/theme.h"
#include "ui/window_state.h"
#include "view/archive_selection.h"
#include "view/performance_layout.h"
#include "view/performance_page.h"
#include "view/quality_rows.h"
#include "view/workspace_page_layout.h"

namespace vt::ui {

namespace {

void createPerformance() {
    createPage({view::entryButtons()[2]});  // 221, offered by the archive's menu
    createPage(view::performanceControls());
    createPage(view::qualityControls());
    makeControl(Ctl::QualityToggle, L"BUTTON", "Pełny tekst", Page::Quality, kPushButton);
}

Status qualityOf(const Run* run) {
    return view::showQuality(pageControls(), run, program().db.db, [](Page p) { switchPage(p); });
}

// Rows 6, 261–269, 290 and 294; with the global lock held.
Status performanceRow(Ctl id) {
    Program& p = program();
    view::PerformanceEnv env;
    env.g = &p.receiver;
    env.countdownRunning = p.driver.countdownRunning();
    env.dataDir = p.app.dataDir;
    env.exports = exportContext();
    env.showPage = [](Page page) { switchPage(page); };
    env.status = [](const std::string& s) { setStatus(s); };
    env.archiveRun = []() -> Result<const Run*> {
        return view::oneWorkspaceRun(program().db.db, archiveLink().selection(), archiveLink().current());
    };
    env.qualityOfCurrent = []() -> Status {
        const CaptureDriver& d = program().driver;
        return qualityOf(d.currentRun ? &*d.currentRun : nullptr);
    };
    // The recovery file may be in the middle of a background rewrite; on
    // Windows a read then fails, and the copy would miss the newest samples.
    if (id == Ctl::RecoverGps) p.driver.finishRecoveryWrites();
    Status s = view::performanceCommand(id, env, std::chrono::steady_clock::now());
    syncRunState();
    return s;
}

// 221 "Jakość pomiaru" of the archive's one run (the guard has checked the
// selection count).
Status archiveQuality(Ctl) {
    auto run = view::oneWorkspaceRun(program().db.db, archiveLink().selection(), archiveLink().current());
    if (!run) return std::unexpected(run.error());
    return qualityOf(*run);
}

void paintTiles(HDC dc, int W, int H) {
    const view::Palette& pal = theme().pal;
    for (const view::TileRect& t : view::perfTiles(W, H))
        roundedRect(dc, Rect{t.left, t.top, t.right, t.bottom}, view::kPerfTileRadius, pal.card, pal.border);
}

// The quality page shows the checks as rows; "Pełny tekst" puts the
// report's text in their place, selectable and copyable, and back.
bool qualityText = false;

void showQualityMode() {
    showControl(Ctl::QualityText, qualityText);
    set(Ctl::QualityToggle, qualityText ? "Lista kontroli" : "Pełny tekst");
}

void paintQuality(HDC dc, int W, int H) {
    if (qualityText) return;
    renderDrawList(dc, view::buildQualityRows(view::qualityRows(get(Ctl::QualityText)), view::qualityRowsArea(W, H), theme().pal));
}

bool qualityToggle(Ctl id, int code, HWND) {
    if (id != Ctl::QualityToggle || code != 0) return false;
    qualityText = !qualityText;
    showQualityMode();
    InvalidateRect(win().hwnd, nullptr, FALSE);
    return true;
}

void hookTick(DriverHooks& h) {
    h.performanceTick = [](MonoTime now) {
        Program& p = program();
        bool shown = win().page == Page::Performance;
        double hz = shown ? num(p.receiver.status(), "hz") : 0;
        view::performanceTick(pageControls(), p.receiver, p.driver.countdownRunning(), shown, hz, now);
        if (shown) {
            std::int64_t run = p.driver.currentRun ? static_cast<std::int64_t>(p.driver.currentRun->id()) : 0;
            set(Ctl::PerfQuality, view::perfQualityCaption(run));
            enable(Ctl::PerfQuality, run > 0 && !p.receiver.performance.running);
        }
    };
}

PageModule performanceModule([] {
    onCreate(CreateSlot::Performance, createPerformance);
    for (Ctl id : {Ctl::TabPerformance, Ctl::PerfArm, Ctl::PerfFinish, Ctl::PerfFromArchive, Ctl::PerfQuality, Ctl::PerfCsv, Ctl::QualityBack, Ctl::RecoverGps}) onClick(id, performanceRow);
    onClick(Ctl::ArchiveQuality, archiveQuality);
    onPaint(PaintSlot::Performance, paintTiles);
    onPaint(PaintSlot::Quality, paintQuality);
    onPageShown(Page::Quality, showQualityMode);
    onPreCommand(qualityToggle);
    onDriverHooks(hookTick);
});

}  // namespace

}  // namespace vt::ui
