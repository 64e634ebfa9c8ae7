#pragma once
// The window's keyboard shortcuts, decided without a window: which command
// a key chord stands for on a page, and which button Enter presses in a
// search field. The message loop asks here before the dialog handling.
#include <optional>

#include "view/control_ids.h"

namespace vt::view {

struct Shortcut {
    Ctl command = Ctl::None;     // the control whose click the chord stands for
    Ctl focusAfter = Ctl::None;  // a control to give the focus afterwards
};

// Ctrl+S saves the run (the save page's "Zapisz pojazd i pomiar", the
// measurement's "Do bazy…" elsewhere), Ctrl+P writes the report of the
// current run (of the archive's selection on the archive page), Ctrl+F
// goes to the archive's search field. `key` is the letter in upper case.
std::optional<Shortcut> ctrlShortcut(char key, Page page);

// Enter in a search field presses its search button; Ctl::None for other fields.
Ctl enterButton(Ctl focused);

// The tooltip of a button that shows a symbol instead of words.
const char* symbolTooltip(Ctl id);

}  // namespace vt::view
