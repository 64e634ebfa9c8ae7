#pragma once
#include <windows.h>

namespace vt::ui {

LRESULT CALLBACK windowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
// Closing: the recovery copy of a capture in progress, the link closed
// under the lock, then the window destroyed.
void closeMainWindow();

}  // namespace vt::ui
