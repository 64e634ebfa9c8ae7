#pragma once
// The window's DPI: every layout and painter works in 96-DPI units, and
// this is where they meet device pixels. Placing a control, painting into
// the back buffer or a control's own DC, a mouse position and an invalid
// rectangle all go through here.
#include <windows.h>

#include "view/dpi_scale.h"

namespace vt::ui {

// The DPI of the window's monitor (per-monitor aware), or the system's
// where the system has no per-window DPI.
int dpiOf(HWND h);
int systemDpi();

int px(int logical);
int logical(int device);
RECT pxRect(const view::Rect& r);

// The client size in 96-DPI units.
SIZE logicalClient(HWND h);

// Scales a device context's drawing by the window's DPI for its lifetime,
// so a painter given 96-DPI coordinates draws crisp text and strokes at the
// device's size (fonts are rasterised at the scaled height, never
// stretched). `logicalRect` is the device rectangle in 96-DPI units.
class DpiScope {
public:
    DpiScope(HDC dc, const RECT& device);
    ~DpiScope();
    DpiScope(const DpiScope&) = delete;
    DpiScope& operator=(const DpiScope&) = delete;
    RECT logicalRect() const { return logical_; }

private:
    HDC dc_;
    int saved_ = 0;
    RECT logical_{};
};

// The font a child control is given: the painter's 96-DPI font made again
// at the window's DPI (the system draws edits, labels and lists in device
// pixels). Kept per DPI; `setControlFont` records the 96-DPI font, so a
// DPI change can give every control its font again.
HFONT deviceFont(HFONT font96);
void setControlFont(HWND h, HFONT font96);
// After a DPI change: new fonts for every control that got one, the old
// device fonts freed.
void rescaleControlFonts();

// InvalidateRect of a 96-DPI rectangle of the main window.
void invalidateLogical(const view::Rect& r, bool erase = false);

}  // namespace vt::ui
