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
// system edit sits inside it.
Slot editInset(const Slot& s);
// The selection field of a drop-down for a client height; list items are
// always kComboItemHeight.
int comboFieldHeight(int H);
inline constexpr int kComboItemHeight = 31;

}  // namespace vt::view
