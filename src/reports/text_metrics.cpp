/*
 * Measures and shortens report lines in thousandths of an em. Characters are decoded one at a time
 * and looked up in one sorted glyph table, and one without a glyph counts as wide as the fallback
 * that stands in for it. textWidth and fitText add up the same advances, so they agree on where a
 * line ends.
 */
#include "reports/text_metrics.h"

#include <algorithm>
#include <iterator>

#include "reports/layout_text.h"

namespace vt {

namespace {

// Must stay in ascending order of cp, because the lookup is a binary search.
constexpr pdfGlyph kGlyphs[] = {
#include "reports/helvetica_metrics.inc"
};

constexpr char32_t kEllipsis = 0x2026;

double advance(char32_t cp, bool bold) {
    if (const pdfGlyph* g = pdfGlyphOf(cp)) return bold ? g->bold : g->regular;
    double w = 0;
    for (char c : pdfFallback(cp)) {
        // The result is used without a null test, so the table must hold "-", ">" and "?".
        const pdfGlyph* g = pdfGlyphOf(static_cast<unsigned char>(c));
        w += bold ? g->bold : g->regular;
    }
    return w;
}

}  // namespace

const pdfGlyph* pdfGlyphOf(char32_t cp) {
    auto it = std::lower_bound(std::begin(kGlyphs), std::end(kGlyphs), cp,
                               [](const pdfGlyph& g, char32_t c) { return g.cp < c; });
    return it != std::end(kGlyphs) && it->cp == cp ? &*it : nullptr;
}

std::string_view pdfFallback(char32_t cp) {
    if (pdfGlyphOf(cp)) return {};
    return cp == 0x2192 ? "->" : "?";
}

double textWidth(std::string_view s, double size, bool bold) {
    double units = 0;
    for (std::size_t i = 0; i < s.size();) {
        auto c = text::decode(s, i);
        i += c.len;
        units += advance(c.cp, bold);
    }
    return units * size / 1000;
}

std::string fitText(std::string_view s, double size, bool bold, double maxWidth) {
    if (textWidth(s, size, bold) <= maxWidth) return std::string(s);
    // The room left for text, in font units: 50 points at size 10 are 5000 units, less the
    // ellipsis.
    const double budget = maxWidth * 1000 / size - advance(kEllipsis, bold);
    double units = 0;
    std::size_t cut = 0;
    for (std::size_t i = 0; i < s.size();) {
        auto c = text::decode(s, i);
        units += advance(c.cp, bold);
        if (units > budget) break;
        i += c.len;
        cut = i;
    }
    std::string out = text::trim(s.substr(0, cut));
    // A box too narrow for anything but the mark still says that something
    // was cut, and never draws past its edge by more than the mark itself.
    text::append(out, kEllipsis);
    return out;
}

}  // namespace vt
