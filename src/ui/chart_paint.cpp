// The chart of the measurement page on the window: the display list of
// src/view rendered with GDI and GDI+, the mouse handlers and the zoom
// buttons.
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "ui/dpi.h"
#include "ui/draw.h"
#include "ui/page_hooks.h"
#include "ui/program.h"
#include "ui/run_display.h"
#include "ui/theme.h"
#include "ui/window_state.h"
#include "view/stroke_pieces.h"

namespace vt::ui {

namespace {

Rect rectOf(const view::IRect& r) { return Rect{r.L, r.T, r.R, r.B}; }

HFONT fontOf(view::FontRole f) {
    const Theme& t = theme();
    switch (f) {
        case view::FontRole::control: return t.controlFont;
        case view::FontRole::value: return t.valueFont;
        case view::FontRole::small: return t.smallFont;
        case view::FontRole::button: return t.buttonFont;
        case view::FontRole::title: return t.titleFont;
        case view::FontRole::panelFigure: return t.panelFigureFont;
        case view::FontRole::panelLabel: return t.panelLabelFont;
        case view::FontRole::live64: return t.liveBigFont;
        case view::FontRole::live38: return t.liveMidFont;
        case view::FontRole::live46: return t.liveUnitFont;
        case view::FontRole::large82: return t.largeFigureFont;
        case view::FontRole::large39: return t.largeLightFont;
    }
    return t.controlFont;
}

std::vector<POINT> points(const std::vector<view::FPoint>& pts) {
    std::vector<POINT> out;
    out.reserve(pts.size());
    for (const view::FPoint& p : pts) out.push_back(POINT{static_cast<LONG>(std::lround(p.x)), static_cast<LONG>(std::lround(p.y))});
    return out;
}

// A GDI pen of the op's stroke; styled pens are cosmetic (1 px), as GDI
// draws them.
HPEN gdiPen(const view::DrawOp& op) {
    int style = op.stroke == view::Stroke::dashed ? PS_DASH : op.stroke == view::Stroke::dotted ? PS_DOT : PS_SOLID;
    int width = style == PS_SOLID ? std::max(1, static_cast<int>(std::lround(op.width))) : 1;
    return CreatePen(style, width, op.color);
}

void strokeGdi(HDC dc, const view::DrawOp& op, const std::vector<POINT>& pts) {
    HPEN p = gdiPen(op);
    HGDIOBJ old = SelectObject(dc, p);
    int bk = SetBkMode(dc, TRANSPARENT);
    // A wide pen's line costs Wine the square of its points (the live curve
    // of 150 points took 0.6 ms in one piece): pieces that each start where
    // the last ended draw the same shape, as the pen's joins and ends are
    // both round. Styled pens are 1 px and would restart their pattern.
    if (op.stroke == view::Stroke::solid && op.width >= 2) {
        for (view::StrokePiece s : view::strokePieces(op.pts, 60))
            Polyline(dc, pts.data() + s.first, static_cast<int>(s.last - s.first + 1));
    } else {
        Polyline(dc, pts.data(), static_cast<int>(pts.size()));
    }
    SetBkMode(dc, bk);
    SelectObject(dc, old);
    DeleteObject(p);
}

}  // namespace

namespace {

// A role's face grown by a factor, made once per factor (in hundredths)
// and kept: the live screen asks for the same few on every paint.
HFONT grownFont(view::FontRole role, double scale) {
    static std::map<std::pair<int, int>, HFONT> made;
    std::pair<int, int> key{static_cast<int>(role), static_cast<int>(std::lround(scale * 100))};
    if (auto it = made.find(key); it != made.end()) return it->second;
    LOGFONTW lf{};
    HFONT base = fontOf(role);
    if (!GetObjectW(base, sizeof lf, &lf)) return base;
    lf.lfHeight = static_cast<LONG>(std::lround(lf.lfHeight * key.second / 100.0));
    HFONT f = CreateFontIndirectW(&lf);
    if (!f) return base;
    made[key] = f;
    return f;
}

}  // namespace

void renderDrawList(HDC dc, const view::DrawList& d) {
    using K = view::DrawOp::Kind;
    std::vector<Rect> clips;
    // Selecting a font costs Wine about 15 us, more than drawing a short
    // text: a font stays selected while the texts use it, instead of being
    // selected and put back around each one.
    HGDIOBJ originalFont = GetCurrentObject(dc, OBJ_FONT);
    HFONT selected = nullptr;
    for (const view::DrawOp& op : d.ops) {
        switch (op.kind) {
            case K::fill: fill(dc, rectOf(op.r), op.color); break;
            case K::line:
            case K::polyline: {
                auto pts = points(op.pts);
                if (pts.size() < 2) break;
                if (op.smooth && op.width < 2 && op.stroke == view::Stroke::solid) {
                    // Small glyphs: the thin anti-aliased pen of the icons.
                    GlyphPainter(dc, op.color).polyline(pts);
                    break;
                }
                if (op.smooth) {
                    Rect clip = clips.empty() ? Rect{0, 0, win().width, win().height} : clips.back();
                    if (traceAA(dc, pts, op.color, op.stroke != view::Stroke::solid, clip)) break;
                }
                strokeGdi(dc, op, pts);
                break;
            }
            case K::text: {
                Rect r = rectOf(op.r);
                if (HFONT f = op.fontScale == 1 ? fontOf(op.font) : grownFont(op.font, op.fontScale); f != selected) {
                    SelectObject(dc, f);
                    selected = f;
                }
                if (op.align == view::Align::center)
                    center(dc, r, op.text, nullptr, op.color);
                else if (op.align == view::Align::right)
                    rightText(dc, r, op.text, nullptr, op.color);
                else
                    leftText(dc, r, op.text, nullptr, op.color);
                break;
            }
            case K::roundRect: roundedRect(dc, rectOf(op.r), op.radius, op.color, op.border); break;
            case K::gradientCard: gradientCard(dc, rectOf(op.r), op.radius, op.color, op.color2, op.border); break;
            case K::surface: surface(dc, rectOf(op.r), op.radius, op.color, op.border); break;
            case K::polygon: solidPoly(dc, points(op.pts), op.color); break;
            case K::band: translucentPolygon(dc, op.pts, op.color, op.alpha); break;
            case K::clip:
                SaveDC(dc);
                IntersectClipRect(dc, op.r.L, op.r.T, op.r.R, op.r.B);
                clips.push_back(rectOf(op.r));
                break;
            case K::unclip:
                selected = nullptr;  // RestoreDC puts back the font of the clip's start
                if (!clips.empty()) {
                    RestoreDC(dc, -1);
                    clips.pop_back();
                }
                break;
            case K::marks: break;  // the personalisation's marks are the studio's to draw
            case K::carbon: carbonTexture(dc, rectOf(op.r)); break;
        }
    }
    while (!clips.empty()) {
        RestoreDC(dc, -1);
        clips.pop_back();
    }
    SelectObject(dc, originalFont);
}

RunDisplay& runDisplay() {
    static RunDisplay d;
    return d;
}

bool captureLive() { return captureInProgress(win().capture); }

view::Palette paintColors() { return theme().pal; }

void repaintChartArea() {
    invalidateLogical(win().chart);
}

namespace {

view::ChartMouseGate mouseGate() {
    view::ChartMouseGate g;
    g.runPage = win().page == Page::Run;
    g.liveScreen = win().liveShown;
    g.countdown = win().countdown;
    g.busy = captureLive();
    return g;
}

void paintChart(HDC dc, int, int) {
    CaptureDriver& d = program().driver;
    RunDisplay& rd = runDisplay();
    view::ChartInput in;
    const Rect& c = win().chart;
    in.rect = {c.left, c.top, c.right, c.bottom};
    in.displayed = &*d.displayedCurve;
    in.reference = &*d.refCurve;
    in.current = d.currentRun ? &*d.currentRun : nullptr;
    in.referenceRun = d.refRun ? &*d.refRun : nullptr;
    in.live = captureLive();
    in.demo = d.chartDemo;
    if (win().capture == CaptureState::failed && !win().countdown) in.rejected = str(rd.status, "error");
    in.overlay = rd.overlay;
    in.colors = paintColors();
    rd.chart.cursorX = win().cursorX;
    rd.chart.cursorInside = win().cursorOverChart;
    renderDrawList(dc, view::buildChart(in, rd.chart));
}

bool press(int x, int y) {
    auto r = view::chartPress(runDisplay().chart, x, y, mouseGate());
    if (r == view::PressResult::none) return false;
    if (r == view::PressResult::dragStarted) {
        win().chartDragging = true;
        SetCapture(win().hwnd);
    }
    repaintChartArea();
    return true;
}

bool wheel(WPARAM wp, LPARAM lp) {
    POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    ScreenToClient(win().hwnd, &p);
    p.x = logical(p.x);
    p.y = logical(p.y);
    if (!view::chartWheel(runDisplay().chart, GET_WHEEL_DELTA_WPARAM(wp), p.x, p.y, mouseGate())) return false;
    repaintChartArea();
    return true;
}

void drag(int x) {
    view::dragChart(runDisplay().chart, x);
    repaintChartArea();
}

Status zoom(Ctl id) {
    view::ChartView& v = runDisplay().chart;
    if (id == Ctl::ZoomOut) view::zoomOut(v);
    if (id == Ctl::ZoomIn) view::zoomIn(v);
    if (id == Ctl::ZoomReset) view::zoomReset(v);
    repaintChartArea();
    return {};
}

PageModule chartModule([] {
    onPaint(PaintSlot::Chart, paintChart);
    onChartMouse({drag, press, wheel});
    for (Ctl id : {Ctl::ZoomOut, Ctl::ZoomIn, Ctl::ZoomReset}) onClick(id, zoom);
});

}  // namespace

}  // namespace vt::ui
