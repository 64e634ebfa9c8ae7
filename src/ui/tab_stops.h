#pragma once
// Tab follows the controls' z-order: after a layout pass the page's tab
// stops are put in reading order (view::tabOrder), only when it changed.
namespace vt::ui {

void applyTabOrder();

}  // namespace vt::ui
