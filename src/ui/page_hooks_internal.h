/*
 * Declares the table of registered hooks and the functions that run them by slot or page. Hooks
 * without a run function here are reached through table().
 */
#pragma once
// The window's side of the page hooks: the lists it walks.
#include <map>

#include "ui/page_hooks.h"

namespace vt::ui::hooks {

struct Table {
    std::map<CreateSlot, std::vector<std::function<void()>>> create;
    std::map<Page, std::vector<LayoutFn>> layout;
    std::map<Page, std::vector<std::function<void()>>> shown;
    // One function per control id, unlike the lists around it.
    std::map<Ctl, CommandFn> click, select;
    std::vector<std::function<bool(Ctl, int, HWND)>> pre;
    std::map<Ctl, std::function<Status()>> dialog;
    std::map<PaintSlot, std::vector<PaintFn>> paint;
    std::map<TickSlot, std::vector<std::function<void()>>> timer;
    std::vector<std::function<void(DriverHooks&)>> driver;
    std::vector<std::function<void(double)>> animate;
    // Handlers not supplied are empty std::function objects and must be tested before a call.
    ChartMouse chart;
    std::map<Page, std::vector<std::function<void(WPARAM, LPARAM)>>> hscroll;
    std::vector<std::function<void()>> lists;
};

Table& table();

void runCreate(CreateSlot slot);
void runLayout(Page page, int W, int H);
void runShown(Page page);
bool runPaint(PaintSlot slot, HDC dc, int W, int H);
void runTimer(TickSlot slot);

}  // namespace vt::ui::hooks
