#pragma once
// Layouts and painters work in 96-DPI units; the window scales them by its
// monitor's DPI when it places controls and paints, and scales the mouse
// back. Edges are scaled, not sizes, so two controls that touch at 96 DPI
// still touch (and never overlap) at any other DPI.
#include "view/layout_geometry.h"

namespace vt::view {

inline constexpr int kBaseDpi = 96;

// v · dpi / 96, rounded half away from zero.
int toDevice(int v, int dpi);
// The inverse, rounded the same way: a device pixel maps to the 96-DPI unit
// it falls in.
int toLogical(int v, int dpi);
// The device rectangle of a 96-DPI one, edge by edge.
Rect toDevice(const Rect& r, int dpi);
// The 96-DPI rectangle that covers a device one (right and bottom rounded up).
Rect coverLogical(const Rect& r, int dpi);
// A font's character height at the DPI.
int fontHeight(int height96, int dpi);

}  // namespace vt::view
