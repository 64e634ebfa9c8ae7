#pragma once
// The pages of the window: creating the controls, page switching, layout,
// the advanced settings of the GPS page and the live screen.
#include <string>

#include "model/error.h"
#include "ui/ids.h"

namespace vt::ui {

// Every control of every page, in the order of the tables, then the
// controls of the pages registered elsewhere; fills the port list,
// refreshes the lists and shows "run".
void initUI();
void switchPage(Page page);
void layout();
void showAdvanced();
Status setLiveEnabled(bool on);
void updateLiveVisibility();
void moveLiveCancel(int x, int y, int w, int h);
// The port drop-down (91) from the ports present, first selected.
void refreshPorts();
// Copies the capture state the window shows from (countdown, capture,
// performance run) into win(); with the global lock held.
void syncRunState();
// Repaints the window and every control (after a theme switch).
void repaintAll();

}  // namespace vt::ui
