#pragma once
// "Pomoc" (F1): the workshop's guide in the default browser.
#include "model/error.h"

namespace vt::ui {

// Writes the guide carried in the program file into the data folder and
// opens it. The caller shows a failure; no lock may be held (the message box
// that shows it runs its own loop).
Status openGuide();

}  // namespace vt::ui
