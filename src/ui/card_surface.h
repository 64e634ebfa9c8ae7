#pragma once
// The group cards of the page shown, as the last layout pass made them
// (view::pageCards): the shell paints them, and the controls on them paint
// their surroundings in the card colour instead of the page's.
#include <vector>

#include "view/control_ids.h"
#include "view/page_cards.h"

namespace vt::ui {

void setPageCards(std::vector<view::PageCard> cards);
const std::vector<view::PageCard>& shownPageCards();
// Whether control id sits on a card of the page shown.
bool onPageCard(view::Ctl id);

}  // namespace vt::ui
