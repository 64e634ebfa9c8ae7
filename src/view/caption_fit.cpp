/*
 * Decides when a caption must be shortened, from measured sizes or from the text model.
 */
#include "view/caption_fit.h"

namespace vt::view {

CaptionFit fitLabel(int textWidth, int lineHeight, int roomW, int roomH) {
    CaptionFit f;
    // With a line height of 16, a room 31 high holds one line and 32 already wraps.
    f.oneLine = lineHeight <= 0 || roomH < 2 * lineHeight;
    f.cut = f.oneLine && captionCut(textWidth, roomW);
    return f;
}

ShownCaption shownCaption(std::string_view caption, TextFont f, int room) {
    ShownCaption s;
    s.cut = captionCut(textWidth(caption, f), room);
    s.text = s.cut ? fitWithEllipsis(caption, f, room) : std::string(caption);
    return s;
}

}  // namespace vt::view
