#pragma once
// The drawing primitives every painter uses. Colours are COLORREFs,
// rectangles (left, top, right, bottom). Primitives that use GDI+ fall back
// to plain GDI when it is off, refused, or the safe user interface is on.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "view/chart_draw.h"
#include "view/layout_geometry.h"
#include "view/theme_palette.h"
#include "ui/ids.h"

namespace Gdiplus {
class Graphics;
class Pen;
}

namespace vt::ui {

using view::Colour;
using view::Rect;

// An anti-aliased GDI+ surface on dc, or null (GDI+ off or safe UI).
std::unique_ptr<Gdiplus::Graphics> graphics(HDC dc);

// Making a GDI+ surface costs more than most of the shapes drawn on it, so
// the primitives share one per device context for the length of a paint.
// Every paint that uses them holds a PaintScope: when it ends the shared
// surface goes, before its device context is released and its handle can
// come back for another one.
class PaintScope {
public:
    PaintScope() = default;
    ~PaintScope();
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
};

void fill(HDC dc, const Rect& r, Colour c);
void line(HDC dc, int x0, int y0, int x1, int y1);
struct PenScope {
    HDC dc;
    HPEN pen, old;
    ~PenScope();
};
std::unique_ptr<PenScope> pen(HDC dc, int width, Colour c);

void text(HDC dc, int x, int y, const std::string& s, Colour c);
void leftText(HDC dc, const Rect& r, const std::string& s, HFONT font, Colour c);
void center(HDC dc, const Rect& r, const std::string& s, HFONT font, Colour c);
void rightText(HDC dc, const Rect& r, const std::string& s, HFONT font, Colour c);
int extent(HDC dc, const std::string& s);

void roundedRect(HDC dc, const Rect& r, int radius, Colour fillColour, Colour border);
void gradientCard(HDC dc, const Rect& r, int radius, Colour top, Colour bottom, Colour border);
void surface(HDC dc, const Rect& r, int radius, Colour c, Colour border);
void solidPoly(HDC dc, const std::vector<POINT>& pts, Colour c);
// pts filled in c at opacity alpha (0–255), without anti-aliasing: an area
// seen through. Without GDI+ (the safe interface) a hatch in c stands in.
void translucentPolygon(HDC dc, const std::vector<view::FPoint>& pts, Colour c, std::uint8_t alpha);
// Anti-aliased polyline clipped to clip; false when the caller must draw
// it with GDI (no GDI+).
bool traceAA(HDC dc, const std::vector<POINT>& pts, Colour c, bool dashed, const Rect& clip);

// Lines and ellipses of the small glyphs, with GDI+ when it is there.
class GlyphPainter {
public:
    GlyphPainter(HDC dc, Colour c);
    ~GlyphPainter();
    void line(int x0, int y0, int x1, int y1);
    // The joined segments of one stroke.
    void polyline(const std::vector<POINT>& pts);
    void ellipse(int l, int t, int r, int b);

private:
    HDC dc_;
    Gdiplus::Graphics* g_;  // the paint's shared surface, or null
    std::unique_ptr<Gdiplus::Pen> gpen_;
    HPEN pen_ = nullptr, oldPen_ = nullptr;
    HGDIOBJ oldBrush_ = nullptr;
};

// The line glyph of a button id around (cx, cy); false for ids without one.
bool actionIcon(HDC dc, Ctl id, int cx, int cy, Colour c);
bool hasActionIcon(Ctl id);
void carbonTexture(HDC dc, const Rect& r);
// "vel" in the text colour followed by "TRACK" in red; centred on the point
// when asked.
void logo(HDC dc, int x, int y, HFONT font, bool centred);

}  // namespace vt::ui
