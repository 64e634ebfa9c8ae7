#pragma once
// A display list: what the chart, the dashboard panels and the live screen
// draw, as plain values. The pictures are decided here, where a test can read
// them; the window only renders each operation with GDI or GDI+.
#include <cstdint>
#include <string>
#include <vector>

#include "view/theme_palette.h"

namespace vt::view {

// Client pixels; right and bottom are exclusive, as in a Win32 RECT.
struct IRect {
    int L = 0, T = 0, R = 0, B = 0;
    int width() const { return R - L; }
    int height() const { return B - T; }
    bool contains(int x, int y) const { return x >= L && x < R && y >= T && y < B; }
    bool operator==(const IRect&) const = default;
};

struct FPoint {
    double x = 0, y = 0;
    bool operator==(const FPoint&) const = default;
};

// COLORREF layout (0x00BBGGRR), the form the window hands to GDI.
using Color = Colour;

// The window's fonts by their role.
enum class FontRole {
    control,      // Segoe UI 16 regular
    value,        // 19, 600
    small,        // 13 regular
    button,       // 15, 600
    title,        // 20, 650
    panelFigure,  // 31, 700
    panelLabel,   // 14, 600
    live64,       // 64, 750
    live38,       // 38, 750
    live46,       // 46, 650
    large82,      // 82, 750
    large39,      // 39, 350
};

enum class Align { left, center, right };
enum class Stroke { solid, dashed, dotted };

struct DrawOp {
    enum class Kind {
        fill,          // solid rectangle r in color
        line,          // pts[0]–pts[1], width, stroke
        polyline,      // pts, width, stroke; smooth: offered to the anti-aliased tracer first
        text,          // text in r: font, align, single line, vertically centred, ellipsis
        roundRect,     // r, radius, color filled, border outline (plain GDI)
        gradientCard,  // r, radius, color at the top, color2 at the bottom, border
        surface,       // the theme's card surface over r in color with border
        polygon,       // pts filled in color, no outline
        band,          // pts filled in color at opacity alpha (0–255), no outline: an area behind a curve
        clip,          // restrict the following ops to r
        unclip,        // end of the last clip
        marks,         // the report marks of the personalisation inside r
        carbon,        // the dark theme's carbon texture inside r
    };
    Kind kind = Kind::fill;
    IRect r;
    std::vector<FPoint> pts;
    Color color = 0, color2 = 0, border = 0;
    double width = 1;
    int radius = 0;
    Stroke stroke = Stroke::solid;
    bool smooth = false;
    std::string text;
    FontRole font = FontRole::control;
    Align align = Align::left;
    std::uint8_t alpha = 255;
};

// Appending helpers, so builders read as what they draw.
class DrawList {
public:
    std::vector<DrawOp> ops;

    void fill(IRect r, Color c);
    void line(double x1, double y1, double x2, double y2, Color c, double width = 1, Stroke s = Stroke::solid);
    void polyline(std::vector<FPoint> pts, Color c, double width, Stroke s, bool smooth);
    void text(IRect r, std::string t, FontRole f, Color c, Align a = Align::left);
    void roundRect(IRect r, int radius, Color fillColor, Color border);
    void gradientCard(IRect r, int radius, Color top, Color bottom, Color border);
    void surface(IRect r, int radius, Color c, Color border);
    void polygon(std::vector<FPoint> pts, Color c);
    void band(std::vector<FPoint> pts, Color c, std::uint8_t alpha);
    void clip(IRect r);
    void unclip();
    void marks(IRect r);
    void carbon(IRect r);

    // The text ops in order (for tests and for looking things up).
    std::vector<const DrawOp*> texts() const;
    const DrawOp* findText(const std::string& t) const;
};

}  // namespace vt::view
