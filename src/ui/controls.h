#pragma once
// Owner-drawn controls: the theming of a control at creation, the subclass
// that tracks hover and press and paints drop-downs and check boxes, the
// button and drop-down item painters, and the colours of system-drawn
// controls.
#include <windows.h>
#include <string>

#include "ui/draw.h"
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
// The mouse messages of a window with tools (the main window, a button),
// handed to the tooltip control.
void relayToTooltips(HWND h, UINT msg, WPARAM wp, LPARAM lp);
// A title painted in a rectangle (96-DPI units) of the main window: while
// `cut`, the tooltip there shows the whole caption. `key` names the title
// (a value no control's window handle takes: a small number).
void paintedCaptionTip(UINT_PTR key, const Rect& room, const std::string& caption, bool cut);
// The "SERIA" / "MOD" buttons are on when list 23 selects their kind.
bool kindButtonOn(Ctl id);

}  // namespace vt::ui
