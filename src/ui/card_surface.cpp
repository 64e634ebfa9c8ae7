/*
 * Keeps one function-local list of cards that setPageCards replaces whole, so painting and the hit
 * test in onPageCard read the same layout.
 */
#include "ui/card_surface.h"

#include <utility>

namespace vt::ui {

namespace {

std::vector<view::PageCard>& cards() {
    static std::vector<view::PageCard> c;
    return c;
}

}  // namespace

void setPageCards(std::vector<view::PageCard> c) { cards() = std::move(c); }

const std::vector<view::PageCard>& shownPageCards() { return cards(); }

bool onPageCard(view::Ctl id) { return view::onCard(cards(), id); }

}  // namespace vt::ui
