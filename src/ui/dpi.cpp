/*
 * Converts between 96-DPI layout units and device pixels and keeps the controls' fonts in step
 * with the DPI. The conversions, DpiScope and the font cache read win().dpi, so it must hold the
 * new value before they are used after a DPI change. rescaleControlFonts must then come before any
 * other deviceFont call, because deviceFont, on seeing a new DPI, frees fonts that controls may
 * still have selected.
 */
#include "ui/dpi.h"

#include <map>
#include <vector>

#include "ui/window_state.h"

namespace vt::ui {

namespace {

using DpiForWindow = UINT(WINAPI*)(HWND);
using DpiForSystem = UINT(WINAPI*)();

// Looked up at run time, so a Windows without the function still starts the program; the result is
// then null and the caller must test it.
template <typename F>
F user32(const char* name) {
    HMODULE m = GetModuleHandleW(L"user32.dll");
    return m ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m, name))) : nullptr;
}

int screenDpi() {
    HDC dc = GetDC(nullptr);
    int d = dc ? GetDeviceCaps(dc, LOGPIXELSX) : view::kBaseDpi;
    if (dc) ReleaseDC(nullptr, dc);
    return d > 0 ? d : view::kBaseDpi;
}

struct Fonts {
    int dpi = 0;
    std::map<HFONT, HFONT> made;        // 96-DPI font → device font at `dpi`
    std::map<HWND, HFONT> controls;     // control → its 96-DPI font
};
Fonts& fonts() {
    static Fonts f;
    return f;
}

}  // namespace

int systemDpi() {
    static DpiForSystem f = user32<DpiForSystem>("GetDpiForSystem");
    if (f) {
        UINT d = f();
        if (d > 0) return static_cast<int>(d);
    }
    return screenDpi();
}

int dpiOf(HWND h) {
    // Windows before 10 (1607) have no per-window DPI: the system's holds.
    static DpiForWindow f = user32<DpiForWindow>("GetDpiForWindow");
    if (f && h) {
        UINT d = f(h);
        if (d > 0) return static_cast<int>(d);
    }
    return systemDpi();
}

int px(int v) { return view::toDevice(v, win().dpi); }
int logical(int v) { return view::toLogical(v, win().dpi); }

RECT pxRect(const view::Rect& r) {
    view::Rect d = view::toDevice(r, win().dpi);
    return RECT{d.left, d.top, d.right, d.bottom};
}

SIZE logicalClient(HWND h) {
    RECT rc{};
    GetClientRect(h, &rc);
    return SIZE{logical(rc.right), logical(rc.bottom)};
}

// Lets painters draw in 96-DPI units: at 144 DPI k is 1.5, so a logical x of 10 lands on pixel 15.
// At 96 DPI the DC is left as it is.
DpiScope::DpiScope(HDC dc, const RECT& device) : dc_(dc) {
    int dpi = win().dpi;
    view::Rect l = view::coverLogical({device.left, device.top, device.right, device.bottom}, dpi);
    logical_ = RECT{l.left, l.top, l.right, l.bottom};
    if (dpi == view::kBaseDpi) return;
    saved_ = SaveDC(dc);
    // SetWorldTransform fails on a DC that is not in advanced mode.
    SetGraphicsMode(dc, GM_ADVANCED);
    float k = static_cast<float>(dpi) / view::kBaseDpi;
    XFORM x{k, 0, 0, k, 0, 0};
    SetWorldTransform(dc, &x);
}

DpiScope::~DpiScope() {
    if (saved_) RestoreDC(dc_, saved_);
}

// The caller must not delete the result: it is either font96 itself (at 96 DPI or when creation
// fails) or a font the cache owns and frees after a DPI change.
HFONT deviceFont(HFONT font96) {
    if (!font96) return nullptr;
    Fonts& f = fonts();
    int dpi = win().dpi;
    if (dpi == view::kBaseDpi) return font96;
    if (f.dpi != dpi) {
        for (auto& [from, made] : f.made) DeleteObject(made);
        f.made.clear();
        f.dpi = dpi;
    }
    auto it = f.made.find(font96);
    if (it != f.made.end()) return it->second;
    LOGFONTW lf{};
    if (!GetObjectW(font96, sizeof lf, &lf)) return font96;
    // The sign is kept because GDI reads a negative height as character height and a positive one
    // as cell height.
    lf.lfHeight = lf.lfHeight < 0 ? -view::fontHeight(-lf.lfHeight, dpi) : view::fontHeight(lf.lfHeight, dpi);
    lf.lfWidth = view::toDevice(lf.lfWidth, dpi);
    HFONT made = CreateFontIndirectW(&lf);
    if (!made) return font96;
    f.made[font96] = made;
    return made;
}

void setControlFont(HWND h, HFONT font96) {
    if (!h || !font96) return;
    fonts().controls[h] = font96;
    SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(deviceFont(font96)), FALSE);
}

void rescaleControlFonts() {
    Fonts& f = fonts();
    // The old device fonts stay selected in the controls until each has
    // its new one, so they are freed only afterwards.
    std::map<HFONT, HFONT> old;
    old.swap(f.made);
    f.dpi = win().dpi;
    // Controls are not taken out of the map when destroyed, so dead handles are skipped.
    for (auto& [h, font96] : f.controls)
        if (IsWindow(h)) SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(deviceFont(font96)), TRUE);
    for (auto& [from, made] : old) DeleteObject(made);
}

void invalidateLogical(const view::Rect& r, bool erase) {
    RECT d = pxRect(r);
    InvalidateRect(win().hwnd, &d, erase ? TRUE : FALSE);
}

}  // namespace vt::ui
