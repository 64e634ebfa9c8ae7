#include "ui/pages.h"

#include <windows.h>
#include <commctrl.h>

#include <mutex>

#include "app/settings.h"
#include "capture/global_lock.h"
#include "platform/serial.h"
#include "ui/page_hooks_internal.h"
#include "ui/program.h"
#include "ui/dpi.h"
#include "ui/list_views.h"
#include "ui/registry.h"
#include "ui/theme.h"
#include "ui/window_state.h"
#include "view/layout_pages.h"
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
        if (!h) continue;
        if (c.font != view::ControlFont::Control) setControlFont(h, fontOf(c.font));
        if (c.kind == view::ControlKind::Check && c.checked) setChecked(c.id, true);
        if (c.kind == view::ControlKind::DropDown && !c.items.empty()) fillCombo(c.id, c.items, c.selected);
    }
}

void placeAll(const view::Placement& p) {
    for (const auto& [id, s] : p) place(id, s.x, s.y, s.w, s.h);
}

void placeRect(int id, const view::Rect& r) { place(id, r.left, r.top, r.width(), r.height()); }

}  // namespace

void refreshPorts() {
    std::vector<std::string> names;
    for (const PortRecord& p : ports()) names.push_back(p.port);
    // Called by commands with the global lock held, and at start before
    // any reader task runs: the link is read as it stands.
    Program& prog = program();
    std::string connected = prog.receiver.link == "online" ? prog.receiver.port : std::string();
    std::string remembered = str(prog.app.workspace, "gps_port");
    fillCombo(91, names, view::preselectedPort(names, connected, remembered));
}

void initUI() {
    Program& prog = program();
    view::TableInputs in;
    in.liveEnabled = prog.app.liveEnabled;
    in.countdown5 = prog.app.countdown5;
    in.openReportsAfterExport = prog.app.openReportsAfterExport;
    {
        std::lock_guard<std::mutex> lock(globalLock());
        in.weatherEnabled = prog.weather.enabled;
        in.weatherContact = prog.weather.contact;
    }
    win().liveEnabled = in.liveEnabled;
    create(view::headerControls());
    // The GNSS text sits in the middle of the header band's height.
    if (HWND g = control(8)) SetWindowLongW(g, GWL_STYLE, GetWindowLongW(g, GWL_STYLE) | SS_CENTERIMAGE);
    create(view::runControls(in));
    create(view::saveControls());
    create(view::dbControls());
    create(view::gpsControls(in));
    for (CreateSlot s : {CreateSlot::Catalog, CreateSlot::MassRevision, CreateSlot::Workspace, CreateSlot::ArchiveExtras,
                         CreateSlot::Performance, CreateSlot::Names})
        hooks::runCreate(s);
    refreshPorts();
    refreshLists();
    win().page.clear();
    switchPage("run");
}

void switchPage(const std::string& page) {
    WindowState& w = win();
    if (page != w.page) {
        w.tabProgress = w.safeUi ? 1 : 0;
        w.pageFade = w.safeUi ? 1 : 0;
    }
    w.page = page;
    for (int id : controlIds()) showControl(id, view::shownOnPage(tagOf(id), page));
    if (view::statusLineShown(page)) showControl(9, true);
    if (page == "gps") showAdvanced();
    hooks::runShown(page);
    layout();
    InvalidateRect(w.hwnd, nullptr, TRUE);
    for (int id : {1, 2, 3, 4, 6})
        if (HWND h = control(id)) InvalidateRect(h, nullptr, FALSE);
}

void layout() {
    WindowState& w = win();
    if (!w.hwnd) return;
    SIZE client = logicalClient(w.hwnd);
    int W = client.cx, H = client.cy;
    w.width = W;
    w.height = H;

    view::ProHeader hd = view::proHeader(W);
    for (std::size_t i = 0; i < view::kTabIds.size(); ++i) placeRect(view::kTabIds[i], hd.tabs[i]);
    placeRect(5, hd.theme);
    placeRect(7, hd.help);
    view::Rect g = hd.gnss;
    if (g.right < g.left + 1) g.right = g.left + 1;
    placeRect(8, g);
    showControl(8, view::gnssLabelShown(w.page, g.width()));
    view::Slot st = view::statusLineSlot(W, H);
    place(9, st.x, st.y, st.w, st.h);
    w.chart = view::proLayout(W, H).chart;

    const std::string& page = w.page;
    if (page == "run") {
        placeAll(view::runPlacement(W, H));
        hooks::runLayout(page, W, H);
        updateLiveVisibility();
        return;
    }
    if (page == "save") placeAll(view::savePlacement(W, H));
    if (page == "db") placeAll(view::dbPlacement(W, H));
    if (page == "gps") placeAll(view::gpsPlacement(W, H, checked(131)));
    if (page == "quality") {
        place(291, 28, 125, W - 56, 24);
        place(292, 28, 158, W - 56, H - 240);
        place(290, 28, H - 75, 240, 34);
    }
    hooks::runLayout(page, W, H);
    if (page == "massrevision") place(245, 575, 480, 215, 42);
}

void showAdvanced() {
    bool manual = checked(330);
    for (const auto& r : view::advancedVisibility(win().page, checked(131), manual)) {
        showControl(r.id, r.visible);
        if (r.enabled) enable(r.id, *r.enabled);
    }
}

Status setLiveEnabled(bool on) {
    AppState& st = program().app;
    if (auto s = setSettingMarker(st.dataDir, kLiveMarker, on); !s) return s;
    st.liveEnabled = on;
    win().liveEnabled = on;
    setChecked(177, on);
    set(155, view::liveButtonCaption(on));
    updateLiveVisibility();
    return {};
}

void moveLiveCancel(int x, int y, int w, int h) {
    if (placedRect(26) == view::Rect{x, y, x + w, y + h}) return;
    place(26, x, y, w, h);
}

void updateLiveVisibility() {
    WindowState& w = win();
    // Layout runs on WM_SIZE without the lock, so the capture state comes
    // from the copy the tick and the commands keep.
    view::LiveInputs in{w.page, w.liveEnabled, w.liveDismissed, w.countdown, w.capture};
    bool shown = view::liveShown(in);
    if (!view::keepDismissed(in)) w.liveDismissed = false;
    bool changed = shown != w.liveShown;
    w.liveShown = shown;
    if (w.page != "run") return;
    for (int id : controlIds()) {
        std::string tag = tagOf(id);
        if (tag != "run" && tag != "all") {
            if (id == 162 || id == 8) showControl(id, id == 162 && shown);
            continue;
        }
        showControl(id, view::liveControlVisible(id, tag, shown));
    }
    if (shown) {
        view::Slot s = view::liveCancelSlot(w.width, w.height);
        moveLiveCancel(s.x, s.y, s.w, s.h);
    } else {
        auto form = view::proForm(w.width, w.height);
        const view::Rect& r = form.at(26);
        moveLiveCancel(r.left, r.top, r.width(), r.height());
    }
    if (changed) InvalidateRect(w.hwnd, nullptr, FALSE);
}

void syncRunState() {
    Program& prog = program();
    win().countdown = prog.driver.countdownRunning();
    win().capture = captureStateName(prog.receiver.capture);
    win().performanceActive = prog.receiver.performance.running;
}

void repaintAll() {
    HWND h = win().hwnd;
    applyReportColours();
    RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

}  // namespace vt::ui
