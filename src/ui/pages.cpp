/*
 * Creates the window's controls from the view tables, then shows, places and repaints them page by
 * page. initUI registers the controls first and ends in switchPage, which sets visibility from the
 * page tags and then calls layout. On the Run page layout hands over to updateLiveVisibility,
 * which has the last word on the live screen's controls and the place of StopCancel. These steps
 * share win(): the page, the size and the capture copies that syncRunState refreshes, so a layout
 * needs no global lock.
 */
#include "ui/pages.h"

#include <windows.h>
#include <commctrl.h>

#include <mutex>
#include <utility>

#include "app/settings.h"
#include "capture/global_lock.h"
#include "platform/serial.h"
#include "ui/card_surface.h"
#include "ui/page_hooks_internal.h"
#include "ui/program.h"
#include "ui/dpi.h"
#include "ui/list_views.h"
#include "ui/registry.h"
#include "ui/tab_stops.h"
#include "ui/theme.h"
#include "ui/window_state.h"
#include "view/layout_pages.h"
#include "view/page_layout.h"
#include "view/layout_pro.h"
#include "view/layout_tables.h"
#include "view/status_currency.h"
#include "view/visibility_rules.h"

namespace vt::ui {

namespace {

HFONT fontOf(view::ControlFont f) {
    switch (f) {
        case view::ControlFont::Small: return theme().smallFont;
        case view::ControlFont::Value: return theme().valueFont;
        case view::ControlFont::ButtonFont: return theme().buttonFont;
        default: return theme().controlFont;
    }
}

void create(const std::vector<view::ControlSpec>& table) {
    for (const auto& c : table) {
        HWND h = nullptr;
        switch (c.kind) {
            case view::ControlKind::Button: h = makeControl(c.id, L"BUTTON", c.caption, c.tag, kPushButton); break;
            case view::ControlKind::Check: h = makeControl(c.id, L"BUTTON", c.caption, c.tag, kCheckBox); break;
            case view::ControlKind::Label: h = makeControl(c.id, L"STATIC", c.caption, c.tag, kLabel); break;
            case view::ControlKind::Edit: h = makeControl(c.id, L"EDIT", c.caption, c.tag, kEdit); break;
            case view::ControlKind::DropDown: h = makeControl(c.id, L"COMBOBOX", "", c.tag, kDropDown); break;
            case view::ControlKind::ArchiveList: h = makeControl(c.id, WC_LISTVIEWW, "", c.tag, kReportList); break;
        }
        // A control that could not be created is skipped, and the rest of the table is still
        // built.
        if (!h) continue;
        // makeControl has already set the control font, so only the other fonts are sent.
        if (c.font != view::ControlFont::Control) setControlFont(h, fontOf(c.font));
        if (c.kind == view::ControlKind::Check && c.checked) setChecked(c.id, true);
        if (c.kind == view::ControlKind::DropDown && !c.items.empty()) fillCombo(c.id, c.items, c.selected);
    }
}

}  // namespace

void refreshPorts() {
    std::vector<std::string> names;
    for (const PortRecord& p : ports()) names.push_back(p.port);
    // Called by commands with the global lock held, and at start before
    // any reader task runs: the link is read as it stands.
    Program& prog = program();
    // The port counts as connected only while the link is "online"; otherwise an empty name is
    // passed on with the remembered port.
    std::string connected = prog.receiver.link == "online" ? prog.receiver.port : std::string();
    std::string remembered = str(prog.app.workspace, "gps_port");
    fillCombo(Ctl::Port, names, view::preselectedPort(names, connected, remembered));
}

void initUI() {
    Program& prog = program();
    view::TableInputs in;
    in.liveEnabled = prog.app.liveEnabled;
    in.countdown5 = prog.app.countdown5;
    in.openReportsAfterExport = prog.app.openReportsAfterExport;
    {
        // Only the weather fields need the lock; it is released before the first control is
        // created.
        std::lock_guard<std::mutex> lock(globalLock());
        in.weatherEnabled = prog.weather.enabled;
        in.weatherContact = prog.weather.contact;
    }
    win().liveEnabled = in.liveEnabled;
    create(view::headerControls());
    // The GNSS text sits in the middle of the header band's height.
    if (HWND g = control(Ctl::GnssBadge)) SetWindowLongW(g, GWL_STYLE, GetWindowLongW(g, GWL_STYLE) | SS_CENTERIMAGE);
    create(view::runControls(in));
    create(view::saveControls());
    create(view::dbControls());
    create(view::gpsControls(in));
    // Must come before switchPage, which can only show registered controls; the slot order also
    // becomes their order in controlIds().
    for (CreateSlot s : {CreateSlot::Catalog, CreateSlot::MassRevision, CreateSlot::Workspace, CreateSlot::ArchiveExtras,
                         CreateSlot::Performance, CreateSlot::Names})
        hooks::runCreate(s);
    refreshPorts();
    refreshLists();
    // The first page comes in as after a switch: the tab indicator and the
    // fade start from nothing.
    win().tabProgress = win().pageFade = win().safeUi ? 1 : 0;
    switchPage(Page::Run);
}

void switchPage(Page page) {
    WindowState& w = win();
    // Choosing the page already shown restarts no animation, though visibility and layout are
    // still redone.
    if (page != w.page) {
        w.tabProgress = w.safeUi ? 1 : 0;
        w.pageFade = w.safeUi ? 1 : 0;
    }
    // Set before the calls below, since showAdvanced and layout read the page from win().
    w.page = page;
    // Tags decide first; the status line, the advanced rules and the page hooks then override
    // them, so this loop cannot move below them.
    for (Ctl id : controlIds()) showControl(id, view::shownOnPage(tagOf(id), page));
    if (view::statusLineShown(page)) showControl(Ctl::StatusLine, true);
    if (page == Page::Gps) showAdvanced();
    hooks::runShown(page);
    layout();
    InvalidateRect(w.hwnd, nullptr, TRUE);
    for (Ctl id : {Ctl::TabRun, Ctl::TabVehicle, Ctl::TabArchive, Ctl::TabGps, Ctl::TabPerformance})
        if (HWND h = control(id)) InvalidateRect(h, nullptr, FALSE);
}

void layout() {
    WindowState& w = win();
    if (!w.hwnd) return;
    SIZE client = logicalClient(w.hwnd);
    int W = client.cx, H = client.cy;
    w.width = W;
    w.height = H;

    // The drop-downs' field height follows the DPI alone.
    static int lastDpi = 0;
    // Here 96 is the expected number of moves, not a DPI. The pass lasts until layout returns, so
    // the moves of visible controls made by the hooks and updateLiveVisibility join its batch.
    PlacingPass pass(96, w.dpi != lastDpi);
    lastDpi = w.dpi;
    view::PageLayout header = view::headerLayout(W, H);
    placePage(header);
    showControl(Ctl::GnssBadge, view::gnssLabelShown(w.page, view::placeOf(header, Ctl::GnssBadge).w));
    w.chart = view::proLayout(W, H).chart;

    Page page = w.page;
    const view::LayoutInputs inputs{.advanced = checked(Ctl::Advanced)};
    placePage(view::pageLayout(page, W, H, inputs));
    setPageCards(view::pageCards(page, W, H, inputs));
    hooks::runLayout(page, W, H);
    // Has to follow placePage, because it may move StopCancel away from the place the page layout
    // gave it.
    if (page == Page::Run) updateLiveVisibility();
    applyTabOrder();
}

void showAdvanced() {
    bool manual = checked(Ctl::ManualWeather);
    for (const auto& r : view::advancedVisibility(win().page, checked(Ctl::Advanced), manual)) {
        showControl(r.id, r.visible);
        // A rule without an enabled value leaves the control's state alone; one holding false
        // disables it.
        if (r.enabled) enable(r.id, *r.enabled);
    }
}

Status setLiveEnabled(bool on) {
    AppState& st = program().app;
    // The marker is stored first: if that fails, the setting, the window's copy and the caption
    // all stay as they were.
    if (auto s = setSettingMarker(st.dataDir, kLiveMarker, on); !s) return s;
    st.liveEnabled = on;
    win().liveEnabled = on;
    setChecked(Ctl::LiveOption, on);
    set(Ctl::Live, view::liveButtonCaption(on));
    updateLiveVisibility();
    return {};
}

void moveLiveCancel(int x, int y, int w, int h) {
    // The stored rectangle holds edges, not sizes: x 10, y 20, w 80, h 24 is compared with 10, 20,
    // 90, 44.
    if (placedRect(Ctl::StopCancel) == view::Rect{x, y, x + w, y + h}) return;
    place(Ctl::StopCancel, x, y, w, h);
}

void updateLiveVisibility() {
    WindowState& w = win();
    // Layout runs on WM_SIZE without the lock, so the capture state comes
    // from the copy the tick and the commands keep.
    view::LiveInputs in{w.page, w.liveEnabled, w.liveDismissed, w.countdown, w.capture};
    bool shown = view::liveShown(in);
    // The flag is cleared after shown was worked out, so this takes effect from the next call.
    if (!view::keepDismissed(in)) w.liveDismissed = false;
    bool changed = shown != w.liveShown;
    w.liveShown = shown;
    if (w.page != Page::Run) return;
    for (Ctl id : controlIds()) {
        Tag tag = tagOf(id);
        if (!tag.is(Page::Run) && !tag.isAll()) {
            // Of the controls tagged for other pages only these two are touched: BackToChart
            // follows the live screen, GnssBadge is hidden.
            if (id == Ctl::BackToChart || id == Ctl::GnssBadge) showControl(id, id == Ctl::BackToChart && shown);
            continue;
        }
        showControl(id, view::liveControlVisible(id, tag, shown));
    }
    if (shown) {
        view::Slot s = view::liveCancelSlot(w.width, w.height);
        moveLiveCancel(s.x, s.y, s.w, s.h);
    } else {
        auto form = view::proForm(w.width, w.height);
        const view::Rect& r = form.at(Ctl::StopCancel);
        moveLiveCancel(r.left, r.top, r.width(), r.height());
    }
    // Repainted only when the live screen comes or goes, so repeated calls with the same state do
    // not invalidate the window.
    if (changed) InvalidateRect(w.hwnd, nullptr, FALSE);
}

void syncRunState() {
    Program& prog = program();
    win().countdown = prog.driver.countdownRunning();
    win().capture = prog.receiver.capture;
    win().performanceActive = prog.receiver.performance.running;
}

void repaintAll() {
    HWND h = win().hwnd;
    // The colours go first because RDW_UPDATENOW paints before RedrawWindow returns.
    applyReportColours();
    RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

}  // namespace vt::ui
