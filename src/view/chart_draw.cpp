#include "view/chart_draw.h"

namespace vt::view {

Color blend(Color a, Color b, double x) {
    auto ch = [&](int shift) {
        double ca = static_cast<double>((a >> shift) & 0xff), cb = static_cast<double>((b >> shift) & 0xff);
        return static_cast<Color>(static_cast<int>(ca * (1 - x) + cb * x) & 0xff) << shift;
    };
    return ch(0) | ch(8) | ch(16);
}

ThemeColors themeColors(bool light) {
    ThemeColors c;
    c.light = light;
    if (light) {
        c.background = hexColor(0xeff2f6);
        c.card = hexColor(0xffffff);
        c.field = hexColor(0xf5f7fa);
        c.text = hexColor(0x1c2635);
        c.muted = hexColor(0x536377);
        c.border = hexColor(0xcfd7e1);
        c.preview = hexColor(0xffffff);
        c.grid = hexColor(0xe0e6ee);
        c.accent = hexColor(0xc21e34);
        c.blue = hexColor(0x245db9);
        c.gain = rgb(16, 123, 54);
    } else {
        c.background = hexColor(0x0d1013);
        c.card = hexColor(0x1a1e22);
        c.field = hexColor(0x101418);
        c.text = hexColor(0xf0f2f5);
        c.muted = hexColor(0xacb5be);
        c.border = hexColor(0x3a4149);
        c.preview = hexColor(0x0e1215);
        c.grid = hexColor(0x2b3239);
        c.accent = hexColor(0xff3541);
        c.blue = hexColor(0x2a99ff);
        c.gain = rgb(100, 224, 97);
    }
    c.accentFill = hexColor(0xbe2330);
    return c;
}

void DrawList::fill(IRect r, Color c) {
    DrawOp op;
    op.kind = DrawOp::Kind::fill;
    op.r = r;
    op.color = c;
    ops.push_back(std::move(op));
}

void DrawList::line(double x1, double y1, double x2, double y2, Color c, double width, Stroke s) {
    DrawOp op;
    op.kind = DrawOp::Kind::line;
    op.pts = {{x1, y1}, {x2, y2}};
    op.color = c;
    op.width = width;
    op.stroke = s;
    ops.push_back(std::move(op));
}

void DrawList::polyline(std::vector<FPoint> pts, Color c, double width, Stroke s, bool smooth) {
    DrawOp op;
    op.kind = DrawOp::Kind::polyline;
    op.pts = std::move(pts);
    op.color = c;
    op.width = width;
    op.stroke = s;
    op.smooth = smooth;
    ops.push_back(std::move(op));
}

void DrawList::text(IRect r, std::string t, FontRole f, Color c, Align a) {
    DrawOp op;
    op.kind = DrawOp::Kind::text;
    op.r = r;
    op.text = std::move(t);
    op.font = f;
    op.color = c;
    op.align = a;
    ops.push_back(std::move(op));
}

void DrawList::roundRect(IRect r, int radius, Color fillColor, Color border) {
    DrawOp op;
    op.kind = DrawOp::Kind::roundRect;
    op.r = r;
    op.radius = radius;
    op.color = fillColor;
    op.border = border;
    ops.push_back(std::move(op));
}

void DrawList::gradientCard(IRect r, int radius, Color top, Color bottom, Color border) {
    DrawOp op;
    op.kind = DrawOp::Kind::gradientCard;
    op.r = r;
    op.radius = radius;
    op.color = top;
    op.color2 = bottom;
    op.border = border;
    ops.push_back(std::move(op));
}

void DrawList::surface(IRect r, int radius, Color c, Color border) {
    DrawOp op;
    op.kind = DrawOp::Kind::surface;
    op.r = r;
    op.radius = radius;
    op.color = c;
    op.border = border;
    ops.push_back(std::move(op));
}

void DrawList::polygon(std::vector<FPoint> pts, Color c) {
    DrawOp op;
    op.kind = DrawOp::Kind::polygon;
    op.pts = std::move(pts);
    op.color = c;
    ops.push_back(std::move(op));
}

void DrawList::clip(IRect r) {
    DrawOp op;
    op.kind = DrawOp::Kind::clip;
    op.r = r;
    ops.push_back(std::move(op));
}

void DrawList::unclip() {
    DrawOp op;
    op.kind = DrawOp::Kind::unclip;
    ops.push_back(std::move(op));
}

void DrawList::marks(IRect r) {
    DrawOp op;
    op.kind = DrawOp::Kind::marks;
    op.r = r;
    ops.push_back(std::move(op));
}

void DrawList::carbon(IRect r) {
    DrawOp op;
    op.kind = DrawOp::Kind::carbon;
    op.r = r;
    ops.push_back(std::move(op));
}

std::vector<const DrawOp*> DrawList::texts() const {
    std::vector<const DrawOp*> out;
    for (const DrawOp& op : ops)
        if (op.kind == DrawOp::Kind::text) out.push_back(&op);
    return out;
}

const DrawOp* DrawList::findText(const std::string& t) const {
    for (const DrawOp& op : ops)
        if (op.kind == DrawOp::Kind::text && op.text == t) return &op;
    return nullptr;
}

}  // namespace vt::view
