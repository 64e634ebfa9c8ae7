/*
 * Declares the shared registration table and the functions that replay parts of it. Entries held
 * in vectors run in the order they were added, while maps from an id to a single function keep
 * just the last one registered.
 */
#pragma once
// The window's side of the page hooks: the lists it walks.
#include <map>

#include "ui/page_hooks.h"

namespace vt::ui::hooks {

struct Table {
    std::map<CreateSlot, std::vector<std::function<void()>>> create;
    std::map<std::string, std::vector<LayoutFn>> layout;
    std::map<std::string, std::vector<std::function<void()>>> shown;
    std::map<int, CommandFn> click, select;
    std::vector<std::function<bool(int, int, HWND)>> pre;
    std::map<int, std::function<Status()>> dialog;
    std::map<PaintSlot, std::vector<PaintFn>> paint;
    std::map<TickSlot, std::vector<std::function<void()>>> timer;
    std::vector<std::function<void(DriverHooks&)>> driver;
    std::vector<std::function<void(double)>> animate;
    // A single set of handlers: a later onChartMouse replaces all three functions, including those
    // left empty.
    ChartMouse chart;
    std::map<std::string, std::vector<std::function<void(WPARAM, LPARAM)>>> hscroll;
    std::vector<std::function<void()>> lists;
};

Table& table();

void runCreate(CreateSlot slot);
void runLayout(const std::string& page, int W, int H);
void runShown(const std::string& page);
bool runPaint(PaintSlot slot, HDC dc, int W, int H);
void runTimer(TickSlot slot);

}  // namespace vt::ui::hooks
