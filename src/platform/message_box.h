#pragma once
// The error box shown before the main window exists: a modal MessageBoxW
// with no owner on Windows; elsewhere the text goes to standard error.
#include <string>

namespace vt {

void showErrorBox(const std::string& caption, const std::string& text);

}  // namespace vt
