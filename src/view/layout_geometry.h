#pragma once
// Rectangles of the window's geometry, in client pixels.
namespace vt::view {

// (left, top, right, bottom)
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

// A placement as `place` takes it: (x, y, width, height).
struct Slot {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Slot&) const = default;
};

// A group card of a page (page_cards.h): the room its title takes above
// its first row, and the padding between its edge and the controls on it.
inline constexpr int kCardTitleBand = 26;
inline constexpr int kCardPad = 12;
// The line of a page's title (painted at y 97 in the title font) ends here;
// a page's cards start below it.
inline constexpr int kPageTitleBottom = 124;

inline Slot slotOf(const Rect& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }
inline Rect rectOf(const Slot& s) { return {s.x, s.y, s.x + s.w, s.y + s.h}; }

}  // namespace vt::view
