/*
 * Stores the functions that pages register and calls them when the window reaches the matching
 * place. The registering functions fill one shared table during static initialisation; the run
 * functions and refreshLists walk it later, calling entries in the order they were added. Several
 * pages can add to the same slot or page, but a click, select or dialog id and the chart mouse
 * hold one entry, where the last registration wins. Nothing here takes a lock, so each hook runs
 * under whatever its caller holds.
 */
#include "ui/page_hooks_internal.h"

namespace vt::ui {

namespace hooks {

Table& table() {
    // Function-local: registrations run during static initialisation of
    // other files, in an order the linker picks.
    static Table t;
    return t;
}

void runCreate(CreateSlot slot) {
    // A slot nobody registered for gets an empty list from operator[], so the loop does nothing.
    for (auto& f : table().create[slot]) f();
}
void runLayout(Page page, int W, int H) {
    // find, unlike operator[], adds no empty entry for a page without hooks.
    auto it = table().layout.find(page);
    if (it == table().layout.end()) return;
    for (auto& f : it->second) f(W, H);
}
void runShown(Page page) {
    auto it = table().shown.find(page);
    if (it == table().shown.end()) return;
    for (auto& f : it->second) f();
}
bool runPaint(PaintSlot slot, HDC dc, int W, int H) {
    auto it = table().paint.find(slot);
    // False tells the caller that nothing was painted for this slot.
    if (it == table().paint.end() || it->second.empty()) return false;
    for (auto& f : it->second) f(dc, W, H);
    return true;
}
void runTimer(TickSlot slot) {
    for (auto& f : table().timer[slot]) f();
}

}  // namespace hooks

void onCreate(CreateSlot slot, std::function<void()> create) { hooks::table().create[slot].push_back(std::move(create)); }
void onLayout(Page page, LayoutFn fn) { hooks::table().layout[page].push_back(std::move(fn)); }
void onPageShown(Page page, std::function<void()> fn) { hooks::table().shown[page].push_back(std::move(fn)); }
void onClick(Ctl id, CommandFn fn) { hooks::table().click[id] = std::move(fn); }
void onSelect(Ctl id, CommandFn fn) { hooks::table().select[id] = std::move(fn); }
void onPreCommand(std::function<bool(Ctl, int, HWND)> fn) { hooks::table().pre.push_back(std::move(fn)); }
void onDialogAction(Ctl id, std::function<Status()> fn) { hooks::table().dialog[id] = std::move(fn); }
void onPaint(PaintSlot slot, PaintFn fn) { hooks::table().paint[slot].push_back(std::move(fn)); }
void onTimerStep(TickSlot slot, std::function<void()> fn) { hooks::table().timer[slot].push_back(std::move(fn)); }
void onDriverHooks(std::function<void(DriverHooks&)> fn) { hooks::table().driver.push_back(std::move(fn)); }
void onAnimate(std::function<void(double)> fn) { hooks::table().animate.push_back(std::move(fn)); }
// Replaces all three handlers together, so one page has to supply the whole set.
void onChartMouse(ChartMouse m) { hooks::table().chart = std::move(m); }
void onHScroll(Page page, std::function<void(WPARAM, LPARAM)> fn) {
    hooks::table().hscroll[page].push_back(std::move(fn));
}
void onRefreshLists(std::function<void()> fn) { hooks::table().lists.push_back(std::move(fn)); }
void refreshLists() {
    for (auto& f : hooks::table().lists) f();
}

}  // namespace vt::ui
