#pragma once
// Whether a caption fits the control it is drawn in, and what the user is
// then shown: a caption that cannot fit its one line is shortened with "…"
// and carries its whole text in a tooltip. The widths are the painter's:
// GDI's with the control's font in the window, the text model in tests.
#include <string>
#include <string_view>

#include "view/text_width.h"

namespace vt::view {

struct CaptionFit {
    bool oneLine = true;  // a label lower than two lines does not wrap: it is cut
    bool cut = false;     // shortened with "…": the tooltip holds the whole text
};

// A label of `roomW` x `roomH` and a caption `textWidth` wide in a font of
// `lineHeight`, all in the same units (device pixels in the window). A
// label with room for two lines or more wraps as the system draws it.
CaptionFit fitLabel(int textWidth, int lineHeight, int roomW, int roomH);

// A caption drawn on one line in `room` (buttons, check boxes, painted
// titles): cut when it is wider.
inline bool captionCut(int textWidth, int room) { return textWidth > room; }

// What a one-line caption shows in the text model: itself, or its
// shortened form; `cut` tells whether a tooltip is due.
struct ShownCaption {
    std::string text;
    bool cut = false;
};
ShownCaption shownCaption(std::string_view caption, TextFont f, int room);

}  // namespace vt::view
