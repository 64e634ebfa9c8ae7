#include "ui/window_paint.h"

#include <chrono>

#include "ui/dpi.h"
#include "ui/draw.h"
#include "ui/page_hooks_internal.h"
#include "ui/shell.h"
#include "ui/theme.h"
#include "ui/window_state.h"
#include "view/studio_layout.h"

namespace vt::ui {

namespace {

struct BackBuffer {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    int w = 0, h = 0;
};
BackBuffer back;

// The old bitmap goes back into the DC before anything is deleted, because a selected bitmap
// cannot be deleted.
void releaseBack() {
    if (back.dc) {
        SelectObject(back.dc, back.old);
        DeleteDC(back.dc);
    }
    if (back.bitmap) DeleteObject(back.bitmap);
    back = BackBuffer{};
}

bool ensureBack(HDC target, int W, int H) {
    if (back.dc && back.w == W && back.h == H) return true;
    releaseBack();
    back.dc = CreateCompatibleDC(target);
    // Made from the target, not from the new memory DC: that one still holds its 1 x 1 monochrome
    // bitmap, and a compatible bitmap would be monochrome as well.
    back.bitmap = back.dc ? CreateCompatibleBitmap(target, W, H) : nullptr;
    if (!back.dc || !back.bitmap) {
        // Leaves the buffer empty, so the next paint tries again from the start.
        releaseBack();
        return false;
    }
    back.old = SelectObject(back.dc, back.bitmap);
    back.w = W;
    back.h = H;
    return true;
}

using Clock = std::chrono::steady_clock;

struct Stopwatch {
    PaintTimes* times;
    Clock::time_point t = Clock::now();
    // Adds the time since the previous lap to the given field and starts the next lap. Without a
    // times object it does nothing.
    void lap(double PaintTimes::*step) {
        if (!times) return;
        Clock::time_point now = Clock::now();
        times->*step += std::chrono::duration<double, std::milli>(now - t).count();
        t = now;
    }
};

void paintPage(HDC dc, int W, int H, Stopwatch& sw) {
    WindowState& w = win();
    if (w.page == Page::Run) {
        if (w.liveShown) {
            hooks::runPaint(PaintSlot::LiveScreen, dc, W, H);
            sw.lap(&PaintTimes::page);
        } else {
            hooks::runPaint(PaintSlot::Chart, dc, W, H);
            sw.lap(&PaintTimes::chart);
            hooks::runPaint(PaintSlot::Panels, dc, W, H);
            sw.lap(&PaintTimes::panels);
        }
    } else if (w.page == Page::Save) {
        hooks::runPaint(PaintSlot::SavePhoto, dc, W, H);
    } else if (w.page == Page::Quality) {
        hooks::runPaint(PaintSlot::Quality, dc, W, H);
    } else if (w.page == Page::Studio) {
        HBRUSH b = CreateSolidBrush(theme().pal.preview);
        view::PreviewRect a = view::studioPreviewArea(W, H);  // W and H are 96-DPI units here
        RECT r{a.left, a.top, a.right, a.bottom};
        FillRect(dc, &r, b);
        DeleteObject(b);
        hooks::runPaint(PaintSlot::StudioPreview, dc, W, H);
    }
    sw.lap(&PaintTimes::page);
}

}  // namespace

void paintWindow(HDC target, int W, int H, const RECT* update, PaintTimes* times) {
    if (W < 1 || H < 1) return;
    Stopwatch sw{times};
    if (!ensureBack(target, W, H)) return;
    sw.lap(&PaintTimes::buffer);
    HDC dc = back.dc;
    // The painters start from a device context as a new one comes: the
    // kept one must not carry a font, pen or clip over from the last paint.
    int saved = SaveDC(dc);
    {
        // The painters draw in 96-DPI units; the scope scales them to the
        // buffer, which is in device pixels. The copy below is not scaled:
        // the DC is restored first.
        DpiScope dpi(dc, RECT{0, 0, W, H});
        RECT l = dpi.logicalRect();
        PaintScope scope;
        paintShell(dc, l.right, l.bottom);
        sw.lap(&PaintTimes::shell);
        paintPage(dc, l.right, l.bottom, sw);
    }
    RestoreDC(dc, saved);
    // The window's DC is clipped to the update region anyway; a chart-only
    // repaint (a mouse move) then copies the chart, not the whole window.
    RECT r = update ? *update : RECT{0, 0, W, H};
    BitBlt(target, r.left, r.top, r.right - r.left, r.bottom - r.top, dc, r.left, r.top, SRCCOPY);
    sw.lap(&PaintTimes::copy);
}

void releasePaintBuffers() { releaseBack(); }

}  // namespace vt::ui
