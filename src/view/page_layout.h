#pragma once
// Where the controls of a page go for a client size: one list per page, in
// placing order, built from the page's own layout table. The window places
// what these return and nothing else on a resize or a page switch, so a
// page's geometry is read, tested and changed here, never in src/ui.
#include "view/control_ids.h"
#include "view/layout_pages.h"
#include "view/page_spec.h"

namespace vt::view {

// What a layout depends on besides the client size.
struct LayoutInputs {
    bool advanced = false;  // the GPS page: check box 131 (Ctl::Advanced) is checked
};

// The header of every page: the five tabs, "Motyw", the GNSS label (at least
// 1 px wide, so its width can still be told) and the status line.
PageLayout headerLayout(int W, int H);

// The controls of one page below the header.
PageLayout pageLayout(Page page, int W, int H, const LayoutInputs& in = {});

// The pages whose tables live with their rules elsewhere.
PageLayout layoutNames(int W, int H);
PageLayout layoutCars(int W, int H);

// A slot table as places.
PageLayout placesOf(const Placement& p);

}  // namespace vt::view
