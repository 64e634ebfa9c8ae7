#include "ui/window_proc.h"

#include <windowsx.h>

#include <chrono>
#include <mutex>

#include "capture/global_lock.h"
#include "platform/wide.h"
#include "ui/command.h"
#include "ui/controls.h"
#include "ui/dpi.h"
#include "ui/frame.h"
#include "ui/list_views.h"
#include "ui/page_hooks_internal.h"
#include "ui/pages.h"
#include "ui/program.h"
#include "ui/registry.h"
#include "ui/window_paint.h"
#include "ui/window_state.h"
#include "view/command_guards.h"

namespace vt::ui {

namespace {

// The client rectangle starts at (0, 0), so right and bottom are its width and height. BeginPaint
// and EndPaint run even if nothing is drawn, since without them the region stays invalid and
// WM_PAINT keeps coming.
void paint(HWND h) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT rc;
    GetClientRect(h, &rc);
    paintWindow(dc, rc.right, rc.bottom, &ps.rcPaint);
    EndPaint(h, &ps);
}

void onCommand(WPARAM wp, LPARAM lp) {
    WindowState& w = win();
    if (w.modal || w.tickRunning) return;
    Ctl id = view::ctlOf(LOWORD(wp));
    int code = HIWORD(wp);
    for (auto& pre : hooks::table().pre)
        if (pre(id, code, reinterpret_cast<HWND>(lp))) return;
    if (code == 0 && view::isDialogAction(id)) {
        auto& d = hooks::table().dialog;
        auto it = d.find(id);
        if (it != d.end()) {
            // A dialog's action takes the lock itself, around its questions.
            StoreWatch stores;
            {
                std::lock_guard<std::mutex> lock(globalLock());
                stores = watchStores();
            }
            Status st = it->second();
            {
                std::lock_guard<std::mutex> lock(globalLock());
                deferSavedText(stores);
            }
            if (!st) showError(st.error());
        }
        return;
    }
    bool routed = (code == 0 && view::routesClick(id)) || (code == 1 && view::routesSelect(id));
    if (!routed) return;
    if (Status st = command(id, code); !st) showError(st.error());
}

using Clock = std::chrono::steady_clock;

void animationStep() {
    static Clock::time_point last{};
    Clock::time_point now = Clock::now();
    double elapsed = last == Clock::time_point{} ? 0.033 : std::chrono::duration<double>(now - last).count();
    last = now;
    // The first call and gaps above 0.2 s count as one step of 0.033 s, so an animation does not
    // jump after a stall: 0.15 s passes unchanged, 0.5 s becomes 0.033. The time stamp above is
    // renewed even while a dialog is open.
    if (elapsed <= 0 || elapsed > 0.2) elapsed = 0.033;
    if (win().modal) return;
    animateControls(elapsed);
    for (auto& f : hooks::table().animate) f(elapsed);
}

// The report export's worker posts the wake-up message the moment its files
// are written; collecting right then spares the click up to a whole period
// of timer 1. The tick still collects too, so a wake-up that came while a
// dialog was open or the tick was running (it is not repeated) is not lost;
// a second collection finds the slot empty and does nothing.
void collectExport() {
    WindowState& w = win();
    if (w.modal || w.tickRunning || !w.exportRunning) return;
    hooks::runTimer(TickSlot::ReportExport);
}

void tickStep() {
    WindowState& w = win();
    if (w.modal || w.tickRunning) return;
    hooks::runTimer(TickSlot::CatalogJob);
    collectExport();
    collectStores();
    if (w.modal) return;
    w.tickRunning = true;
    program().driver.tick();
    w.tickRunning = false;
    if (!w.pendingAlert.empty()) {
        std::string text = std::move(w.pendingAlert);
        w.pendingAlert.clear();
        w.modal = true;
        showError(text);
        w.modal = false;
    }
}

// Samples whose run and recovery copy both failed are in memory alone: the
// close asks before it lets them go.
bool closeMayDropSamples() {
    std::string question;
    {
        std::lock_guard<std::mutex> lock(globalLock());
        question = program().driver.closeQuestion();
    }
    if (question.empty()) return true;
    WindowState& w = win();
    w.modal = true;
    int answer = MessageBoxW(w.hwnd, wide(question).c_str(), L"velTRACK", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    w.modal = false;
    return answer == IDYES;
}

}  // namespace

void closeMainWindow() {
    Program& p = program();
    {
        std::lock_guard<std::mutex> lock(globalLock());
        // A window closed mid-pull must not take the only copy of it along:
        // the close tells the driver, which writes every sample received
        // before close returns. It goes through the driver's one writer of
        // the file; a second writer here would share its temporary file with
        // a periodic copy still being written.
        p.receiver.close();
        p.driver.finishRecoveryWrites();
    }
    // The last change asked to be stored is on disk (or its error shown)
    // before the window goes: the writer's thread would not outlive it.
    finishStores();
    DestroyWindow(win().hwnd);
}

LRESULT CALLBACK windowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    WindowState& w = win();
    if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) relayToTooltips(h, msg, wp, lp);
    switch (msg) {
        case WM_SIZE:
            if (w.hwnd && w.uiReady) {
                LARGE_INTEGER f, t0, t1;
                QueryPerformanceFrequency(&f);
                QueryPerformanceCounter(&t0);
                layout();
                QueryPerformanceCounter(&t1);
                w.layoutMicros = (t1.QuadPart - t0.QuadPart) * 1000000 / f.QuadPart;
                InvalidateRect(h, nullptr, TRUE);
            }
            return 0;
        case WM_PAINT: paint(h); return 0;
        case WM_ERASEBKGND: return 1;
        case WM_CLOSE:
            if (w.modal || !closeMayDropSamples()) return 0;
            closeMainWindow();
            return 0;
        case WM_DESTROY:
            KillTimer(h, kTickTimer);
            KillTimer(h, kAnimationTimer);
            releasePaintBuffers();
            PostQuitMessage(0);
            return 0;
        case WM_GETMINMAXINFO: {
            auto* mm = reinterpret_cast<MINMAXINFO*>(lp);
            mm->ptMinTrackSize.x = px(1040);
            mm->ptMinTrackSize.y = px(635);
            return 0;
        }
        case WM_DRAWITEM: {
            auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
            if (di->CtlType == ODT_COMBOBOX)
                drawComboItem(*di);
            else
                drawButton(*di);
            return TRUE;
        }
        case WM_MEASUREITEM: {
            auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
            if (mi->CtlType == ODT_COMBOBOX) {
                mi->itemHeight = static_cast<UINT>(px(31));
                return TRUE;
            }
            return 0;
        }
        case WM_COMMAND: onCommand(wp, lp); return 0;
        case WM_NOTIFY: {
            LRESULT out = 0;
            if (reportNotify(reinterpret_cast<const NMHDR*>(lp), out)) return out;
            break;
        }
        case WM_TIMER:
            if (wp == kAnimationTimer) {
                if (!w.tickRunning && w.hwnd && w.width > 0 && w.height > 0) animationStep();
            } else {
                tickStep();
            }
            return 0;
        case WM_HSCROLL: {
            auto& hs = hooks::table().hscroll;
            auto it = hs.find(w.page);
            if (w.page == Page::Studio && it != hs.end() && !it->second.empty()) {
                for (auto& f : it->second) f(wp, lp);
                return 0;
            }
            break;
        }
        case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX:
            return reinterpret_cast<LRESULT>(ctrlColor(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp), true));
        case WM_CTLCOLORBTN: case WM_CTLCOLORSTATIC:
            return reinterpret_cast<LRESULT>(ctrlColor(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp), false));
        case WM_MOUSEMOVE: {
            int x = logical(GET_X_LPARAM(lp)), y = logical(GET_Y_LPARAM(lp));
            auto& cm = hooks::table().chart;
            if (w.chartDragging && cm.drag) cm.drag(x);
            if (w.page == Page::Run) {
                w.cursorX = x;
                const view::Rect& c = w.chart;
                w.cursorOverChart = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
                invalidateLogical(c);
            }
            return 0;
        }
        case WM_LBUTTONDOWN: {
            auto& cm = hooks::table().chart;
            int x = logical(GET_X_LPARAM(lp)), y = logical(GET_Y_LPARAM(lp));
            if (cm.press && cm.press(x, y)) return 0;
            // A single-line edit is only as tall as its line, centred in the
            // field card the window paints: a click on the card's rim is a
            // click into the field.
            for (Ctl id : controlIds()) {
                if (kindOf(id) != Theming::edit || !visible(id)) continue;
                view::Rect r = placedRect(id);
                if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
                    SetFocus(control(id));
                    return 0;
                }
            }
            break;
        }
        case WM_LBUTTONUP:
            if (w.chartDragging) {
                w.chartDragging = false;
                ReleaseCapture();
                return 0;
            }
            break;
        case WM_MOUSEWHEEL: {
            auto& cm = hooks::table().chart;
            if (cm.wheel && cm.wheel(wp, lp)) return 0;
            break;
        }
        case WM_CAPTURECHANGED: w.chartDragging = false; break;
        case WM_DPICHANGED: {
            // The window moved to a monitor of another DPI (or the user
            // changed the scale): new control fonts, the size Windows
            // suggests for the new DPI, and the layout again at that size.
            w.dpi = HIWORD(wp) > 0 ? HIWORD(wp) : w.dpi;
            rescaleControlFonts();
            for (Ctl id : controlIds())
                if (kindOf(id) == Theming::edit)
                    SendMessageW(control(id), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(px(7), px(7)));
            const RECT* r = reinterpret_cast<const RECT*>(lp);
            SetWindowPos(h, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            if (w.uiReady) {
                layout();
                RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
            }
            return 0;
        }
        default:
            if (msg == kLayoutTimeMessage) return static_cast<LRESULT>(w.layoutMicros);
            if (msg == kWakeMessage) {
                collectExport();
                return 0;
            }
            if (msg == kListSelectionMessage) {
                // A report list's selection change, told as a list box tells
                // it (code 1), once the list has settled.
                Ctl id = ctlOf(static_cast<int>(wp));
                if (takePendingSelection(id))
                    onCommand(MAKEWPARAM(number(id), 1), reinterpret_cast<LPARAM>(control(id)));
                return 0;
            }
            if (msg == kFrameMessage) {
                if (w.uiReady && h == w.hwnd) applyNativeFrameTheme(h);
                return 0;
            }
            break;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace vt::ui
