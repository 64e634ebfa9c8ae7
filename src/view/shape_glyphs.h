#pragma once
// Characters a face may lack ("★", "→", the minus sign "−"), drawn by the
// window as shapes so that Wine's substitute fonts and Windows' own show the
// same thing. A caption is cut into runs of plain text and such glyphs; the
// renderer writes the text runs and draws the glyphs at the text's size.
#include <string>
#include <string_view>
#include <vector>

#include "view/chart_draw.h"

namespace vt::view {

enum class Glyph { none, star, arrowRight, minus };

struct TextRun {
    std::string text;  // empty for a glyph
    Glyph glyph = Glyph::none;
    bool operator==(const TextRun&) const = default;
};

// Whether the text holds any glyph drawn as a shape (the fast path skips
// the cutting otherwise).
bool hasShapeGlyph(std::string_view text);
std::vector<TextRun> glyphRuns(std::string_view text);

// Advance of a glyph for a font whose character height is em pixels.
int glyphAdvance(Glyph g, int em);

// The outline of a five-pointed star with its top point up, ten points
// alternating between the outer and the inner radius.
std::vector<FPoint> starPoints(double cx, double cy, double outer);

// Strokes of an arrow or a minus sign in a box of advance × em pixels whose
// left edge is x and vertical middle y: pairs of points.
std::vector<FPoint> glyphStrokes(Glyph g, double x, double y, int em);

}  // namespace vt::view
