#pragma once
// The title bar in the colours of the theme, through the Desktop Window
// Manager when the system has it.
#include <windows.h>

namespace vt::ui {

void applyNativeFrameTheme(HWND h);

}  // namespace vt::ui
