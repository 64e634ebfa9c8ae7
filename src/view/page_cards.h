#pragma once
// The group cards of the form pages: a filled, rounded panel in the theme's
// card colour behind a group of related rows, with a small title where the
// page has one for the group. The painter draws what these return, and the
// owner-drawn controls listed as a card's members paint their surroundings
// in the card colour, so a card is one surface with its rows on it.
#include <string_view>
#include <vector>

#include "view/control_ids.h"
#include "view/layout_geometry.h"
#include "view/page_layout.h"

namespace vt::view {

struct PageCard {
    Rect r;                    // 96-DPI units
    std::string_view title;    // empty: no title
    std::vector<Ctl> members;  // the controls that sit on the card
};

// The cards of a page in painting order; none for the pages without groups.
// The measurement page's form card and button strip are its own painter's
// (proLayout), listed here so they are checked with the rest.
std::vector<PageCard> pageCards(Page page, int W, int H, const LayoutInputs& in = {});

// The card around a set of placed controls: their union, padded, with room
// for the title above.
PageCard cardAround(const PageLayout& places, std::vector<Ctl> members, std::string_view title = {});

// Whether control id sits on one of the page's cards.
bool onCard(const std::vector<PageCard>& cards, Ctl id);

}  // namespace vt::view
