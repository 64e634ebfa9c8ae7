#pragma once
// The window's shell, the first step of every paint: background, header
// band with the wordmark, accent line, status band, the page frame and the
// field cards behind the edits.
#include <windows.h>

namespace vt::ui {

void paintShell(HDC dc, int W, int H);
void paintProHeader(HDC dc, int W);
// The shape of the active tab.
void navTab(HDC dc, int l, int t, int r, int b, unsigned colour);

}  // namespace vt::ui
