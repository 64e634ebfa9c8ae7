#pragma once
// The window's keyboard shortcuts, decided without a window: which command
// a key chord stands for on a page, and which button Enter presses in a
// search field. The message loop asks here before the dialog handling.
#include <optional>
#include <string_view>

namespace vt::view {

struct Shortcut {
    int command = 0;     // the control id whose click the chord stands for
    int focusAfter = 0;  // a control to give the focus afterwards, or 0
};

// Ctrl+S saves the run (the save page's "Zapisz pojazd i pomiar", the
// measurement's "Do bazy…" elsewhere), Ctrl+P writes the report of the
// current run (of the archive's selection on the archive page), Ctrl+F
// goes to the archive's search field. `key` is the letter in upper case.
std::optional<Shortcut> ctrlShortcut(char key, std::string_view page);

// Enter in a search field presses its search button; 0 for other fields.
int enterButton(int focusedId);

// The tooltip of a button that shows a symbol instead of words.
const char* symbolTooltip(int id);

}  // namespace vt::view
