#pragma once
// The palette in effect, the fonts and brushes made from it, and the theme
// switch. GDI objects are created on the UI thread and live for the run
// (the brushes are made again when the palette changes).
#include <windows.h>

#include "view/theme_palette.h"

namespace vt::ui {

struct Theme {
    bool light = false;
    view::Palette pal{};
    HBRUSH backgroundBrush = nullptr, cardBrush = nullptr, fieldBrush = nullptr;
    HFONT controlFont = nullptr, valueFont = nullptr, monoFont = nullptr, wordmarkFont = nullptr,
          titleFont = nullptr, smallFont = nullptr, buttonFont = nullptr, panelFigureFont = nullptr,
          panelLabelFont = nullptr, liveBigFont = nullptr, liveMidFont = nullptr, liveUnitFont = nullptr,
          largeFigureFont = nullptr, largeLightFont = nullptr;
    bool gdiplus = false;
    ULONG_PTR gdiplusToken = 0;
};

Theme& theme();

HFONT newFont(const wchar_t* face, int height, int weight, bool italic = false);
// The three start-up fonts (control, value, mono).
void createStartupFonts();
// The other fonts and the palette; the theme flag must be loaded first.
void initTheme();
// Recreates the three brushes for the current flag.
void applyPalette();
// "Motyw": flips, applies and stores the theme; the store error is returned
// with the new theme kept for this run.
Status toggleTheme();

// GDI+ start-up and shut-down; a failure leaves it off.
void startGraphics();
void stopGraphics();

}  // namespace vt::ui
