#pragma once
// Owner-drawn controls: the theming of a control at creation, the subclass
// that tracks hover and press and paints drop-downs and check boxes, the
// button and drop-down item painters, and the colours of system-drawn
// controls.
#include <windows.h>
#include "ui/ids.h"

namespace vt::ui {

void modernize(Ctl id, HWND h, const wchar_t* cls, DWORD style);
void drawButton(const DRAWITEMSTRUCT& di);
void drawComboItem(const DRAWITEMSTRUCT& di);
// WM_CTLCOLOR*: edits and list boxes get the field colour.
HBRUSH ctrlColor(HDC dc, HWND child, bool editOrList);
// Eases hover and press levels and the tab indicator; repaints what moved.
void animateControls(double elapsed);
// Tooltips with the words of the buttons that show a symbol ("−", "+", "1:1").
void addSymbolTooltips();
// The "SERIA" / "MOD" buttons are on when list 23 selects their kind.
bool kindButtonOn(Ctl id);

}  // namespace vt::ui
