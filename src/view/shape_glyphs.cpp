/*
 * Cuts a caption into text runs and shape glyphs and supplies the measurements and points for
 * drawing those glyphs. kKnown decides which characters count; a new one also needs an advance and
 * an outline or strokes. All sizes scale with em.
 */
#include "view/shape_glyphs.h"

#include <cmath>
#include <numbers>

namespace vt::view {

namespace {

struct Known {
    std::string_view utf8;
    Glyph glyph;
};
constexpr Known kKnown[] = {
    {"\u2605", Glyph::star},
    {"\u2192", Glyph::arrowRight},
    {"\u2212", Glyph::minus},
};

}  // namespace

bool hasShapeGlyph(std::string_view text) {
    for (const Known& k : kKnown)
        if (text.find(k.utf8) != std::string_view::npos) return true;
    return false;
}

std::vector<TextRun> glyphRuns(std::string_view text) {
    std::vector<TextRun> out;
    std::string plain;
    std::size_t i = 0;
    // Walks byte by byte, which cannot split a character, since a UTF-8 lead byte never occurs
    // inside another one. "A → B" gives "A ", the arrow and " B"; an empty text gives no runs.
    while (i < text.size()) {
        const Known* hit = nullptr;
        for (const Known& k : kKnown)
            if (text.substr(i, k.utf8.size()) == k.utf8) hit = &k;
        if (!hit) {
            plain += text[i++];
            continue;
        }
        if (!plain.empty()) out.push_back({std::move(plain), Glyph::none});
        // A moved-from string has unspecified contents, so it is cleared before it collects the
        // next run.
        plain.clear();
        out.push_back({"", hit->glyph});
        i += hit->utf8.size();
    }
    if (!plain.empty()) out.push_back({std::move(plain), Glyph::none});
    return out;
}

int glyphAdvance(Glyph g, int em) {
    switch (g) {
        case Glyph::star: return static_cast<int>(std::lround(em * 0.9));
        case Glyph::arrowRight: return static_cast<int>(std::lround(em * 0.95));
        case Glyph::minus: return static_cast<int>(std::lround(em * 0.6));
        case Glyph::none: break;
    }
    return 0;
}

std::vector<FPoint> starPoints(double cx, double cy, double outer) {
    std::vector<FPoint> pts;
    double inner = outer * 0.4;
    for (int i = 0; i < 10; ++i) {
        double r = i % 2 == 0 ? outer : inner;
        // Starts straight up, as y grows downwards, and turns 36 degrees per point.
        double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return pts;
}

std::vector<FPoint> glyphStrokes(Glyph g, double x, double y, int em) {
    double adv = glyphAdvance(g, em);
    double pad = em * 0.12;
    switch (g) {
        case Glyph::arrowRight: {
            // With em = 20 the advance is 19 and the shaft runs from x + 2.4 to x + 16.6. The tip
            // appears three times because each stroke is a separate pair.
            double l = x + pad, r = x + adv - pad, head = em * 0.22;
            return {{l, y}, {r, y}, {r - head, y - head}, {r, y}, {r - head, y + head}, {r, y}};
        }
        case Glyph::minus: return {{x + pad, y}, {x + adv - pad, y}};
        case Glyph::star:
        case Glyph::none: break;
    }
    return {};
}

}  // namespace vt::view
