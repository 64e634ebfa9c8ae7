#include "ui/tab_stops.h"

#include <windows.h>

#include <vector>

#include "ui/registry.h"
#include "ui/window_state.h"
#include "view/tab_order.h"

namespace vt::ui {

void applyTabOrder() {
    WindowState& w = win();
    // The page's tab stops whether shown or not (the advanced settings, the
    // live screen's buttons come and go without a layout), the header's,
    // and whatever code has shown of the others.
    std::vector<view::TabStop> stops;
    for (Ctl id : controlIds()) {
        HWND h = control(id);
        if (!h) continue;
        LONG style = GetWindowLongW(h, GWL_STYLE);
        if (!(style & WS_TABSTOP)) continue;
        if (!tagOf(id).shownOn(w.page) && !(style & WS_VISIBLE)) continue;
        view::Rect r = placedRect(id);
        if (r.width() <= 0 || r.height() <= 0) continue;
        stops.push_back({id, r, kindOf(id) == Theming::combo});
    }
    std::vector<Ctl> order = view::tabOrder(std::move(stops));
    // A resize that leaves the rows as they were costs the sort alone.
    static std::vector<Ctl> applied;
    if (order == applied) return;
    HWND after = HWND_TOP;
    for (Ctl id : order) {
        HWND h = control(id);
        SetWindowPos(h, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
        after = h;
    }
    applied = std::move(order);
}

}  // namespace vt::ui
