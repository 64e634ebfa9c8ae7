#pragma once
// "Pomoc" (F1): the workshop's guide in the default browser.
namespace vt::ui {

// Writes the guide carried in the program file into the data folder and
// opens it; a failure is shown to the user.
void openGuide();

}  // namespace vt::ui
