/*
 * Keeps one theme object for the whole program and fills it with fonts, palette, brushes and the
 * GDI+ state. The palette follows from the light flag alone, and the brushes follow from the
 * palette, so both are replaced together on a switch.
 */
#include "ui/theme.h"

#include "ui/gdiplus_include.h"

#include "app/app_state.h"

namespace vt::ui {

Theme& theme() {
    static Theme t;
    return t;
}

HFONT newFont(const wchar_t* face, int height, int weight, bool italic) {
    // The negative height asks for the character height without the internal leading; a positive
    // one would mean the whole cell and give smaller letters.
    return CreateFontW(-height, 0, 0, 0, weight, italic ? TRUE : FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
}

void createStartupFonts() {
    Theme& t = theme();
    t.controlFont = newFont(L"Segoe UI", 16, 400);
    t.valueFont = newFont(L"Segoe UI", 19, 600);
    t.monoFont = newFont(L"Consolas", 13, 400);
}

void initTheme() {
    Theme& t = theme();
    t.wordmarkFont = newFont(L"Segoe UI", 27, 750, true);
    t.titleFont = newFont(L"Segoe UI", 20, 650);
    t.smallFont = newFont(L"Segoe UI", 13, 400);
    t.buttonFont = newFont(L"Segoe UI", 15, 600);
    t.panelFigureFont = newFont(L"Segoe UI", 31, 700);
    t.panelLabelFont = newFont(L"Segoe UI", 14, 600);
    t.liveBigFont = newFont(L"Segoe UI", 64, 750);
    t.liveMidFont = newFont(L"Segoe UI", 38, 750);
    t.liveUnitFont = newFont(L"Segoe UI", 46, 650);
    t.largeFigureFont = newFont(L"Segoe UI", 82, 750);
    t.largeLightFont = newFont(L"Segoe UI", 39, 350);
    applyPalette();
}

void applyPalette() {
    Theme& t = theme();
    t.pal = view::palette(t.light);
    for (HBRUSH* b : {&t.backgroundBrush, &t.cardBrush, &t.fieldBrush})
        if (*b) DeleteObject(*b);
    t.backgroundBrush = CreateSolidBrush(t.pal.background);
    t.cardBrush = CreateSolidBrush(t.pal.card);
    t.fieldBrush = CreateSolidBrush(t.pal.field);
}

Status toggleTheme() {
    Theme& t = theme();
    t.light = !t.light;
    applyPalette();
    return view::saveTheme(app().dataDir, t.light);
}

void startGraphics() {
    Gdiplus::GdiplusStartupInput in;
    Theme& t = theme();
    t.gdiplus = Gdiplus::GdiplusStartup(&t.gdiplusToken, &in, nullptr) == Gdiplus::Ok;
}

void stopGraphics() {
    Theme& t = theme();
    // Shuts down only after a successful start; clearing the flag makes a second call do nothing.
    if (t.gdiplus) Gdiplus::GdiplusShutdown(t.gdiplusToken);
    t.gdiplus = false;
}

}  // namespace vt::ui
