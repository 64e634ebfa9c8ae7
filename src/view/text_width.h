#pragma once
// The width a caption takes in one of the window's fonts, without a window:
// what the layout tests measure captions with, and what decides where a
// caption is shortened with "…". The window's fonts are "Segoe UI" at the
// sizes and weights of fontSpec; where that face is missing (Wine) another
// sans face stands in, so the model is an upper bound of either: each
// letter is given the widest advance the candidate faces have for its
// class, plus the half pixel GDI may round each advance up by.
#include <string>
#include <string_view>

namespace vt::view {

enum class TextFont { Control, Small, Value, Button, Title, PanelLabel, Live64, Live46 };

// How the window makes the font (height in 96-DPI units, as CreateFont's
// negative cell height, and weight).
struct FontSpec {
    int height = 16;
    int weight = 400;
};
FontSpec fontSpec(TextFont f);

// The width of a one-line text in 96-DPI units (rounded up); at any DPI the
// device width divided by the scale is no more than this.
int textWidth(std::string_view utf8, TextFont f);

// The text as it fits `room` units: itself, or the longest prefix (whole
// characters) followed by "…"; empty when not even "…" fits.
std::string fitWithEllipsis(std::string_view utf8, TextFont f, int room);

}  // namespace vt::view
