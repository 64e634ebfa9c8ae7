#pragma once
// The start-up picture in a borderless, rounded, topmost window for a little
// under two seconds. Every failure only skips it and is written to
// "splash-diagnostic.txt".
#include <string>

namespace vt::ui {

void showStartupSplash();
void splashLog(const std::string& text);

}  // namespace vt::ui
