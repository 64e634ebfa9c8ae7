/*
 * Turns each drawing call into one DrawOp appended to a list, without painting anything itself.
 * The order of calls is the order of painting, so later operations cover earlier ones. Each helper
 * fills only the fields its kind uses and leaves the others at their defaults. The two lookups at
 * the end read the finished list back.
 */
#include "view/chart_draw.h"

namespace vt::view {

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
    // Both ends travel in pts, as for a polyline; r stays empty for this kind.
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
    // A gradient needs two colours: color is the upper one and color2 the lower one.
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

void DrawList::band(std::vector<FPoint> pts, Color c, std::uint8_t alpha) {
    DrawOp op;
    op.kind = DrawOp::Kind::band;
    op.pts = std::move(pts);
    op.color = c;
    op.alpha = alpha;
    ops.push_back(std::move(op));
}

// Stays in force for all that follows until unclip, so the two calls belong in pairs.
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

// The pointers lead into ops itself. Appending another operation may move the vector's storage and
// leave them dangling, so finish drawing first.
std::vector<const DrawOp*> DrawList::texts() const {
    std::vector<const DrawOp*> out;
    for (const DrawOp& op : ops)
        if (op.kind == DrawOp::Kind::text) out.push_back(&op);
    return out;
}

// The whole string must match, byte for byte, and the first hit wins; null when there is none. The
// pointer has the same lifetime as those of texts().
const DrawOp* DrawList::findText(const std::string& t) const {
    for (const DrawOp& op : ops)
        if (op.kind == DrawOp::Kind::text && op.text == t) return &op;
    return nullptr;
}

}  // namespace vt::view
