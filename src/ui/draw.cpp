/*
 * Turns text, shapes, small icons and themed cards into GDI calls, using GDI+ where it is
 * available. Most GDI+ shapes here ask surfaceFor for one surface, which is kept with its device
 * context until another context is painted or a PaintScope ends. Because that surface is shared,
 * code that changes its clip or smoothing puts it back before returning. When no surface is given,
 * or a checked GDI+ call fails, the shape is drawn with pens, brushes and regions instead.
 * Captions go through drawText, which hands strings containing shape glyphs to drawRuns and leaves
 * the others to the system's own text layout.
 */
#include "ui/draw.h"

#include "ui/gdiplus_include.h"
#include "ui/theme.h"
#include "ui/window_state.h"
#include "view/shape_glyphs.h"
#include "view/stroke_pieces.h"

#include <algorithm>
#include <cmath>

namespace vt::ui {

namespace {

// Alpha is fixed at 255, so this suits opaque pens and brushes only; translucentPolygon builds its
// own colour.
Gdiplus::Color gp(Colour c) {
    return Gdiplus::Color(255, static_cast<BYTE>(view::red(c)), static_cast<BYTE>(view::green(c)),
                          static_cast<BYTE>(view::blue(c)));
}

RECT winRect(const Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

// Declared ahead because drawRuns draws its star with it, while the body needs surfaceFor, which
// comes later.
void solidPolygon(HDC dc, const std::vector<view::FPoint>& pts, Colour c);

// A caption with glyphs drawn as shapes: the runs are measured in the
// selected font, laid out as DrawTextW would align them, the text runs
// written and the glyphs drawn at the font's size in the text colour.
void drawRuns(HDC dc, const Rect& r, const std::vector<view::TextRun>& runs, Colour c, UINT align) {
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    // The em is the character height without the internal leading: a height of 16 with 3 of
    // leading gives 13. Glyph widths, strokes and the star all scale from it.
    int em = tm.tmHeight - tm.tmInternalLeading;
    std::vector<int> widths;
    int total = 0;
    for (const auto& run : runs) {
        int wdt = run.glyph == view::Glyph::none ? extent(dc, run.text) : view::glyphAdvance(run.glyph, em);
        widths.push_back(wdt);
        total += wdt;
    }
    int x = r.left;
    // The alignment is compared as a whole value, not as a flag, so it must arrive without other
    // DT_ bits. With r from 10 to 110 and runs 60 wide, centred text starts at 30 and
    // right-aligned text at 50.
    if (align == DT_CENTER) x = r.left + (r.width() - total) / 2;
    if (align == DT_RIGHT) x = r.right - total;
    // Runs wider than the rectangle start at its left edge and are cut off at the right by the
    // clip. With a total of 140 in 10 to 110, centring alone would start at -10; this makes it 10.
    x = std::max(x, r.left);
    int top = (r.top + r.bottom - tm.tmHeight) / 2;
    // The x-height's middle, where a dash or an arrow sits in running text.
    double mid = top + tm.tmAscent - em * 0.36;
    // The saved state covers the clip, text colour and background mode set below, so none of them
    // outlives this caption.
    int saved = SaveDC(dc);
    IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    SetTextColor(dc, c);
    SetBkMode(dc, TRANSPARENT);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const auto& run = runs[i];
        if (run.glyph == view::Glyph::none) {
            std::wstring w = wide(run.text);
            TextOutW(dc, x, top, w.c_str(), static_cast<int>(w.size()));
        } else if (run.glyph == view::Glyph::star) {
            // The star is centred within its own advance, unlike the stroke glyphs, which are
            // given the left edge x.
            solidPolygon(dc, view::starPoints(x + widths[i] / 2.0, mid - em * 0.04, em * 0.42), c);
        } else {
            auto strokes = view::glyphStrokes(run.glyph, x, mid, em);
            GlyphPainter g(dc, c);
            // The points come in pairs, each pair a separate segment, hence the step of two. The
            // bound k + 1 also ignores an unpaired last point.
            for (std::size_t k = 0; k + 1 < strokes.size(); k += 2)
                g.line(static_cast<int>(std::lround(strokes[k].x)), static_cast<int>(std::lround(strokes[k].y)),
                       static_cast<int>(std::lround(strokes[k + 1].x)), static_cast<int>(std::lround(strokes[k + 1].y)));
        }
        x += widths[i];
    }
    RestoreDC(dc, saved);
}

// A null font means the one already selected in dc. The plain path leaves the text colour and
// transparent background mode set on dc, while the glyph path restores both. DT_NOPREFIX keeps an
// ampersand as a character, and DT_VCENTER works only together with DT_SINGLELINE.
void drawText(HDC dc, const Rect& r, const std::string& s, HFONT font, Colour c, UINT align) {
    if (view::hasShapeGlyph(s)) {
        HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
        drawRuns(dc, r, view::glyphRuns(s), c, align);
        if (old) SelectObject(dc, old);
        return;
    }
    std::wstring w = wide(s);
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    SetTextColor(dc, c);
    SetBkMode(dc, TRANSPARENT);
    RECT rc = winRect(r);
    DrawTextW(dc, w.c_str(), static_cast<int>(w.size()), &rc, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (old) SelectObject(dc, old);
}

// The surface and the context it was made for. They are set and cleared together, so a null dc
// means there is no surface.
struct SharedSurface {
    HDC dc = nullptr;
    std::unique_ptr<Gdiplus::Graphics> g;
};
SharedSurface shared;

// The surface of the current paint for dc; the caller leaves it as found
// (no clip, no transform).
Gdiplus::Graphics* surfaceFor(HDC dc) {
    // Tested on each call, before the kept surface is considered, so a switch to the safe
    // interface applies at once even in the middle of a paint.
    if (!theme().gdiplus || win().safeUi) return nullptr;
    // A call for a different context replaces the surface, which makes earlier pointers to it
    // invalid. After a refusal nothing is kept, so the next call tries again.
    if (shared.dc != dc || !shared.g) {
        shared.g = graphics(dc);
        shared.dc = shared.g ? dc : nullptr;
    }
    return shared.g.get();
}

// Fills without an outline. If GDI+ is absent or the fill fails, the points are rounded to whole
// units and go to solidPoly, so 10.5 becomes 11 there.
void solidPolygon(HDC dc, const std::vector<view::FPoint>& pts, Colour c) {
    if (pts.size() < 3) return;
    if (Gdiplus::Graphics* g = surfaceFor(dc)) {
        std::vector<Gdiplus::PointF> gpts;
        for (const auto& p : pts) gpts.emplace_back(static_cast<Gdiplus::REAL>(p.x), static_cast<Gdiplus::REAL>(p.y));
        Gdiplus::SolidBrush b(gp(c));
        if (g->FillPolygon(&b, gpts.data(), static_cast<INT>(gpts.size())) == Gdiplus::Ok) return;
    }
    std::vector<POINT> ipts;
    for (const auto& p : pts) ipts.push_back({static_cast<LONG>(std::lround(p.x)), static_cast<LONG>(std::lround(p.y))});
    solidPoly(dc, ipts, c);
}

}  // namespace

void translucentPolygon(HDC dc, const std::vector<view::FPoint>& pts, Colour c, std::uint8_t alpha) {
    if (pts.size() < 3) return;
    if (Gdiplus::Graphics* g = surfaceFor(dc)) {
        std::vector<Gdiplus::PointF> gpts;
        gpts.reserve(pts.size());
        for (const auto& p : pts) gpts.emplace_back(static_cast<Gdiplus::REAL>(p.x), static_cast<Gdiplus::REAL>(p.y));
        // An area needs no smooth edge, and the anti-aliased fill of a
        // plot-wide shape costs Wine several times the plain one.
        const Gdiplus::SmoothingMode mode = g->GetSmoothingMode();
        // The surface is shared, so the former mode is set again below before the result is looked
        // at; otherwise a failed fill would leave later shapes without smooth edges.
        g->SetSmoothingMode(Gdiplus::SmoothingModeNone);
        Gdiplus::SolidBrush b(Gdiplus::Color(alpha, static_cast<BYTE>(view::red(c)), static_cast<BYTE>(view::green(c)),
                                             static_cast<BYTE>(view::blue(c))));
        const bool ok = g->FillPolygon(&b, gpts.data(), static_cast<INT>(gpts.size())) == Gdiplus::Ok;
        g->SetSmoothingMode(mode);
        if (ok) return;
    }
    std::vector<POINT> ipts;
    ipts.reserve(pts.size());
    for (const auto& p : pts) ipts.push_back({static_cast<LONG>(std::lround(p.x)), static_cast<LONG>(std::lround(p.y))});
    // The fallback has no use for alpha: the gaps between the hatch lines let the picture below
    // show through. That needs the transparent background mode, since an opaque one would paint
    // the gaps.
    HBRUSH hatch = CreateHatchBrush(HS_BDIAGONAL, c);
    HGDIOBJ oldBrush = SelectObject(dc, hatch);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    int bk = SetBkMode(dc, TRANSPARENT);
    Polygon(dc, ipts.data(), static_cast<int>(ipts.size()));
    SetBkMode(dc, bk);
    // The hatch brush has to be out of the context before it is deleted, so the old objects go
    // back first.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(hatch);
}

// Destroys the shared surface while its context still exists. Pointers from surfaceFor end here
// too, so a GlyphPainter must not outlive the scope. If scopes are nested, the inner one drops the
// surface and the next shape makes a new one.
PaintScope::~PaintScope() { shared = SharedSurface{}; }

// Makes a separate surface that belongs to the caller; surfaceFor is the one that keeps and shares
// it. Null covers GDI+ being off, the safe interface and a context that GDI+ refuses.
std::unique_ptr<Gdiplus::Graphics> graphics(HDC dc) {
    if (!theme().gdiplus || win().safeUi) return nullptr;
    auto g = std::make_unique<Gdiplus::Graphics>(dc);
    if (g->GetLastStatus() != Gdiplus::Ok) return nullptr;
    g->SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    // With the half-pixel offset, whole coordinates lie on pixel edges rather than on pixel
    // centres.
    g->SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    // GDI+ takes the DC's world transform (the DPI scale of the paint) as
    // its own device transform: the painters' 96-DPI coordinates hold here
    // too, with nothing more to set.
    return g;
}

// The right and bottom edges are left out, so rectangles that share an edge meet without
// overlapping; gradientRows stacks its bands that way.
void fill(HDC dc, const Rect& r, Colour c) {
    HBRUSH b = CreateSolidBrush(c);
    RECT rc = winRect(r);
    FillRect(dc, &rc, b);
    DeleteObject(b);
}

// LineTo leaves out the end point itself: a line from 0 to 5 covers pixels 0 to 4 at a width of
// one.
void line(HDC dc, int x0, int y0, int x1, int y1) {
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

// A pen must not be deleted while it is selected, so the old one goes back first. The device
// context therefore has to outlive the scope.
PenScope::~PenScope() {
    SelectObject(dc, old);
    DeleteObject(pen);
}

// Handed out by pointer because a copied PenScope would delete the same pen twice. The new pen
// stays selected for as long as the caller keeps the result.
std::unique_ptr<PenScope> pen(HDC dc, int width, Colour c) {
    HPEN p = CreatePen(PS_SOLID, width, c);
    HPEN old = static_cast<HPEN>(SelectObject(dc, p));
    return std::unique_ptr<PenScope>(new PenScope{dc, p, old});
}

// Writes in whatever font is selected, with (x, y) as the top left corner under the default text
// alignment, and leaves the colour and background mode changed.
void text(HDC dc, int x, int y, const std::string& s, Colour c) {
    std::wstring w = wide(s);
    SetTextColor(dc, c);
    SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, x, y, w.c_str(), static_cast<int>(w.size()));
}

void leftText(HDC dc, const Rect& r, const std::string& s, HFONT f, Colour c) { drawText(dc, r, s, f, c, DT_LEFT); }
void center(HDC dc, const Rect& r, const std::string& s, HFONT f, Colour c) { drawText(dc, r, s, f, c, DT_CENTER); }
void rightText(HDC dc, const Rect& r, const std::string& s, HFONT f, Colour c) { drawText(dc, r, s, f, c, DT_RIGHT); }

// Measures in the font currently selected in dc, so the caller selects the font first. An empty
// string, or a failed measurement, gives 0.
int extent(HDC dc, const std::string& s) {
    std::wstring w = wide(s);
    SIZE sz{};
    GetTextExtentPoint32W(dc, w.c_str(), static_cast<int>(w.size()), &sz);
    return sz.cx;
}

// RoundRect takes the width and height of the corner's ellipse, so radius acts as a diameter: 8
// gives a curve of radius 4. An empty or inverted rectangle draws nothing.
void roundedRect(HDC dc, const Rect& r, int radius, Colour fillColour, Colour border) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    HBRUSH b = CreateSolidBrush(fillColour);
    HPEN p = CreatePen(PS_SOLID, 1, border);
    HGDIOBJ ob = SelectObject(dc, b), op = SelectObject(dc, p);
    RoundRect(dc, r.left, r.top, r.right, r.bottom, radius, radius);
    SelectObject(dc, ob);
    SelectObject(dc, op);
    DeleteObject(b);
    DeleteObject(p);
}

namespace {

// The card's vertical gradient with plain GDI inside its rounded region: a
// GDI+ gradient fill is rendered pixel by pixel under Wine and cost several
// milliseconds over a window-wide strip. Rows of one colour are filled as
// one band, so the pixels are those of a fill row by row. h >= 2.
void gradientRows(HDC dc, const Rect& r, int m, Colour top, Colour bottom) {
    int h = r.height();
    // Regions are in device pixels whatever the world transform.
    XFORM x{1, 0, 0, 1, 0, 0};
    // Without advanced graphics mode there is no world transform to read, and the identity above
    // stands.
    if (GetGraphicsMode(dc) == GM_ADVANCED) GetWorldTransform(dc, &x);
    // Only scale and shift are applied, so the transform must not rotate. At a scale of 1.5 with
    // no shift, a left edge of 10 becomes 15. The corner size below is a length, so it is scaled
    // but not shifted.
    auto dev = [](double v, float k, float d) { return static_cast<int>(std::lround(v * k + d)); };
    HRGN rgn = CreateRoundRectRgn(dev(r.left, x.eM11, x.eDx), dev(r.top, x.eM22, x.eDy), dev(r.right, x.eM11, x.eDx),
                                  dev(r.bottom, x.eM22, x.eDy), dev(m, x.eM11, 0), dev(m, x.eM22, 0));
    int saved = SaveDC(dc);
    // Intersecting keeps the clip of the paint in force. The context works on a copy of the
    // region, so rgn is still ours to delete.
    ExtSelectClipRgn(dc, rgn, RGN_AND);
    // Dividing by h - 1 puts the pure top colour on row 0 and the pure bottom colour on the last
    // row; with h = 5, row 2 is the even mix. A height of 1 would divide by zero.
    auto at = [&](int y) { return view::blendColor(top, bottom, static_cast<double>(y) / (h - 1)); };
    int start = 0;
    Colour band = at(0);
    for (int y = 1; y < h; ++y) {
        Colour c = at(y);
        // A band is filled only once the colour changes. For rows coloured A A B B B, row 2
        // triggers the fill of rows 0 and 1, and the fill after the loop paints rows 2 to 4.
        if (c == band) continue;
        fill(dc, {r.left, r.top + start, r.right, r.top + y}, band);
        start = y;
        band = c;
    }
    fill(dc, {r.left, r.top + start, r.right, r.bottom}, band);
    RestoreDC(dc, saved);
    DeleteObject(rgn);
}

}  // namespace

// Paints the body first and the border over it. Rectangles under 4 units in either direction are
// skipped, and without GDI+ the card is flat in the top colour.
void gradientCard(HDC dc, const Rect& r, int radius, Colour top, Colour bottom, Colour border) {
    int w = r.width(), h = r.height();
    if (w < 4 || h < 4) return;
    Gdiplus::Graphics* g = surfaceFor(dc);
    if (!g) {
        roundedRect(dc, r, radius, top, border);
        return;
    }
    // The corner size must fit the shorter side: radius 12 on a card of 100 by 10 becomes 9. It
    // never falls below 2.
    int m = std::max(2, std::min(radius, std::min(w, h) - 1));
    gradientRows(dc, r, m, top, bottom);
    // Only the outline is anti-aliased: it is what shows the corners' curve.
    Gdiplus::GraphicsPath path;
    // The arcs run clockwise from the top left, and the path adds the straight sides between them.
    // The extra 1 at the right and bottom keeps the outline on the card's last column and row,
    // inside its exclusive edges.
    path.AddArc(r.left, r.top, m, m, 180, 90);
    path.AddArc(r.right - m - 1, r.top, m, m, 270, 90);
    path.AddArc(r.right - m - 1, r.bottom - m - 1, m, m, 0, 90);
    path.AddArc(r.left, r.bottom - m - 1, m, m, 90, 90);
    path.CloseFigure();
    Gdiplus::Pen outline(gp(border), 1.0f);
    if (path.GetLastStatus() == Gdiplus::Ok && g->DrawPath(&outline, &path) == Gdiplus::Ok) return;
    // Reached when GDI+ refuses the outline. The hollow brush keeps RoundRect from painting over
    // the gradient.
    HPEN p = CreatePen(PS_SOLID, 1, border);
    HGDIOBJ op = SelectObject(dc, p), ob = SelectObject(dc, GetStockObject(NULL_BRUSH));
    RoundRect(dc, r.left, r.top, r.right, r.bottom, m, m);
    SelectObject(dc, op);
    SelectObject(dc, ob);
    DeleteObject(p);
}

// Derives the gradient from one colour. A light theme starts slightly towards the text colour and
// ends in c itself; a dark one starts further towards the text colour and ends a little towards
// the background.
void surface(HDC dc, const Rect& r, int radius, Colour c, Colour border) {
    const view::Palette& p = theme().pal;
    if (theme().light)
        gradientCard(dc, r, radius, view::blendColor(c, p.text, 0.015), c, border);
    else
        gradientCard(dc, r, radius, view::blendColor(c, p.text, 0.045), view::blendColor(c, p.background, 0.12), border);
}

void solidPoly(HDC dc, const std::vector<POINT>& pts, Colour c) {
    if (pts.size() < 3) return;
    HBRUSH b = CreateSolidBrush(c);
    HGDIOBJ ob = SelectObject(dc, b), op = SelectObject(dc, GetStockObject(NULL_PEN));
    Polygon(dc, pts.data(), static_cast<int>(pts.size()));
    SelectObject(dc, ob);
    SelectObject(dc, op);
    DeleteObject(b);
}

// Wine strokes a wide GDI+ line with GDI, at a cost that grows with the
// square of a figure's points: a 300-point curve took 1.0-1.5 ms as one
// figure and about 0.35 ms as figures of 60, in the same single call.
constexpr std::size_t kFigurePoints = 60;

bool traceAA(HDC dc, const std::vector<POINT>& pts, Colour c, bool dashed, const Rect& clip) {
    // Nothing to draw counts as done, so the caller does not start its GDI fallback for a single
    // point.
    if (pts.size() < 2) return true;
    Gdiplus::Graphics* g = surfaceFor(dc);
    if (!g) return false;
    const float width = dashed ? 2.0f : 3.2f;
    Gdiplus::Pen p(gp(c), width);
    if (dashed) p.SetDashStyle(Gdiplus::DashStyleDash);
    p.SetLineJoin(Gdiplus::LineJoinRound);
    p.SetStartCap(Gdiplus::LineCapRound);
    p.SetEndCap(Gdiplus::LineCapRound);
    std::vector<Gdiplus::Point> gpts;
    gpts.reserve(pts.size());
    for (const POINT& q : pts) gpts.emplace_back(q.x, q.y);
    std::vector<view::FPoint> at;
    at.reserve(pts.size());
    for (const POINT& q : pts) at.push_back({static_cast<double>(q.x), static_cast<double>(q.y)});
    // Still one call: figures that each start where the last ended make the
    // same line, as the round ends of two figures at a shared point are the
    // round join; a dashed line is cut where its dashes run on. GDI+'s
    // dash: three widths drawn, one left out.
    Gdiplus::GraphicsPath path;
    // Both indexes of a piece are inclusive, hence the + 1 in the count. The last argument is the
    // dash period, 4 × 2.0 = 8 units for a dashed line, and 0 for a solid one.
    for (view::StrokePiece s : view::strokePieces(at, kFigurePoints, dashed ? 4.0 * width : 0.0)) {
        // Without a new figure, AddLines would connect to the previous piece and undo the split.
        path.StartFigure();
        path.AddLines(gpts.data() + s.first, static_cast<INT>(s.last - s.first + 1));
    }
    if (path.GetLastStatus() != Gdiplus::Ok) return false;
    // The clip includes the rectangle's right and bottom edges: 10 to 110 becomes a width of 101.
    g->SetClip(Gdiplus::Rect(clip.left, clip.top, clip.width() + 1, clip.height() + 1));
    bool ok = g->DrawPath(&p, &path) == Gdiplus::Ok;
    // Reset whether or not the drawing worked, because the next shape uses the same surface and
    // expects no clip.
    g->ResetClip();
    return ok;
}

// Picks one of two modes for the painter's lifetime: a borrowed surface with its own GDI+ pen, or
// a GDI pen selected into dc. The hollow brush keeps ellipses unfilled in the second mode.
GlyphPainter::GlyphPainter(HDC dc, Colour c) : dc_(dc), g_(surfaceFor(dc)) {
    if (g_) {
        gpen_ = std::make_unique<Gdiplus::Pen>(gp(c), 1.65f);
        gpen_->SetStartCap(Gdiplus::LineCapRound);
        gpen_->SetEndCap(Gdiplus::LineCapRound);
        gpen_->SetLineJoin(Gdiplus::LineJoinRound);
    } else {
        pen_ = CreatePen(PS_SOLID, 2, c);
        oldPen_ = static_cast<HPEN>(SelectObject(dc, pen_));
        oldBrush_ = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
    }
}

GlyphPainter::~GlyphPainter() {
    // pen_ is null in GDI+ mode, where nothing was selected into the context and nothing has to be
    // put back.
    if (pen_) {
        SelectObject(dc_, oldPen_);
        SelectObject(dc_, oldBrush_);
        DeleteObject(pen_);
    }
}

// The ui:: prefix is needed because plain line would name this member inside the class.
void GlyphPainter::line(int x0, int y0, int x1, int y1) {
    if (g_)
        g_->DrawLine(gpen_.get(), x0, y0, x1, y1);
    else
        ui::line(dc_, x0, y0, x1, y1);
}

void GlyphPainter::polyline(const std::vector<POINT>& pts) {
    if (pts.size() < 2) return;
    if (g_) {
        // One call for the whole stroke: under Wine every GDI+ call costs far
        // more than the few pixels of a glyph's segment.
        std::vector<Gdiplus::Point> gpts;
        gpts.reserve(pts.size());
        for (const POINT& q : pts) gpts.emplace_back(q.x, q.y);
        g_->DrawLines(gpen_.get(), gpts.data(), static_cast<INT>(gpts.size()));
        return;
    }
    for (std::size_t i = 1; i < pts.size(); ++i) ui::line(dc_, pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y);
}

// Takes two corners, as GDI does; GDI+ wants a size, so the differences are passed there.
void GlyphPainter::ellipse(int l, int t, int r, int b) {
    if (g_)
        g_->DrawEllipse(gpen_.get(), l, t, r - l, b - t);
    else
        Ellipse(dc_, l, t, r, b);
}

namespace {

using Seg = std::vector<std::pair<int, int>>;

// Each inner list is one connected stroke, in offsets of -8 to 8 from the icon's centre with y
// pointing down. A closed outline repeats its first point. An empty result means the id has no
// icon, and both functions below rely on that.
std::vector<Seg> iconSegments(Ctl id) {
    switch (id) {
        case Ctl::TabRun:
            return {{{-8, 5}, {-8, -2}, {-4, -7}, {4, -7}, {8, -2}, {8, 5}}, {{-5, 5}, {5, 5}}, {{0, 2}, {4, -3}}};
        case Ctl::TabVehicle:
            return {{{-8, 3}, {-8, -2}, {-4, -6}, {4, -6}, {8, -2}, {8, 3}, {-8, 3}},
                    {{-6, 3}, {-6, 6}},
                    {{6, 3}, {6, 6}},
                    {{-8, -2}, {8, -2}}};
        case Ctl::TabArchive: case Ctl::Reports:
            return {{{-8, 5}, {-8, -6}, {-2, -6}, {0, -3}, {8, -3}, {8, 5}, {-8, 5}}};
        case Ctl::TabGps: case Ctl::ConnectGps:
            return {{{-7, -5}, {5, 7}}, {{-8, 1}, {1, -8}}, {{-3, 6}, {6, -3}}, {{3, 3}, {8, -2}}, {{-5, -4}, {-1, -8}}};
        case Ctl::ToSave: case Ctl::SaveVehicleRun:
            return {{{-7, -7}, {7, -7}, {7, 7}, {-7, 7}, {-7, -7}},
                    {{-4, -7}, {-4, -1}, {4, -1}, {4, -7}},
                    {{-4, 7}, {-4, 3}, {4, 3}, {4, 7}}};
        case Ctl::Report:
            return {{{-6, -8}, {2, -8}, {6, -4}, {6, 8}, {-6, 8}, {-6, -8}}, {{-3, 0}, {3, 0}}, {{-3, 4}, {3, 4}}};
        default:
            return {};
    }
}

}  // namespace

bool hasActionIcon(Ctl id) { return !iconSegments(id).empty(); }

bool actionIcon(HDC dc, Ctl id, int cx, int cy, Colour c) {
    auto segs = iconSegments(id);
    if (segs.empty()) return false;
    GlyphPainter gp(dc, c);
    std::vector<POINT> pts;
    for (const Seg& s : segs) {
        pts.clear();
        // Moves the offsets to the button: around (20, 20), the point (-8, 5) lands on (12, 25).
        for (auto [x, y] : s) pts.push_back(POINT{cx + x, cy + y});
        gp.polyline(pts);
    }
    return true;
}

// Draws short diagonal strokes over r in a colour close to the background, and nothing in the
// light theme.
void carbonTexture(HDC dc, const Rect& r) {
    if (theme().light) return;
    const view::Palette& p = theme().pal;
    int saved = SaveDC(dc);
    IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    auto scope = pen(dc, 1, view::blendColor(p.background, p.text, 0.055));
    int row = 0;
    for (int y = r.top; y < r.bottom; y += 6, ++row) {
        int shift = (row % 2) ? 6 : 0;
        // Starting 12 units early lets strokes cut by the left edge appear, with the clip removing
        // the rest. From a left edge of 0, even rows start at -12, 0, 12 and odd rows at -6, 6,
        // 18.
        for (int x = r.left - 12 + shift; x < r.right; x += 12) line(dc, x, y, x + 5, y + 5);
    }
    // The pen was selected after SaveDC, so it is taken out and deleted before the saved state
    // returns.
    scope.reset();
    RestoreDC(dc, saved);
}

void logo(HDC dc, int x, int y, HFONT font, bool centred) {
    HGDIOBJ old = SelectObject(dc, font);
    // Measured after the font is selected, since extent uses the context's font. With widths 30
    // and 50 centred on x = 100, the first part starts at 60 and the second at 90.
    int a = extent(dc, "vel"), b = extent(dc, "TRACK");
    if (centred) {
        TEXTMETRICW tm{};
        GetTextMetricsW(dc, &tm);
        x -= (a + b) / 2;
        y -= tm.tmHeight / 2;
    }
    text(dc, x, y, "vel", theme().pal.text);
    text(dc, x + a, y, "TRACK", view::rgb(0xf6, 0x37, 0x46));
    SelectObject(dc, old);
}

}  // namespace vt::ui
