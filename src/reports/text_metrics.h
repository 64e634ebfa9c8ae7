#pragma once
// What the report's text looks like in its two faces: which characters the
// PDF's standard fonts can set, under which glyph names, and how wide a line
// is. The layout measures with these widths so that a line it right-aligns
// or shortens ends where the PDF draws it; the PNG and SVG set the same text
// in a metrically similar sans-serif face.
#include <cstdint>
#include <string>
#include <string_view>

namespace vt {

struct pdfGlyph {
    char32_t cp;
    const char* name;       // the glyph's name in a PDF encoding
    std::int16_t regular;   // Helvetica advance, 1/1000 em
    std::int16_t bold;      // Helvetica-Bold advance
};

// The glyph for a character the fonts hold: printable ASCII, the Latin-1
// Supplement, Latin Extended-A and the typographic marks of the Windows
// code page. Null for anything else (controls, emoji, other scripts).
const pdfGlyph* pdfGlyphOf(char32_t cp);

// What the PDF sets for a character the fonts do not hold: "->" for an
// arrow, "?" for everything else. Empty when the character has a glyph.
std::string_view pdfFallback(char32_t cp);

// Advance of a line in points, as the PDF sets it.
double textWidth(std::string_view text, double size, bool bold);

// The text when it is at most maxWidth wide, else its longest start that
// fits with "…" after it (trailing white space dropped before the mark).
std::string fitText(std::string_view text, double size, bool bold, double maxWidth);

}  // namespace vt
