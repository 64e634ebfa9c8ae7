/*
 * Runs a control's event under the global lock: command brings the run state up to date, picks a
 * handler, runs it and syncs again. Selections go to the hook table alone; clicks pass
 * view::clickGuard first, then go to the table's row for the id or, without one, to ownClick.
 * Handlers report failure through the returned Status. As the lock is a plain std::mutex, nothing
 * reached from a handler may call command or armIdle on the same thread.
 */
#include "ui/command.h"

#include <mutex>

#include "app/settings.h"
#include "capture/global_lock.h"
#include "ui/page_hooks_internal.h"
#include "ui/pages.h"
#include "ui/program.h"
#include "ui/dpi.h"
#include "ui/list_views.h"
#include "ui/registry.h"
#include "ui/theme.h"
#include "ui/window_state.h"
#include "view/command_guards.h"
#include "view/status_currency.h"
#include "view/visibility_rules.h"

namespace vt::ui {

namespace {

// A whole number as typed, 0 for anything else.
int wholeNumber(const std::string& s) {
    // Blanks are trimmed at both ends only: " 9600 " gives 9600, while "96 00", "-5" and an empty
    // field give 0.
    std::size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
    if (b == std::string::npos) return 0;
    long long v = 0;
    for (std::size_t i = b; i <= e; ++i) {
        if (s[i] < '0' || s[i] > '9') return 0;
        v = v * 10 + (s[i] - '0');
        // Tested after each digit, so a long row of digits ends here before v can overflow;
        // 100000000 still passes, 100000001 gives 0.
        if (v > 100000000) return 0;
    }
    return static_cast<int>(v);
}

void repaintChart() {
    invalidateLogical(win().chart);
}

void dismissLive() {
    win().liveDismissed = true;
    updateLiveVisibility();
}

// Only ConnectConfigure reads the rate field; ConnectPlain passes 0. The port is remembered only
// once connect has succeeded, and an error handed to the callback becomes status text while the
// command still returns success.
Status connectFromPage(Ctl id) {
    Program& p = program();
    std::string port = get(Ctl::Port);
    int baud = wholeNumber(get(Ctl::Baud));
    int rate = id == Ctl::ConnectConfigure ? wholeNumber(get(Ctl::Rate)) : 0;
    if (auto st = p.receiver.connect(port, baud, rate); !st) return st;
    rememberGPS(p.app, port, baud, [](const Error& e) { setStatus(e.message); });
    return {};
}

// Connects without asking only when the refreshed list holds exactly one port, at 115200 and 25.
// With none or several it opens the Gps page and returns the message as a failure.
Status connectFromRun() {
    Program& p = program();
    refreshPorts();
    HWND list = control(Ctl::Port);
    if (list && SendMessageW(list, CB_GETCOUNT, 0, 0) == 1) {
        std::string port = get(Ctl::Port);
        if (auto st = p.receiver.connect(port, 115200, 25); !st) return st;
        rememberGPS(p.app, port, 115200, [](const Error& e) { setStatus(e.message); });
        return {};
    }
    switchPage(Page::Gps);
    return fail("Wybierz port COM odbiornika GPS");
}

Status optionSwitch(Ctl id, const char* marker) {
    AppState& st = program().app;
    bool box = checked(id);
    if (auto s = changeOption(st, marker, box); !s) {
        // The box already shows the new tick, so after a failure it is set back to what AppState
        // holds. Every id but OpenReportsOption is restored from countdown5, so a third option
        // needs its own field here.
        setChecked(id, id == Ctl::OpenReportsOption ? st.openReportsAfterExport : st.countdown5);
        return s;
    }
    return {};
}

Status ownClick(Ctl id, bool& handled) {
    handled = true;
    Program& p = program();
    switch (id) {
        case Ctl::TabRun: case Ctl::SaveBack: switchPage(Page::Run); return {};
        case Ctl::TabVehicle: case Ctl::ToSave: switchPage(Page::Save); return {};
        case Ctl::TabArchive: switchPage(Page::Db); return {};
        case Ctl::TabGps: switchPage(Page::Gps); return {};
        case Ctl::ThemeSwitch: {
            Status st = toggleTheme();
            // Posted, not sent: the message waits in the queue instead of being handled inside
            // this call, while the lock is held.
            PostMessageW(win().hwnd, kFrameMessage, 0, 0);
            repaintAll();
            return st;
        }
        case Ctl::StopCancel:
            dismissLive();
            p.driver.stopOrCancel();
            syncRunState();
            // dismissLive updated the visibility before the driver stopped; this second pass uses
            // the state after syncRunState.
            updateLiveVisibility();
            repaintChart();
            return {};
        case Ctl::ConnectGps: return connectFromRun();
        case Ctl::RefreshPorts: refreshPorts(); return {};
        case Ctl::ConnectConfigure: case Ctl::ConnectPlain: return connectFromPage(id);
        case Ctl::Disconnect:
            p.receiver.close();
            setStatus(view::kLinkClosedStatus);
            return {};
        case Ctl::Advanced:
            layout();
            showAdvanced();
            // The field cards behind the edits moved with them.
            InvalidateRect(win().hwnd, nullptr, FALSE);
            return {};
        case Ctl::Live: {
            win().liveDismissed = false;
            return setLiveEnabled(!win().liveEnabled);
        }
        case Ctl::BackToChart: dismissLive(); return {};
        case Ctl::Stock: case Ctl::Modified:
            // Stock is entry 1 of the list and Modified entry 0. CB_SETCURSEL sends no selection
            // notification, so both buttons are invalidated here.
            if (HWND h = control(Ctl::RunKind)) SendMessageW(h, CB_SETCURSEL, id == Ctl::Stock ? 1 : 0, 0);
            for (Ctl b : {Ctl::Stock, Ctl::Modified})
                if (HWND h = control(b)) InvalidateRect(h, nullptr, FALSE);
            return {};
        case Ctl::LiveOption: {
            bool box = checked(Ctl::LiveOption);
            win().liveDismissed = false;
            if (auto s = setLiveEnabled(box); !s) {
                // On failure the box returns to liveEnabled, the state in force, not to the
                // opposite of the click.
                setChecked(Ctl::LiveOption, win().liveEnabled);
                return s;
            }
            return {};
        }
        case Ctl::Countdown5: return optionSwitch(Ctl::Countdown5, kCountdown5Marker);
        case Ctl::OpenReportsOption: return optionSwitch(Ctl::OpenReportsOption, kExportsNoOpenMarker);
        default: handled = false; return {};
    }
}

view::GuardInputs guardInputs() {
    Program& p = program();
    view::GuardInputs in;
    in.busy = p.busy();
    in.performanceActive = p.receiver.performance.running;
    in.port = get(Ctl::Port);
    in.archiveSelected = selectedCount(Ctl::ArchiveList);
    return in;
}

}  // namespace

Status command(Ctl id, int code) {
    std::lock_guard<std::mutex> lock(globalLock());
    // Taken before the handler and passed to deferSavedText after it, so the pair brackets
    // whatever the handler does.
    const StoreWatch stores = watchStores();
    syncRunState();
    auto& t = hooks::table();
    Status result;
    if (code == 1) {
        auto it = t.select.find(id);
        if (it != t.select.end()) result = it->second(id);
    } else {
        view::GuardResult g = view::clickGuard(id, guardInputs());
        // A refused or ignored click returns before any handler, and skips the closing sync and
        // deferSavedText too.
        if (g.outcome == view::GuardOutcome::Refuse) return fail(g.message);
        if (g.outcome == view::GuardOutcome::Ignore) return {};
        // A page's own row wins over the window's, so a later issue can
        // take over an id this file only knows in a simple form.
        auto it = t.click.find(id);
        if (it != t.click.end()) {
            result = it->second(id);
        } else {
            bool handled = false;
            result = ownClick(id, handled);
        }
    }
    // Reached after a failed handler as well, since it may have changed the run state before
    // failing.
    syncRunState();
    deferSavedText(stores);
    return result;
}

// The answer holds only for the moment of the call, as the lock is released on return.
bool armIdle() {
    std::lock_guard<std::mutex> lock(globalLock());
    return !program().busy();
}

}  // namespace vt::ui
