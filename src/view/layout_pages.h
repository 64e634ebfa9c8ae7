#pragma once
// Where the controls of the measurement, save, archive and GPS pages go for a
// client size, as (id, slot) pairs in the order they are placed. Ids of
// controls created by other pages (180, 312, 220, 330, 334, 340-346, 413…)
// are part of these tables; placing an id that does not exist does nothing.
#include <utility>
#include <vector>

#include "view/layout_geometry.h"
#include "view/control_ids.h"

namespace vt::view {

using Placement = std::vector<std::pair<Ctl, Slot>>;

// The form controls, the report and zoom buttons and 162. Drop-downs get
// a height of 180 (the height of their open list).
Placement runPlacement(int W, int H);
Placement savePlacement(int W, int H);
// The save page's rows: the card with the intro, the assignment and the
// eight fields ends at cardBottom; the status and the buttons follow.
struct SaveGeometry {
    int fieldW = 0, pitch = 0, fieldH = 0, assignY = 0, firstRow = 0, cardBottom = 0, statusY = 0, buttonsY = 0;
};
SaveGeometry saveGeometry(int W, int H);
// The top of the save page's cards (the form with its intro, the photo).
inline constexpr int kSaveCardTop = kPageTitleBottom;
Placement dbPlacement(int W, int H);
// advanced: check box 131 is checked (the weather fields stay in the grid).
Placement gpsPlacement(int W, int H, bool advanced);

// Status line 9, on every page.
Slot statusLineSlot(int W, int H);
// Control 26 while the live screen is shown.
Slot liveCancelSlot(int W, int H);

// What `place` does to an edit: the slot is the painted field card, the
// system edit sits inside it. A single-line edit gives the height of its
// font's line (96-DPI units, rounded up) and is centred in the card; a
// multi-line one (0) fills the card inside a margin.
Slot editInset(const Slot& s, int lineHeight = 0);
// The selection field of every drop-down and the items of its list, in
// 96-DPI units at any client size: a field height that followed the client
// height made every drop-down resize and repaint itself whenever a resize
// crossed a step (20 ms under Wine). The field is the height the compact
// run form's rows leave room for at the smallest window; the control adds
// its frame (6 units) around it.
inline constexpr int kComboFieldHeight = 21;
inline constexpr int kComboItemHeight = 31;

}  // namespace vt::view
