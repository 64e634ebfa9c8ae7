#pragma once
// How a page joins the window without editing the window's files. A page
// file in src/ui/ registers its pieces from a static object:
//
//     namespace { vt::ui::PageModule catalogPage([] {
//         vt::ui::onCreate(vt::ui::CreateSlot::Catalog, createCatalogControls);
//         vt::ui::onLayout(Page::Catalog, layoutCatalog);
//         vt::ui::onClick(183, catalogSearch);
//     }); }
//
// Registration runs before WinMain; the window calls the pieces at the
// places their names give (see README.md in this folder).
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "model/error.h"
#include "ui/ids.h"

namespace vt {
struct DriverHooks;
}

namespace vt::ui {

// --- control creation: where in initUI, after the four core pages -----
enum class CreateSlot { Catalog, MassRevision, Workspace, ArchiveExtras, Performance, Names };
void onCreate(CreateSlot slot, std::function<void()> create);

// --- layout: after the core placement of the page (if any) -------------
using LayoutFn = std::function<void(int W, int H)>;
void onLayout(Page page, LayoutFn fn);
// After switchPage has shown the page's controls, before its layout ("db":
// refresh the archive lists, "save": prepare the save form).
void onPageShown(Page page, std::function<void()> fn);

// --- commands ----------------------------------------------------------
// A row of the dispatcher. It runs with the global lock held, after the
// guards of the table (busy, performance run, port, one selected run);
// its error is shown with showError once the lock is released.
using CommandFn = std::function<Status(Ctl id)>;
void onClick(Ctl id, CommandFn fn);
void onSelect(Ctl id, CommandFn fn);
// Sees every WM_COMMAND first (after the modal and tick checks), without
// the lock; true means it took the message.
void onPreCommand(std::function<bool(Ctl id, int code, HWND from)> fn);
// A click that opens a system dialog: runs without the lock and outside the
// dispatcher; set win().modal while the dialog is up. Ids 135, 158,
// 172–176 and 185.
void onDialogAction(Ctl id, std::function<Status()> fn);

// --- painting (into the off-screen bitmap, after the shell) -------------
enum class PaintSlot {
    LiveScreen,   // "run" while the live screen is shown
    Chart,        // "run": chart in win().chart
    Panels,       // "run": information strip and metrics column
    StatusStrip,  // "run": the bottom status strip
    Performance,  // "performance": its tiles, under the controls
    SavePhoto,    // "save": the vehicle photo
    StudioPreview, // "studio": the logo preview over the preview fill
    Quality        // "quality": the checks as rows, unless the full text is shown
};
using PaintFn = std::function<void(HDC dc, int W, int H)>;
void onPaint(PaintSlot slot, PaintFn fn);

// --- timers ------------------------------------------------------------
enum class TickSlot { CatalogJob, ReportExport };
// Timer 1, before the status tick, without the lock (take it if needed).
void onTimerStep(TickSlot slot, std::function<void()> fn);
// Fills the hooks of the periodic driver at start (status display,
// weather, performance, lists...). Called once, before the first tick.
void onDriverHooks(std::function<void(DriverHooks&)> fn);
// Timer 2, after the window's own hover and press easing; elapsed in s.
void onAnimate(std::function<void(double elapsed)> fn);

// --- mouse and sliders -------------------------------------------------
struct ChartMouse {
    std::function<void(int x)> drag;                    // while win().chartDragging
    std::function<bool(int x, int y)> press;            // true: took the click
    std::function<bool(WPARAM, LPARAM)> wheel;          // true: took the event
};
void onChartMouse(ChartMouse m);
// WM_HSCROLL on a page (the studio's sliders).
void onHScroll(Page page, std::function<void(WPARAM, LPARAM)> fn);

// --- lists -------------------------------------------------------------
// The archive lists (vehicle list, comparison list, archive list); called
// by refreshLists() at start, on "db" and after a run is stored.
void onRefreshLists(std::function<void()> fn);
void refreshLists();

// A page file's registrations, run at static initialisation.
struct PageModule {
    explicit PageModule(const std::function<void()>& registerAll) { registerAll(); }
};

}  // namespace vt::ui
