#pragma once
// The window's names for its controls and pages, in the window's namespace.
#include "view/control_ids.h"

namespace vt::ui {

using view::Ctl;
using view::ctlOf;
using view::number;
using view::Page;
using view::pageKey;
using view::Tag;
using view::within;

}  // namespace vt::ui
