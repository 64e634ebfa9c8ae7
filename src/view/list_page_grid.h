#pragma once
// The measures shared by the pages built around a list (the archive, the
// catalog, the vehicle cards): on a client wide and tall enough the list
// takes the whole height and what acts on it stands in a column at its
// right, a compact form of aligned rows; below that size the page keeps its
// list above a strip of controls. All lengths in 96-DPI units.
#include <algorithm>

namespace vt::view {

inline constexpr int kPageMargin = 28;
// Between the list and the column at its right.
inline constexpr int kSideGap = 20;

// The list with its column beside it: from a client of 1360 x 700 up. The
// 1100 x 740 window and a 1280 x 800 screen keep the strip below the list;
// 1440 x 881 (2880 x 1800 at 192 DPI) and a maximised full-HD window get
// the column.
constexpr bool sideColumnFits(int W, int H) { return W >= 1360 && H >= 700; }

// The column's width: a share of the client, between what its widest row
// needs and a width past which its fields would only grow empty.
constexpr int sideColumnWidth(int W, int least, int most) { return std::clamp((W - 2 * kPageMargin) / 4, least, most); }

// The lowest edge a page's control may reach: above the status line, with a
// gap that keeps the line readable.
constexpr int pageBottom(int H) { return H - 34; }

// A label set beside a field of height `fieldH` at `y`: its text centred
// on the field's.
constexpr int labelBeside(int y, int fieldH, int labelH) { return y + (fieldH - labelH) / 2 + 1; }

}  // namespace vt::view
