#pragma once
// Legibility of text against what it is drawn on: the contrast ratio of two
// colours as sRGB relative luminance defines it, the colours the owner-drawn
// controls paint their captions on, and a way to keep a colour that comes
// from elsewhere (an overlay, a series) readable on a given background.
#include <string>
#include <vector>

#include "view/theme_palette.h"

namespace vt::view {

// Relative luminance, 0 (black) … 1 (white).
double luminance(Colour c);
// (lighter + 0.05) / (darker + 0.05): 1 … 21.
double contrastRatio(Colour a, Colour b);

// Body text needs 4.5 : 1; text of 18 pt (24 px at 96 DPI) and more, or
// bold text of 14 pt (about 18.7 px), needs 3 : 1.
inline constexpr double kBodyContrast = 4.5;
inline constexpr double kLargeContrast = 3.0;
bool largeText(int pixelHeight, int weight);

// The colour nearest to `c` (blended toward black or white, whichever gives
// more contrast) that reaches `ratio` against `background`. A colour that
// already does is returned unchanged, so the hue of a state colour survives
// wherever it can.
Colour legibleOn(Colour c, Colour background, double ratio);

// Fills of the owner-drawn buttons behind their white or themed captions.
// The painters take their colours from here so that the contrast test reads
// the very colours the window paints.
struct ButtonFill {
    Colour top, bottom, border, text;
};
// The tab of the current page.
ButtonFill activeTabFill(const Palette& p);
// A primary button (25, 70, 307) at hover h and press level (0 … 1).
ButtonFill primaryFill(const Palette& p, double hover, double press, bool disabled);
// SERIA / MOD while their kind is chosen, on the given base colour.
ButtonFill kindOnFill(const Palette& p, Colour base);

// Every pair of text and background colour that the window's own painters
// and the system-drawn controls (through ctrlColor) use, for one theme.
struct TextPair {
    std::string what;
    Colour text, background;
    bool large = false;
};
std::vector<TextPair> controlTextPairs(bool light);

}  // namespace vt::view
