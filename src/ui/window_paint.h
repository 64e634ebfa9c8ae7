#pragma once
// The main window's paint: the shell and the page's painters into one
// off-screen bitmap, then a single copy to the window, so nothing flickers.
#include <windows.h>

namespace vt::ui {

// Milliseconds spent in each step, added up over paints (the benchmark).
struct PaintTimes {
    double buffer = 0, shell = 0, page = 0, chart = 0, panels = 0, copy = 0;
};

// Paints a client area of W x H onto target (a window or any device
// context); only the update rectangle, when given, is copied. The
// off-screen bitmap is kept for the next paint of the same size: making and
// first touching a bitmap of a maximised window costs more under Wine than
// drawing into one.
void paintWindow(HDC target, int W, int H, const RECT* update = nullptr, PaintTimes* times = nullptr);
// Frees the off-screen bitmap (the window's end, a benchmark's cold paint).
void releasePaintBuffers();

}  // namespace vt::ui
