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
    std::size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
    if (b == std::string::npos) return 0;
    long long v = 0;
    for (std::size_t i = b; i <= e; ++i) {
        if (s[i] < '0' || s[i] > '9') return 0;
        v = v * 10 + (s[i] - '0');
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

Status connectFromPage(int id) {
    Program& p = program();
    std::string port = get(91);
    int baud = wholeNumber(get(94));
    int rate = id == 97 ? wholeNumber(get(96)) : 0;
    if (auto st = p.receiver.connect(port, baud, rate); !st) return st;
    rememberGPS(p.app, port, baud, [](const Error& e) { setStatus(e.message); });
    return {};
}

Status connectFromRun() {
    Program& p = program();
    refreshPorts();
    HWND list = control(91);
    if (list && SendMessageW(list, CB_GETCOUNT, 0, 0) == 1) {
        std::string port = get(91);
        if (auto st = p.receiver.connect(port, 115200, 25); !st) return st;
        rememberGPS(p.app, port, 115200, [](const Error& e) { setStatus(e.message); });
        return {};
    }
    switchPage("gps");
    return fail("Wybierz port COM odbiornika GPS");
}

Status optionSwitch(int id, const char* marker) {
    AppState& st = program().app;
    bool box = checked(id);
    if (auto s = changeOption(st, marker, box); !s) {
        setChecked(id, id == 179 ? st.openReportsAfterExport : st.countdown5);
        return s;
    }
    return {};
}

Status ownClick(int id, bool& handled) {
    handled = true;
    Program& p = program();
    switch (id) {
        case 1: case 71: switchPage("run"); return {};
        case 2: case 28: switchPage("save"); return {};
        case 3: switchPage("db"); return {};
        case 4: switchPage("gps"); return {};
        case 5: {
            Status st = toggleTheme();
            PostMessageW(win().hwnd, kFrameMessage, 0, 0);
            repaintAll();
            return st;
        }
        case 26:
            dismissLive();
            p.driver.stopOrCancel();
            syncRunState();
            updateLiveVisibility();
            repaintChart();
            return {};
        case 39: return connectFromRun();
        case 92: refreshPorts(); return {};
        case 97: case 101: return connectFromPage(id);
        case 98:
            p.receiver.close();
            setStatus(view::kLinkClosedStatus);
            return {};
        case 131:
            layout();
            showAdvanced();
            // The field cards behind the edits moved with them.
            InvalidateRect(win().hwnd, nullptr, FALSE);
            return {};
        case 155: {
            win().liveDismissed = false;
            return setLiveEnabled(!win().liveEnabled);
        }
        case 162: dismissLive(); return {};
        case 164: case 165:
            if (HWND h = control(23)) SendMessageW(h, CB_SETCURSEL, id == 164 ? 1 : 0, 0);
            for (int b : {164, 165})
                if (HWND h = control(b)) InvalidateRect(h, nullptr, FALSE);
            return {};
        case 177: {
            bool box = checked(177);
            win().liveDismissed = false;
            if (auto s = setLiveEnabled(box); !s) {
                setChecked(177, win().liveEnabled);
                return s;
            }
            return {};
        }
        case 178: return optionSwitch(178, kCountdown5Marker);
        case 179: return optionSwitch(179, kExportsNoOpenMarker);
        default: handled = false; return {};
    }
}

view::GuardInputs guardInputs() {
    Program& p = program();
    view::GuardInputs in;
    in.busy = p.busy();
    in.performanceActive = p.receiver.performance.running;
    in.port = get(91);
    in.archiveSelected = selectedCount(81);
    return in;
}

}  // namespace

Status command(int id, int code) {
    std::lock_guard<std::mutex> lock(globalLock());
    syncRunState();
    auto& t = hooks::table();
    Status result;
    if (code == 1) {
        auto it = t.select.find(id);
        if (it != t.select.end()) result = it->second(id);
    } else {
        view::GuardResult g = view::clickGuard(id, guardInputs());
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
    syncRunState();
    return result;
}

bool armIdle() {
    std::lock_guard<std::mutex> lock(globalLock());
    return !program().busy();
}

}  // namespace vt::ui
