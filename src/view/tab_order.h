#pragma once
// The keyboard's way through a page: Tab visits the controls in the order a
// reader takes them, top to bottom and, within a row, left to right, as the
// page's layout placed them. The window turns the order into the controls'
// z-order (what Tab follows) after a layout pass, only when it changed.
#include <vector>

#include "view/control_ids.h"
#include "view/layout_geometry.h"

namespace vt::view {

struct TabStop {
    Ctl id = Ctl::None;
    Rect at;                // the placed rectangle, 96-DPI units
    bool dropDown = false;  // its slot reaches down over its open list
};

// What of a drop-down's slot is on the page while it is closed: its
// selection field, at most this high.
inline constexpr int kDropDownField = 40;

// Controls in reading order. A row is begun by the topmost control not yet
// taken; every control whose top lies above the highest bottom edge of the
// row so far joins it (so a list beside a column of fields takes only the
// first of them into its row). Within a row left to right; equal places
// keep the given order. A drop-down counts with its field alone.
std::vector<Ctl> tabOrder(std::vector<TabStop> stops);

}  // namespace vt::view
